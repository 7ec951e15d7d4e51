/*
 * Builds a bordered box with a header above an empty content area inside a widget the caller
 * supplies. Setup creates the children, parents them to that widget and leaves their pointers in
 * the struct, so Qt frees the widgets and the struct only refers to them. The caller sets the
 * title through module_name_label and adds contents to test_container_layout, both of which are
 * null until Setup has run.
 */
#include "ContainerWidget.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/KavriLook.h"

namespace {

// The rules find most widgets by accessible name, so the names set in Setup must match these
// strings or the styling is lost. No widget made here is called result_code_label; that rule
// reaches widgets added to the box later, because a style sheet also applies to descendants.
const char* const kContainerStyle =
    "*[accessibleName=\"device_header_widget\"] {\n"
    "border-top: 2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #BDBDBD, "
    "stop:1 #FFFFFF);\n"
    "border-bottom: 2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, "
    "stop:1 #BDBDBD);\n"
    "border-left: 2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #BDBDBD, "
    "stop:1 #FFFFFF);\n"
    "border-right: 2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #FFFFFF, "
    "stop:1 #BDBDBD);\n"
    "}\n"
    "*[accessibleName=\"result_code_label\"] {\n"
    "background-color: #EEEEEE;\n"
    "border-left: 1px solid #BDBDBD;\n"
    "border-right: 1px solid #BDBDBD;\n"
    "border-bottom: 1px solid #BDBDBD;\n"
    "}\n"
    "*[accessibleName=\"test_container_widget\"] {\n"
    "border: none;\n"
    "}\n"
    "QWidget#ContainerWidget{ border: 1px solid #BDBDBD;}";

}  // namespace

void ContainerWidget::Setup(QWidget* container) {
  // The outer border's rule selects the object name ContainerWidget, so a container that arrives
  // with another name keeps it and does not get that border.
  if (container->objectName().isEmpty())
    container->setObjectName(QStringLiteral("ContainerWidget"));
  container->resize(314, 109);
  container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // These limits lift any fixed size the container had, and the size set above is only a starting
  // value that a parent layout may change.
  container->setMinimumSize(0, 0);
  container->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  container->setWindowTitle(QStringLiteral("DeviceProgressWidget"));
  // A plain QWidget draws its style sheet's border only with a styled background.
  container->setAttribute(Qt::WA_StyledBackground, true);
  container->setStyleSheet(QLatin1String(kContainerStyle));

  // A widget accepts only one layout, so Setup is meant to run once for a container that has none
  // yet.
  verticalLayout = new QVBoxLayout(container);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->setSizeConstraint(QLayout::SetDefaultConstraint);

  header_widget = new QWidget(container);
  header_widget->setObjectName(QStringLiteral("header_widget"));
  header_widget->setMinimumHeight(28);
  header_widget->setAccessibleName(QStringLiteral("device_header_widget"));
  // The header is a plain QWidget too, so it needs the same attribute for its gradient borders to
  // be drawn.
  header_widget->setAttribute(Qt::WA_StyledBackground, true);
  header_widget->setStyleSheet(KavriLook::HeaderColours());
  horizontalLayout = new QHBoxLayout(header_widget);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(2);
  horizontalLayout->setContentsMargins(2, 2, 2, 2);
  module_name_label = new QLabel(header_widget);
  module_name_label->setObjectName(QStringLiteral("module_name_label"));
  QFont bold = module_name_label->font();
  bold.setPointSize(9);
  bold.setBold(true);
  module_name_label->setFont(bold);
  module_name_label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 9pt;}"));
  module_name_label->setFrameShape(QFrame::Box);
  module_name_label->setLineWidth(0);
  module_name_label->setIndent(10);
  module_name_label->setText(QStringLiteral("DEVICE NAME"));
  horizontalLayout->addWidget(module_name_label);
  verticalLayout->addWidget(header_widget);

  test_container_widget = new QWidget(container);
  test_container_widget->setObjectName(QStringLiteral("test_container_widget"));
  test_container_widget->setAccessibleName(QStringLiteral("test_container_widget"));
  test_container_widget->setStyleSheet(QString());
  test_container_layout = new QVBoxLayout(test_container_widget);
  test_container_layout->setObjectName(QStringLiteral("test_container_layout"));
  test_container_layout->setSpacing(20);
  // Contents are inset by 10 at the sides and 20 at the bottom, with nothing added below the
  // header.
  test_container_layout->setContentsMargins(10, 0, 10, 20);
  verticalLayout->addWidget(test_container_widget);
}
