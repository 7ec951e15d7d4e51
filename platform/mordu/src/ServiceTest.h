#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mordu_service/TestView.h"

namespace mordu_service {

class ServiceModule;

// What a test does when it runs, as its module file says.
struct TestScript {
  struct Step {
    int progress = 0;
    std::string message;  // translation-key sentence shown with the progress
  };
  struct Message {
    std::string kind = "MESSAGE";  // "MESSAGE", "WARNING", "ERROR" or "CRITICAL"
    std::string text;
    std::vector<std::string> parameters;
    std::string code;     // empty = none
    int after_step = -1;  // -1 = after the last step
  };
  struct Field {
    bool label = true;  // false: a plain field, which dialogs do not show
    std::string text;
    std::string tooltip;
    int hidden = 0;
    std::map<std::string, std::string> properties;
  };
  struct Question {
    bool present = false;
    std::string title;
    std::string text;
    int type = 0;
    int buttons = 0;
    std::vector<Field> fields;
    int after_step = -1;
    std::map<int, int> status_by_answer;  // answer -> status; others keep the final status
  };

  int64_t duration_ms = 0;
  std::vector<Step> steps;
  Question question;
  std::vector<Message> messages;
  int status = 0;  // any number; passed on unchanged
};

// Rule that CheckConfiguration applies to the test's own section of config.ini.
struct ConfigurationRule {
  bool present = false;
  std::string section;    // upper case
  std::string key;        // upper case
  bool required = false;  // a missing key is an error too (line -1)
  bool digits = true;     // the value must be made of decimal digits
  int64_t min = 0;
  int64_t max = INT64_MAX;
  int code = 1118;
};

class ServiceTest : public TestView {
 public:
  ServiceTest(ServiceModule* module, std::string name, std::string description,
              RunAttributes attributes, bool requires_user, std::vector<std::string> applies_to,
              ConfigurationRule rule, TestScript script)
      : module_(module),
        name_(std::move(name)),
        description_(std::move(description)),
        attributes_(attributes),
        requires_user_(requires_user),
        applies_to_(std::move(applies_to)),
        rule_(std::move(rule)),
        script_(std::move(script)) {}

  std::string name() override { return name_; }
  std::string description() override { return description_; }
  RunAttributes attributes() override { return attributes_; }
  bool AppliesTo(SystemComponentView* device) override;
  bool RequiresUser() override { return requires_user_; }
  void CheckConfiguration(IniSections sections, IniParseResult* result) override;

  const TestScript& script() const { return script_; }

 private:
  ServiceModule* module_;
  std::string name_;
  std::string description_;
  RunAttributes attributes_;
  bool requires_user_;
  std::vector<std::string> applies_to_;  // device ids or classes; empty = every device
  ConfigurationRule rule_;
  TestScript script_;
};

}  // namespace mordu_service
