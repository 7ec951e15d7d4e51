#include "mordu_service/InputField.h"

#include <utility>

#include "mordu_service/InputFieldLabel.h"

namespace mordu_service {

// The destructors are defined here so that the classes' type information lives in this
// library: a program recognises an InputFieldLabel made by the service by its type.
InputField::~InputField() = default;

void InputField::set_text(std::string text) { text_ = std::move(text); }

void InputField::set_tooltip(std::string tooltip) { tooltip_ = std::move(tooltip); }

void InputField::AddProperty(std::string key, std::string value) {
  properties_.insert(std::make_pair(std::move(key), std::move(value)));
}

std::string InputField::text() { return text_; }

std::string InputField::tooltip() { return tooltip_; }

int InputField::hidden() { return hidden_; }

std::map<std::string, std::string> InputField::properties() { return properties_; }

InputFieldLabel::~InputFieldLabel() = default;

}  // namespace mordu_service
