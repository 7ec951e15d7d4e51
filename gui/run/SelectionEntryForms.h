#pragma once

class GroupableCheckBox;
class InfoButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// One diagnostic row of a test tree: a bold check box over its description. The run-all
// screen builds its rows with it too.
struct DiagnosticSelectionEntry {
  QVBoxLayout* verticalLayout = nullptr;
  GroupableCheckBox* diagnostic_checkBox = nullptr;
  QLabel* diagnostic_description = nullptr;
  void Setup(QWidget* entry);
};

// One test row of a test tree: its check box and the button of its description.
struct TestSelectionEntry {
  QHBoxLayout* horizontalLayout = nullptr;
  GroupableCheckBox* test_checkbox = nullptr;
  InfoButton* info_pushButton = nullptr;
  void Setup(QWidget* entry);
};
