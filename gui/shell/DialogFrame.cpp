/*
 * Gives the dialog that holds it a frameless window, a header and a shape. SetUpWindow() and
 * BuildHeader() belong to the dialog's construction; afterwards its mouse events go to drag_ and
 * its resizes end in MaskRegion(). BuildHeader() passes drag_ on along with the form, and the
 * mouse methods need a header attached to it before the first press.
 */
#include "DialogFrame.h"

#include <QBitmap>
#include <QDialog>
#include <QImage>

#include "KavriDialogSeam.h"
#include "KavriLook.h"
#include "core/KavriConstants.h"

const QString DialogFrame::TITLE_STYLE =
    QStringLiteral(".QLabel { font-size: 8pt; color: rgb(255, 255, 255);}\n\n");

DialogFrame::DialogFrame(QDialog* dialog, Mask mask) : dialog_(dialog), mask_(mask) {}

void DialogFrame::SetUpWindow() {
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::FramelessWindowHint);
  // Changing window flags hides a window that is already showing, so SetUpWindow() belongs before
  // the dialog is shown.
  dialog_->setWindowFlags(dialog_->windowFlags() & ~Qt::WindowContextHelpButtonHint);
  dialog_->setWindowTitle(APPLICATION_TITLE);
}

void DialogFrame::BuildHeader(KavriDialogHeaderForm& form, int maximum_width,
                              const QString& title_style) {
  KavriLook::BuildDialogHeader(dialog_, form, maximum_width, title_style, drag_);
}

void DialogFrame::MousePress(QMouseEvent* event) { drag_.Press(dialog_, event); }

void DialogFrame::MouseMove(QMouseEvent* event) { drag_.Move(dialog_, event); }

void DialogFrame::MouseRelease() { drag_.Release(dialog_); }

void DialogFrame::Reshape() {
  dialog_->setMask(
      MaskRegion(POPUP_MASK_IMAGE, dialog_->width(), dialog_->height(), mask_ == Mask::STRETCHED));
}

bool DialogFrame::AnsweredByTestHook() {
  if (!KavriDialogSeam::Answer(dialog_)) return false;
  if (dialog_->isVisible()) dialog_->close();
  return true;
}

QRegion DialogFrame::MaskRegion(const QString& image_path, int width, int height, bool scaled) {
  QImage image(image_path);
  // Without a readable picture the dialog stays a plain rectangle.
  if (image.isNull()) return QRegion(0, 0, width, height);
  if (scaled)
    image = image.scaled(width, image.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // The picture's see-through pixels are the cut corners; an opaque picture counts by colour.
  const QBitmap bitmap = image.hasAlphaChannel()
                             ? QBitmap::fromImage(image.createAlphaMask())
                             : QBitmap::fromImage(image.convertToFormat(QImage::Format_MonoLSB));
  QRegion shape(bitmap);
  // A picture 30 pixels high on a 331 by 150 dialog is followed by a 331 by 120 rectangle from y =
  // 30. If the dialog is no taller than the picture, this adds nothing.
  shape += QRegion(0, image.height(), width, height - image.height());
  return shape;
}
