#pragma once
#include <map>
#include <string>

namespace mordu_service {
class TestView;
}

// One test named on the command line, with its parameters.
struct TestSelection {
  std::string name;             // TestView::name
  std::string parameters_text;  // from "(" to the end of the element
  // Each parameter is stored with the same text as key and value.
  std::map<std::string, std::string> parameters;
  mordu_service::TestView* test = nullptr;
};
