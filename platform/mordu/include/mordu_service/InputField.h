#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace mordu_service {

// One extra line of an InputRequest. The class crosses the boundary between the service
// and the programs by pointer, so its members and the order of its virtual operations are
// a shared layout: change neither.
class InputField {
 public:
  InputField() = default;
  virtual ~InputField();

  virtual void set_text(std::string text);
  virtual void set_tooltip(std::string tooltip);
  // A key that is present already keeps its first value.
  virtual void AddProperty(std::string key, std::string value);
  virtual std::string text();
  virtual std::string tooltip();
  virtual int hidden();
  virtual std::map<std::string, std::string> properties();

  std::string text_;     // translation key or plain text; rich text allowed
  std::string tooltip_;  // translated like the text
  int32_t hidden_ = 0;   // non-zero: not shown (written directly by whoever builds the field)
  std::map<std::string, std::string> properties_;
};

}  // namespace mordu_service
