#pragma once

#include <QRegion>
#include <QString>

#include "DialogHeaderDrag.h"
#include "core/KavriGuiExport.h"

class QDialog;
class QMouseEvent;
struct KavriDialogHeaderForm;

// What the program's frameless dialogs (KavriDialog, KavriBootableDialog, KavriProgressDialog)
// have in place of the system's frame: an application-modal window titled "Kavri" without
// one, a dark header that moves the dialog while it is dragged, and a mask that rounds the
// header's top corners. A dialog holds one and hands it its mouse and resize events.
class KAVRI_GUI_EXPORT DialogFrame {
 public:
  // How the mask picture meets the dialog's width: stretched to it, or as drawn.
  enum class Mask { STRETCHED, AS_DRAWN };

  // The title's look in the header of the message box and of the progress window.
  static const QString TITLE_STYLE;

  DialogFrame(QDialog* dialog, Mask mask);
  DialogFrame(const DialogFrame&) = delete;
  DialogFrame& operator=(const DialogFrame&) = delete;

  // Application-modal, without the system's frame, titled "Kavri".
  void SetUpWindow();
  // The dialog's layout and header into `form`, the header at most `maximum_width` wide with
  // the title in `title_style`; the header drags the dialog, its close button does not.
  void BuildHeader(KavriDialogHeaderForm& form, int maximum_width, const QString& title_style);

  void MousePress(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseRelease();
  // Shapes the dialog to its size; in place of the base resize handler.
  void Reshape();
  // Hands the dialog to the test hook of KavriDialogSeam when one is set, in place of a
  // modal loop, and closes it after; false when none is set.
  bool AnsweredByTestHook();

  // The dialog's shape: the mask picture (stretched to `width` when `scaled`) on top and the
  // full rectangle below it.
  static QRegion MaskRegion(const QString& image_path, int width, int height, bool scaled);

 private:
  QDialog* const dialog_;
  const Mask mask_;
  DialogHeaderDrag drag_;
};
