#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "InputField.h"

namespace mordu_service {

enum InputRequestType {
  REQUEST_QUESTION = 0,
  REQUEST_INFORMATION = 1,
  REQUEST_WARNING = 2,
  REQUEST_ERROR = 3,
};

enum InputRequestButtons {
  BUTTONS_OK = 0,         // "OK" (id 0)
  BUTTONS_OK_CANCEL = 1,  // "OK" (id 0), "CANCEL" (id 1)
  BUTTONS_YES_NO = 2,     // "YES" (id 2), "NO" (id 3)
};

// The answer is the pressed button's id plus one; ANSWER_NONE when the question was
// closed without a button or answered without asking anybody.
enum InputAnswer {
  ANSWER_NONE = 0,
  ANSWER_OK = 1,
  ANSWER_CANCEL = 2,
  ANSWER_YES = 3,
  ANSWER_NO = 4,
};

// A message or question for the user. Shared layout between the service and the programs
// (members in this order); the creator owns the request and its fields, and the request
// never deletes the fields it points to.
class InputRequest {
 public:
  InputRequest(std::string title, std::string text, int type, int buttons);
  virtual ~InputRequest();

  std::string title() const { return title_; }
  std::string text() const { return text_; }
  std::vector<InputField*> fields() const { return fields_; }

  int32_t answer_ = ANSWER_NONE;
  std::string title_;                // translation key of the title
  std::string text_;                 // words separated by single blanks, each a translation key
  int32_t type_ = REQUEST_QUESTION;  // InputRequestType
  int32_t buttons_ = BUTTONS_OK;     // InputRequestButtons
  std::vector<InputField*> fields_;  // not owned
};

}  // namespace mordu_service
