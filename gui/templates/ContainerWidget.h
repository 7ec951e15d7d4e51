#pragma once

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The titled box of one module on the run-all pages, both the execution screen's and the
// log screen's: a header with the module's name above the box's contents.
struct ContainerWidget {
  QVBoxLayout* verticalLayout = nullptr;
  QWidget* header_widget = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* module_name_label = nullptr;
  QWidget* test_container_widget = nullptr;
  QVBoxLayout* test_container_layout = nullptr;
  void Setup(QWidget* container);
};
