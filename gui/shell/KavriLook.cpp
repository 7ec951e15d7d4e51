/*
 * Turns look choices into finished Qt widgets and style-sheet strings, keeping no state between
 * calls. The push buttons carry little styling of their own: the accessible name set here selects
 * their look in a style sheet higher up, and ActionStyleSheet adds a sheet only where a style asks
 * for one. A dialog is put together in order: BuildDialogHeader creates the vertical layout with
 * the header in it, then the caller adds the widget from DialogBody to that layout.
 */
#include "KavriLook.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogHeaderDrag.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"

QString KavriLook::ActionStyleSheet(ActionStyle style) {
  // Rounded to whole points, since %1 is filled with an int.
  const int font_size = qRound(KavriDpi::ScaleValue(9, 7));
  switch (style) {
    case ACTION_FONT:
      return QStringLiteral(".QPushButton{font-size: %1pt;}").arg(font_size);
    case ACTION_MINIMUM:
    case ACTION_MINIMUM_FONT:
      return QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px; font-size: %1pt;}")
          .arg(font_size);
    // Leaves the switch for the null string below, which ActionButton takes as "set no sheet".
    case ACTION_PLAIN:
      break;
  }
  return QString();
}

// Bare declarations without a selector, each closed by a semicolon, so that HeaderTitleLook can
// put its own in front.
QString KavriLook::HeaderColours() {
  return QStringLiteral("color: rgb(0, 0, 0); ") + HEADER_GRADIENT;
}

QString KavriLook::HeaderTitleLook() {
  return QStringLiteral("font-weight: bold; font-size: 10pt; ") + HeaderColours();
}

QString KavriLook::ProgressBarStyle(bool completed) {
  // Until completion the green chunk ends somewhere inside the bar, so only its left corners are
  // rounded and its right edge stays straight.
  const QString corners = completed ? QStringLiteral("border-radius: 5px;")
                                    : QStringLiteral(
                                          "border-top-left-radius: 5px; "
                                          "border-bottom-left-radius: 5px;");
  return QStringLiteral(
             "QProgressBar { border: none; background-color: rgb(189, 189, 189); } "
             "QProgressBar::chunk { %1 background-color: qlineargradient(spread:pad, x1:0, "
             "y1:0, x2:0, y2:1, stop:0 rgba(146, 252, 66, 255), stop:1 rgba(42, 198, 29, "
             "255)); }")
      .arg(corners);
}

QPushButton* KavriLook::ActionButton(ActionStyle style) {
  QPushButton* button = new QPushButton(nullptr);
  button->setAccessibleName(WHITE_BUTTON);
  const QString sheet = ActionStyleSheet(style);
  if (!sheet.isEmpty()) button->setStyleSheet(sheet);
  return button;
}

QPushButton* KavriLook::ActionButton(const std::string& text_key, const std::string& tooltip_key,
                                     ActionStyle style) {
  // The one-argument overload sets name and sheet, so both kinds of button look alike.
  QPushButton* button = ActionButton(style);
  button->setText(KavriTranslate(text_key));
  if (!tooltip_key.empty()) button->setToolTip(KavriTranslate(tooltip_key));
  return button;
}

void KavriLook::FitStatusFrame(QWidget* frame) {
  // The cast drops the fraction: a factor of 1.25 gives 47.5 and so 47 pixels.
  frame->setMaximumHeight(static_cast<int>(38 * KavriDpi::ScaleFactor()));
}

// Shows `text` as given, unlike ActionButton and DialogButton, which translate a key.
QPushButton* KavriLook::SmallArrowButton(QWidget* parent, const QString& object_name,
                                         const QString& text) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(object_name);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setFixedSize(22, 22);
  button->setAccessibleName(SMALL_WHITE_ARROW_BUTTON);
  button->setText(text);
  return button;
}

QPushButton* KavriLook::DialogButton(const std::string& text_key, QWidget* parent) {
  QPushButton* button = new QPushButton(KavriTranslate(text_key), parent);
  button->setAccessibleName(WHITE_BUTTON);
  // The style's minimum width counts its padding on top; polished first, the button keeps
  // the fixed size.
  button->ensurePolished();
  button->setFixedSize(90, 28);
  return button;
}

// Expects a dialog that has no layout yet. Every widget made here ends up a child of the dialog,
// so the pointers in `form` hold only as long as the dialog lives.
void KavriLook::BuildDialogHeader(QWidget* dialog, KavriDialogHeaderForm& form, int maximum_width,
                                  const QString& title_style, DialogHeaderDrag& drag) {
  form.dialog_layout = new QVBoxLayout(dialog);
  form.dialog_layout->setObjectName(QStringLiteral("dialog_layout"));
  form.dialog_layout->setSpacing(0);
  form.dialog_layout->setContentsMargins(0, 0, 0, 0);
  // Ties the dialog's size to the layout's size hint: it grows and shrinks with its content, and
  // the user cannot resize it.
  form.dialog_layout->setSizeConstraint(QLayout::SetFixedSize);

  form.header_widget = new QWidget(dialog);
  form.header_widget->setObjectName(QStringLiteral("header_widget"));
  form.header_widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  form.header_widget->setMinimumSize(0, 33);
  // Minimum and maximum height are both 33, so only the width can vary.
  form.header_widget->setMaximumSize(maximum_width, 33);
  // Has no selector, so the top border and gradient reach the header's children too; the icon
  // label and close button therefore set "border: 0px;" themselves.
  form.header_widget->setStyleSheet(QStringLiteral(
      "border-top: 1px solid #595959;\nbackground-color: qlineargradient(spread:pad, x1:0, y1:0, "
      "x2:0, y2:1, stop:0 rgba(74,74,74, 255), stop:0.5 rgba(74,74,74, 255), stop:0.51 rgba(64,64, "
      "64, 255), stop:1 rgba(64, 64, 64, 255));"));
  form.horizontalLayout = new QHBoxLayout(form.header_widget);
  form.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  form.horizontalLayout->setSpacing(5);
  form.horizontalLayout->setContentsMargins(10, 0, 10, 0);
  form.header_icon_label = new QLabel(form.header_widget);
  form.header_icon_label->setObjectName(QStringLiteral("header_icon_label"));
  form.header_icon_label->setFixedSize(16, 16);
  form.header_icon_label->setStyleSheet(QStringLiteral("border: 0px;"));
  form.header_icon_label->setAlignment(Qt::AlignCenter);
  form.horizontalLayout->addWidget(form.header_icon_label);
  form.header_label = new QLabel(form.header_widget);
  form.header_label->setObjectName(QStringLiteral("header_label"));
  form.header_label->setStyleSheet(title_style);
  form.horizontalLayout->addWidget(form.header_label);
  form.close_pushButton = new QPushButton(form.header_widget);
  form.close_pushButton->setObjectName(QStringLiteral("close_pushButton"));
  form.close_pushButton->setFixedSize(13, 15);
  // Keeps Tab and clicks from moving the keyboard focus to the close button.
  form.close_pushButton->setFocusPolicy(Qt::NoFocus);
  form.close_pushButton->setStyleSheet(QStringLiteral("border: 0px;\ncolor: rgb(255, 255, 255);"));
  form.close_pushButton->setIcon(
      QIcon(QStringLiteral(":/kavri/Resources/Images/Buttons/btnClose.png")));
  form.close_pushButton->setIconSize(QSize(13, 15));
  form.close_pushButton->setFlat(true);
  form.horizontalLayout->addWidget(form.close_pushButton);
  form.dialog_layout->addWidget(form.header_widget);
  // Comes last because it hands over the header and the close button, which must both exist by
  // then.
  drag.Attach(form.header_widget, form.close_pushButton);
}

// The body is only parented to the dialog; the caller still has to add it to the layout.
QWidget* KavriLook::DialogBody(QWidget* dialog, QSizePolicy::Policy vertical_policy) {
  QWidget* body = new QWidget(dialog);
  body->setObjectName(QStringLiteral("content_widget"));
  body->setSizePolicy(QSizePolicy::Preferred, vertical_policy);
  // The selector limits background and frame to the body itself, so its labels and buttons get no
  // border. It matches the object name set above; the two must change together.
  body->setStyleSheet(QStringLiteral(
      "QWidget#content_widget{\nbackground-color: rgb(255, 255, 255);\nborder: 1px solid;\n"
      "border-color: rgb(88,88,88,255);\nborder-top-color: #969696;\n}"));
  return body;
}
