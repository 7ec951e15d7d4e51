/*
 * Builds the child widgets of a diagnostic row, of a test row and of the control bar over a
 * selection, and leaves pointers to them in the struct's fields. The caller supplies the host
 * widget. Everything made here ends up owned by that widget through Qt's parent chain or its
 * layouts, so the structs delete nothing and their pointers die with the host. Each setup is meant
 * to run once per host, because a QWidget takes just one layout and a second run would add a
 * second set of children.
 */
#include "SelectionEntryForms.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "GroupableCheckBox.h"
#include "InfoButton.h"
#include "KavriComboBox.h"

namespace {
// The class name selects the check box by its meta-object name, so the bold 8-point font applies
// to GroupableCheckBox and classes derived from it. Both row kinds share this string.
const char* const kEntryBoxStyle =
    "GroupableCheckBox { font-weight: bold; font-size: 8pt; spacing: 5px; }";

}  // namespace

// Stacks the check box over the description. Both are left without text here, so the row shows no
// words until they are set through the struct's fields.
void DiagnosticSelectionEntry::Setup(QWidget* entry) {
  // A name the caller gave beforehand is kept, so style sheets or lookups that rely on it still
  // match; the accessible name below is set in either case.
  if (entry->objectName().isEmpty())
    entry->setObjectName(QStringLiteral("DiagnosticSelectionEntry"));
  entry->resize(799, 35);
  entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  entry->setWindowTitle(QString());
  entry->setAccessibleName(QStringLiteral("DiagnosticSelectionEntry"));
  entry->setLayoutDirection(Qt::LeftToRight);
  // Without a selector the rule also reaches the child widgets, so the check box and description
  // get the white background too.
  entry->setStyleSheet(QStringLiteral("background-color: white;"));
  verticalLayout = new QVBoxLayout(entry);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(4);
  verticalLayout->setContentsMargins(0, 0, 0, 3);
  diagnostic_checkBox = new GroupableCheckBox(entry);
  diagnostic_checkBox->setObjectName(QStringLiteral("diagnostic_checkBox"));
  diagnostic_checkBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  diagnostic_checkBox->setToolTip(QString());
  diagnostic_checkBox->setText(QString());
  diagnostic_checkBox->setStyleSheet(QLatin1String(kEntryBoxStyle));
  diagnostic_checkBox->setIconSize(QSize(24, 24));
  verticalLayout->addWidget(diagnostic_checkBox);
  diagnostic_description = new QLabel(entry);
  diagnostic_description->setObjectName(QStringLiteral("diagnostic_description"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHorizontalStretch(1);
  diagnostic_description->setSizePolicy(policy);
  // Word wrap lets the label trade width for height; this minimum stops a narrow layout from
  // breaking the description into many short lines.
  diagnostic_description->setMinimumWidth(687);
  diagnostic_description->setMaximumSize(16777215, 16777215);
  // Indents the description from the left edge of the row, where the check box above it starts.
  diagnostic_description->setStyleSheet(QStringLiteral("margin-left: 23px;"));
  diagnostic_description->setFrameShape(QFrame::NoFrame);
  diagnostic_description->setLineWidth(0);
  diagnostic_description->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
  diagnostic_description->setWordWrap(true);
  diagnostic_description->setMargin(0);
  verticalLayout->addWidget(diagnostic_description);
}

// Puts the check box and the info button side by side, with the same naming rule and the same
// inherited white background as the diagnostic row.
void TestSelectionEntry::Setup(QWidget* entry) {
  if (entry->objectName().isEmpty()) entry->setObjectName(QStringLiteral("TestSelectionEntry"));
  entry->resize(78, 23);
  entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  entry->setWindowTitle(QString());
  entry->setLayoutDirection(Qt::LeftToRight);
  entry->setStyleSheet(QStringLiteral("background-color: white;"));
  horizontalLayout = new QHBoxLayout(entry);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(2);
  horizontalLayout->setContentsMargins(0, 0, 0, 3);
  test_checkbox = new GroupableCheckBox(entry);
  test_checkbox->setObjectName(QStringLiteral("test_checkbox"));
  test_checkbox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  test_checkbox->setToolTip(QString());
  test_checkbox->setText(QString());
  test_checkbox->setStyleSheet(QLatin1String(kEntryBoxStyle));
  test_checkbox->setIconSize(QSize(24, 24));
  horizontalLayout->addWidget(test_checkbox);
  info_pushButton = new InfoButton(entry);
  info_pushButton->setObjectName(QStringLiteral("info_pushButton"));
  // A fixed policy keeps the layout from stretching the button; its style sheet below holds the
  // content at 16 by 16 pixels.
  info_pushButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  info_pushButton->setCursor(Qt::PointingHandCursor);
  info_pushButton->setToolTip(QString());
  info_pushButton->setText(QString());
  // Scoped to the button, so that a tool tip (its child on X11) stays opaque.
  info_pushButton->setStyleSheet(QStringLiteral(
      "QPushButton { margin-left: 2px; background: transparent; "
      "background-image: url(:/kavri/Resources/Images/Buttons/btnInfo.png); "
      "background-repeat: no-repeat; min-width: 16px; max-width: 16px; min-height: 16px; "
      "max-height: 16px; border: none; }"));
  horizontalLayout->addWidget(info_pushButton);
  // The expanding spacer takes the spare width, which keeps the check box and button together at
  // the left. The layout owns it.
  horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// The new bar goes to the end of `layout`, so call this before adding whatever has to stand below
// it. `context` must be the one the screen's translations are filed under, as the keys are looked
// up there.
void SelectionControlBarForm::SetupControlBar(QWidget* screen, QVBoxLayout* layout,
                                              const char* context, const QString& check_box_style) {
  controls_container_widget = new QWidget(screen);
  controls_container_widget->setObjectName(QStringLiteral("controls_container_widget"));
  controls_container_widget->setFixedHeight(35);
  // Lets the style draw the background and bottom border of a plain QWidget.
  controls_container_widget->setAttribute(Qt::WA_StyledBackground, true);
  // The name selector confines the rule to the bar; without it the border would also be drawn on
  // the widgets inside.
  controls_container_widget->setStyleSheet(QStringLiteral(
      "#controls_container_widget { background-color: white; border-bottom: 1px solid gray; }"));
  horizontalLayout_2 = new QHBoxLayout(controls_container_widget);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setSpacing(5);
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  selct_all_box = new QVBoxLayout();
  selct_all_box->setObjectName(QStringLiteral("selct_all_box"));
  selct_all_box->setSpacing(0);
  select_all_checkbox = new GroupableCheckBox(controls_container_widget);
  select_all_checkbox->setObjectName(QStringLiteral("select_all_checkbox"));
  select_all_checkbox->setStyleSheet(check_box_style);
  // translate() hands back the key itself when the context has no entry for it, so a wrong context
  // shows up as "SELECT_ALL" on screen.
  select_all_checkbox->setText(QCoreApplication::translate(context, "SELECT_ALL"));
  select_all_checkbox->setToolTip(QCoreApplication::translate(context, "SELECT_ALL_TOOLTIP"));
  selct_all_box->addWidget(select_all_checkbox);
  // Takes the spare height below the check box and so holds it at the top of the bar.
  selct_all_box->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_2->addLayout(selct_all_box);
  horizontalLayout_2->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  iterations_label = new QLabel(controls_container_widget);
  iterations_label->setObjectName(QStringLiteral("iterations_label"));
  // The leading dot matches QLabel but not its subclasses, which keeps the font away from tool
  // tips.
  iterations_label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 8pt;}"));
  iterations_label->setText(QCoreApplication::translate(context, "NUMBER_OF_TIMES_TO_RUN"));
  horizontalLayout_2->addWidget(iterations_label);
  iterations_number_box = new QVBoxLayout();
  iterations_number_box->setObjectName(QStringLiteral("iterations_number_box"));
  iterations_number_box->setSpacing(0);
  iterations_number_comboBox = new KavriComboBox(controls_container_widget);
  iterations_number_comboBox->setObjectName(QStringLiteral("iterations_number_comboBox"));
  // The entries are text and their index is not the run count: index 4 is "5", but index 5 is "10"
  // and index 7 is "20". Code reading the choice has to use the text.
  for (const char* count : {"1", "2", "3", "4", "5", "10", "15", "20"}) {
    iterations_number_comboBox->addItem(QLatin1String(count));
  }
  iterations_number_comboBox->setFixedSize(54, 30);
  iterations_number_comboBox->setAccessibleName(QString());
  iterations_number_comboBox->setStyleSheet(QLatin1String(KavriComboBox::RUN_COUNT_STYLE));
  iterations_number_box->addWidget(iterations_number_comboBox);
  iterations_number_box->addItem(
      new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_2->addLayout(iterations_number_box);
  layout->addWidget(controls_container_widget);
}
