#pragma once
#include <map>
#include <string>

#include "IniParseResult.h"
#include "RunAttributes.h"

namespace mordu_service {

class SystemComponentView;

// config.ini as parsed by the program: section -> key -> value (names upper case).
typedef std::map<std::string, std::map<std::string, std::string>> IniSections;

class TestView {
 public:
  virtual ~TestView() = default;
  virtual std::string name() = 0;         // translation key of the module's context
  virtual std::string description() = 0;  // translation key; empty = none
  virtual RunAttributes attributes() = 0;
  // Whether the test can run on the device; false for null.
  virtual bool AppliesTo(SystemComponentView* device) = 0;
  // True when somebody must be at the machine (the test asks a question).
  virtual bool RequiresUser() = 0;
  // Judges the test's own section of config.ini. Leaves result->code_ untouched (0) when
  // the section is acceptable; otherwise sets code_, section_ and key_.
  virtual void CheckConfiguration(IniSections sections, IniParseResult* result) = 0;
};

}  // namespace mordu_service
