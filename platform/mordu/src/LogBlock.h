#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mordu_service {

// One module block of the text log, built line by line and written in one piece.
//
// Lines and their tokens, in the order a block holds them (tokens are separated by one
// blank; every line ends with "\n"):
//   "+++ " TIME MODULE GROUP             group head; GROUP = the Execute call's group value
//   "UDI: " UDI                          first line of the device
//   "DISPLAY_NAME: " NAME                the device's name key
//   NAME ": " VALUE                      each detail of the device, in its order
//   ">>> RESOURCE " TYPE                 each resource of the device:
//   "INDEX: " N                            N counts the resources of that TYPE from 0
//   NAME ": " VALUE                        its values
//   "<<< RESOURCE"
//   "START TESTS"
//   TIME " START " TEST                  per test, in run order
//   TIME " " KIND " " TEXT [" " PARAMETER]... [" CODE " CODE]   its messages
//   TIME " STOP " TEST " " STATUS " " SECONDS " S"
//   (a run that ran no test has instead: TIME " START NO_TESTS",
//    TIME " STOP NO_TESTS NOT_APPLICABLE 0 S", since a test block needs a test)
//   "STOP TESTS " RESULT                 the device's result code
//   "--- " MODULE
// TIME is the platform's time token (no blank, no ":"). Tokens never hold a blank, names
// never hold ":", and no value is empty or holds a line break (see the cleaning helpers).
class LogBlock {
 public:
  void GroupHead(const std::string& time, const std::string& module, int64_t group);
  void DeviceLine(const std::string& name, const std::string& value);
  void Resource(const std::string& type, uint64_t index,
                const std::vector<std::pair<std::string, std::string>>& values);
  void TestsStart();
  void TestStart(const std::string& time, const std::string& test);
  // Returns the message as written after KIND (text, parameters, code).
  std::string Message(const std::string& time, const std::string& kind, const std::string& text,
                      const std::vector<std::string>& parameters, const std::string& code);
  void TestStop(const std::string& time, const std::string& test, const std::string& status,
                int64_t seconds);
  void TestsStop(const std::string& result);
  void GroupEnd(const std::string& module);

  const std::string& text() const { return text_; }

  // One token: blanks and control characters (C1 ones in their UTF-8 form included) become
  // "_"; empty becomes "-".
  static std::string Token(const std::string& text);
  // A device or resource line's name: a token without ":".
  static std::string Name(const std::string& text);
  // A value: control characters (line breaks and tabs included) become blanks, trimmed;
  // empty becomes "-".
  static std::string Value(const std::string& text);
  // Every C0 control, DEL and C1 control (in its UTF-8 form) becomes one blank, so that
  // no line break and no terminal control sequence reaches the log.
  static std::string Blanked(const std::string& text);

 private:
  void Line(const std::string& line) { text_ += line + "\n"; }
  std::string text_;
};

}  // namespace mordu_service
