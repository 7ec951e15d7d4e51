#include "SelectionEntryForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "GroupableCheckBox.h"
#include "InfoButton.h"

namespace {
const char* const kEntryBoxStyle =
    "GroupableCheckBox { font-weight: bold; font-size: 8pt; spacing: 5px; }";
}

void DiagnosticSelectionEntry::Setup(QWidget* entry) {
  if (entry->objectName().isEmpty())
    entry->setObjectName(QStringLiteral("DiagnosticSelectionEntry"));
  entry->resize(799, 35);
  entry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  entry->setWindowTitle(QString());
  entry->setAccessibleName(QStringLiteral("DiagnosticSelectionEntry"));
  entry->setLayoutDirection(Qt::LeftToRight);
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
  diagnostic_description->setMinimumWidth(687);
  diagnostic_description->setMaximumSize(16777215, 16777215);
  diagnostic_description->setStyleSheet(QStringLiteral("margin-left: 23px;"));
  diagnostic_description->setFrameShape(QFrame::NoFrame);
  diagnostic_description->setLineWidth(0);
  diagnostic_description->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
  diagnostic_description->setWordWrap(true);
  diagnostic_description->setMargin(0);
  verticalLayout->addWidget(diagnostic_description);
}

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
  horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}
