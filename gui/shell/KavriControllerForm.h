#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The controller's widget tree: module name on top, the breadcrumb frame, the screen stack,
// and the action bar with the home button at the bottom. Object names are what the style
// sheets address.
class KavriControllerForm {
 public:
  void setupUi(QWidget* controller);
  void retranslateUi(QWidget* controller);

  QVBoxLayout* controller_layout;
  QFrame* module_name_frame;
  QVBoxLayout* verticalLayout;
  QLabel* module_name_label;
  QFrame* breadcrumb_frame;
  QHBoxLayout* breadcrumb_layout;
  QHBoxLayout* horizontalLayout;
  QStackedWidget* screens_stack;
  QFrame* action_bar;
  QHBoxLayout* horizontalLayout_2;
  QPushButton* home_pushButton;
  QSpacerItem* action_spacer;
};
