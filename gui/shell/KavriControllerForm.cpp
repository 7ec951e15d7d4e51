/*
 * Builds the controller's widgets in code, as rows of one vertical layout without spacing. The
 * rows above and below the screen stack keep a fixed height, so the stack gets the space that is
 * left. Each widget has a parent inside the controller, which deletes it; the form keeps only
 * pointers. Those have no value until setupUi has run, so it must come before any use of them, and
 * it ends with retranslateUi for the translated text.
 */
#include "KavriControllerForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A frame's line width takes room from its contents, so zero keeps the children flush with the
// edge.
void MakePlain(QFrame* frame) {
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Plain);
  frame->setLineWidth(0);
}

}  // namespace

void KavriControllerForm::setupUi(QWidget* controller) {
  // A name the caller has already given is kept, since style sheets may select by it.
  if (controller->objectName().isEmpty())
    controller->setObjectName(QStringLiteral("KavriController"));
  controller->resize(308, 209);
  controller->setWindowTitle(QString());

  controller_layout = new QVBoxLayout(controller);
  controller_layout->setObjectName(QStringLiteral("controller_layout"));
  controller_layout->setSpacing(0);
  controller_layout->setContentsMargins(0, 10, 0, 0);

  module_name_frame = new QFrame(controller);
  module_name_frame->setObjectName(QStringLiteral("module_name_frame"));
  // Fixed in height only: the row stays as high as its content and does not compete with the stack
  // for space.
  module_name_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  MakePlain(module_name_frame);
  verticalLayout = new QVBoxLayout(module_name_frame);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(20, 0, 20, 0);
  module_name_label = new QLabel(module_name_frame);
  module_name_label->setObjectName(QStringLiteral("module_name_label"));
  QFont name_font;
  name_font.setPointSize(15);
  name_font.setBold(true);
  name_font.setWeight(75);
  name_font.setItalic(false);
  module_name_label->setFont(name_font);
  module_name_label->setToolTip(QString());
  module_name_label->setText(QString());
  module_name_label->setMargin(0);
  module_name_label->setIndent(0);
  // The leading dot matches QLabel itself and not its subclasses. Size and weight repeat the font
  // set above, because a style sheet takes precedence over setFont.
  module_name_label->setStyleSheet(
      QStringLiteral(".QLabel { font-size: 15pt; font-weight: bold;}"));
  verticalLayout->addWidget(module_name_label);
  controller_layout->addWidget(module_name_frame);

  breadcrumb_frame = new QFrame(controller);
  breadcrumb_frame->setObjectName(QStringLiteral("breadcrumb_frame"));
  breadcrumb_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  MakePlain(breadcrumb_frame);
  // Left empty here; the controller's constructor puts the breadcrumb widget into it.
  breadcrumb_layout = new QHBoxLayout(breadcrumb_frame);
  breadcrumb_layout->setObjectName(QStringLiteral("breadcrumb_layout"));
  breadcrumb_layout->setSpacing(0);
  breadcrumb_layout->setContentsMargins(20, 10, 20, 10);
  controller_layout->addWidget(breadcrumb_frame);

  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  // The -1 leaves the top margin at Qt's default.
  horizontalLayout->setContentsMargins(20, -1, 20, 10);
  screens_stack = new QStackedWidget(controller);
  screens_stack->setObjectName(QStringLiteral("screens_stack"));
  screens_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  screens_stack->setStyleSheet(QString());
  screens_stack->setLineWidth(0);
  horizontalLayout->addWidget(screens_stack);
  controller_layout->addLayout(horizontalLayout);

  action_bar = new QFrame(controller);
  action_bar->setObjectName(QStringLiteral("action_bar"));
  action_bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Equal minimum and maximum fix the height at 54. The layout margins of 11 and 13 and the 2
  // pixel border leave 28, enough for the 27 pixel home button.
  action_bar->setMinimumSize(0, 54);
  action_bar->setMaximumSize(16777215, 54);
  action_bar->setAccessibleName(QStringLiteral("action_bar"));
  MakePlain(action_bar);
  action_bar->setMidLineWidth(0);
  // Selecting by object name keeps the border and the background off other frames inside the bar.
  action_bar->setStyleSheet(QStringLiteral(
      "QFrame#action_bar{\n\tborder-top: 2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:0, "
      "y2:1, stop:0 #BDBDBD, stop:0.5 #BDBDBD, stop:0.51 #FFFFFF, stop:1 #FFFFFF);\n"
      "\tbackground-color: #DDDDDD;\n}"));
  horizontalLayout_2 = new QHBoxLayout(action_bar);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setSpacing(10);
  horizontalLayout_2->setContentsMargins(15, 11, 20, 13);
  home_pushButton = new QPushButton(action_bar);
  home_pushButton->setObjectName(QStringLiteral("home_pushButton"));
  home_pushButton->setMinimumSize(25, 27);
  home_pushButton->setMaximumSize(25, 27);
  home_pushButton->setCursor(Qt::PointingHandCursor);
  home_pushButton->setAccessibleName(QStringLiteral("home_pushButton"));
  home_pushButton->setIconSize(QSize(25, 27));
  home_pushButton->setFlat(true);
  home_pushButton->setStyleSheet(QStringLiteral(
      ".QPushButton{\n\tborder:none;\n\tbackground-color: transparent;\n"
      "\tbackground-image: url(:/kavri/Resources/Images/Buttons/btnHome.png);\n}\n"
      ":hover {\n\tbackground-image: url(:/kavri/Resources/Images/Buttons/btnHomeOver.png);\n}"));
  horizontalLayout_2->addWidget(home_pushButton);
  // Takes up the spare width, so the home button stays at the left and widgets added later end up
  // at the right.
  action_spacer = new QSpacerItem(152, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_2->addItem(action_spacer);
  controller_layout->addWidget(action_bar);

  retranslateUi(controller);
}

// Kept apart from setupUi so that it can run again on the existing widgets after a change of
// language.
void KavriControllerForm::retranslateUi(QWidget*) {
  home_pushButton->setToolTip(QCoreApplication::translate("KavriController", "HOME_TOOLTIP"));
  home_pushButton->setText(QString());
}
