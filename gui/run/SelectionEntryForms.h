#pragma once

class GroupableCheckBox;
class InfoButton;
class KavriComboBox;
class QHBoxLayout;
class QLabel;
class QString;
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

// The bar above a test selection, on the tests screen and on the run-all screen: "select
// all" at the left, the run count at the right, both by the object names their screens'
// style sheets and tests know.
struct SelectionControlBarForm {
  QWidget* controls_container_widget = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QVBoxLayout* selct_all_box = nullptr;  // the name the style sheets know
  GroupableCheckBox* select_all_checkbox = nullptr;
  QLabel* iterations_label = nullptr;
  QVBoxLayout* iterations_number_box = nullptr;
  KavriComboBox* iterations_number_comboBox = nullptr;
  // Builds the bar into `screen` and adds it to `layout`; the texts are translated in the
  // screen's own `context`.
  void SetupControlBar(QWidget* screen, QVBoxLayout* layout, const char* context,
                       const QString& check_box_style);
};
