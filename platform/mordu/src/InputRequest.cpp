#include "mordu_service/InputRequest.h"

#include <utility>

namespace mordu_service {

InputRequest::InputRequest(std::string title, std::string text, int type, int buttons)
    : answer_(ANSWER_NONE),
      title_(std::move(title)),
      text_(std::move(text)),
      type_(type),
      buttons_(buttons) {}

// Frees the strings and the vector's storage only: the fields belong to the creator.
InputRequest::~InputRequest() = default;

}  // namespace mordu_service
