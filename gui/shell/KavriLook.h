#pragma once

#include <QLatin1String>
#include <QSizePolicy>
#include <QString>
#include <string>

#include "core/KavriGuiExport.h"

class DialogHeaderDrag;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The top of both dialogs: their layout and the dark header with icon, title and close
// button, by the object names their style sheets use.
struct KavriDialogHeaderForm {
  QVBoxLayout* dialog_layout;
  QWidget* header_widget;
  QHBoxLayout* horizontalLayout;
  QLabel* header_icon_label;
  QLabel* header_label;
  QPushButton* close_pushButton;
};

// A QLatin1String constant from a literal, sized at compile time (strlen is not a constant
// expression for every compiler).
template <int N>
constexpr QLatin1String KavriLatin1(const char (&text)[N]) {
  return QLatin1String(text, N - 1);
}

// The widgets that look the same wherever they stand: push buttons by their look, the
// action-bar buttons of the screens, the dialog header and body. Exported, since tool
// plug-ins put buttons in the action bar too.
class KAVRI_GUI_EXPORT KavriLook {
 public:
  // The four push-button looks, chosen by accessible name; the window's style sheet draws
  // them. Constant-initialised, so that other constants may be built from them.
  static constexpr QLatin1String WHITE_BUTTON = KavriLatin1("white_button");
  static constexpr QLatin1String BLACK_BUTTON = KavriLatin1("black_button");
  static constexpr QLatin1String WHITE_ARROW_BUTTON = KavriLatin1("white_arrow_button");
  static constexpr QLatin1String SMALL_WHITE_ARROW_BUTTON = KavriLatin1("small_white_arrow_button");

  // The style sheet an action-bar button carries of its own. The window's sheet already
  // gives every "white_button" its minimum size and 9 points; a font size follows the DPI
  // bucket (9 points at 96 DPI, 7 at 192), as the action-bar buttons' size does not. A
  // sheet with a minimum sets that font size as well: with the window's 9 points a bar
  // would show a third larger text than the next screen's at 192 DPI, in the same 28-pixel
  // button, and a disabled button would drop to 8 points beside its enabled neighbour.
  enum ActionStyle {
    ACTION_PLAIN,         // none
    ACTION_MINIMUM,       // minimum width and height, font size: ACTION_MINIMUM_FONT's sheet
    ACTION_FONT,          // font size
    ACTION_MINIMUM_FONT,  // minimum width and height, font size
  };

  static QString ActionStyleSheet(ActionStyle style);

  // The light grey gradient of the execution and execution-log headers and of the module and
  // device boxes below them.
  static constexpr QLatin1String HEADER_GRADIENT = KavriLatin1(
      "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #F1F1F1, "
      "stop:1 #CCCCCC);");
  // Black text on that gradient: the iteration counter, a box's header.
  static QString HeaderColours();
  // The header's bold 10-point title on the gradient.
  static QString HeaderTitleLook();
  // A "white_button" without parent and text, with the given sheet: the screen adds it to
  // the action bar on entry and deletes it itself.
  static QPushButton* ActionButton(ActionStyle style);
  // The same with the translated text and tool tip; an empty tool-tip key leaves none.
  static QPushButton* ActionButton(const std::string& text_key, const std::string& tooltip_key,
                                   ActionStyle style = ACTION_MINIMUM_FONT);
  // The green bar of a progress bar on grey, its end rounded once `completed`.
  static QString ProgressBarStyle(bool completed);
  // The 22 x 22 "small_white_arrow_button" that pages through iterations in a header.
  static QPushButton* SmallArrowButton(QWidget* parent, const QString& object_name,
                                       const QString& text);

  // The grey frame of a log screen's status line: at most 38 pixels high at 96 DPI, and as
  // much higher as the bucket makes the line's font and the frame's margins, which both
  // follow the resolution.
  static void FitStatusFrame(QWidget* frame);

  // An answer button of a dialog: translated text, "white_button", fixed 90 x 28 (not scaled).
  static QPushButton* DialogButton(const std::string& text_key, QWidget* parent);
  // Builds the dialog's layout and header into `form`, the header at most `maximum_width`
  // wide with the title in `title_style`, and lets `drag` move the dialog by it.
  static void BuildDialogHeader(QWidget* dialog, KavriDialogHeaderForm& form, int maximum_width,
                                const QString& title_style, DialogHeaderDrag& drag);
  // The white, framed "content_widget" below a dialog's header.
  static QWidget* DialogBody(QWidget* dialog, QSizePolicy::Policy vertical_policy);
};
