/*
 * Declares a holder of plain pointers, one for each widget, layout and spacer of a window, next to
 * the functions that work on that window. Every pointer starts null, and the class has no
 * destructor of its own, so destroying the form deletes no widget. Copying a form copies only the
 * pointers, and both copies then refer to the same widgets.
 */
#pragma once

#include <QString>

#include "core/KavriGuiExport.h"

// Forward declarations are enough for pointer members; a source file that calls through one must
// include that class's Qt header itself.
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The main window's widget tree and the window-wide style sheet that every screen inherits.
// Push buttons take one of the four looks that KavriLook names by their accessible name.
class KAVRI_GUI_EXPORT KavriWindowForm {
 public:
  void setupUi(QMainWindow* window);
  void retranslateUi(QMainWindow* window);

  // The style sheet functions are static, so a caller can fetch the text without a form object or
  // a built window.
  static QString WindowStyleSheet();
  static QString SizeGripStyleSheet();
  static QString HelpMenuStyleSheet();

  // Being raw pointers, these don't return to null when Qt deletes the widget, so a null test
  // can't show that a widget is still alive.
  QWidget* central_widget = nullptr;
  QGridLayout* gridLayout = nullptr;
  QWidget* right_grip = nullptr;
  QWidget* top_left_grip = nullptr;
  QWidget* bottom_grip = nullptr;
  QWidget* left_grip = nullptr;
  QWidget* bottom_rightmost_grip = nullptr;
  QWidget* bottom_left_grip = nullptr;
  QWidget* bottom_right_grip = nullptr;
  QFrame* middle_frame = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QFrame* screens_frame = nullptr;
  QVBoxLayout* screens_layout = nullptr;
  QFrame* bottom_frame = nullptr;
  QVBoxLayout* bottom_frame_layout = nullptr;
  QFrame* gray_bottom_frame = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QLabel* bios_label = nullptr;
  QLabel* bios_value_label = nullptr;
  // A spacer is a layout item and not a QObject, so findChild can't reach it and this pointer is
  // the direct way to it.
  QSpacerItem* horizontalSpacer = nullptr;
  QWidget* dev_widget = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QFrame* grip_frame = nullptr;
  QHBoxLayout* grip_frame_layout = nullptr;
  QWidget* top_right_grip = nullptr;
  QWidget* bottom_leftmost_grip = nullptr;
  QFrame* top_frame = nullptr;
  QGridLayout* gridLayout_2 = nullptr;
  QFrame* buttons_frame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QWidget* top_grip_right = nullptr;
  QFrame* window_buttons_frame = nullptr;
  QHBoxLayout* horizontalLayout_7 = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  QPushButton* minimize_pushButton = nullptr;
  QPushButton* maximize_pushButton = nullptr;
  QPushButton* restore_pushButton = nullptr;
  QPushButton* close_pushButton = nullptr;
  QFrame* extra_buttons_frame = nullptr;
  QHBoxLayout* extra_buttons_layout = nullptr;
  QSpacerItem* horizontalSpacer_3 = nullptr;
  QPushButton* custom_pushButton = nullptr;
  QPushButton* log_pushButton = nullptr;
  QPushButton* sysinfo_pushButton = nullptr;
  QPushButton* help_pushButton = nullptr;
  QFrame* logo_frame = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QLabel* kavri_icon = nullptr;
  QWidget* top_grip_left = nullptr;
  QFrame* title_frame = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* tittle_label = nullptr;  // spelt as the style sheets and tests address it
  QSpacerItem* horizontalSpacer_4 = nullptr;
  QSpacerItem* verticalSpacer_2 = nullptr;
};
