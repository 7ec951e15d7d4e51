/*
 * Keeps a tool's string properties and copies them with the object.
 */
#include "ToolCli.h"

ToolCli::ToolCli() = default;

ToolCli::ToolCli(const ToolCli& other) : properties(other.properties) {}

ToolCli::~ToolCli() = default;

ToolCli& ToolCli::operator=(const ToolCli& other) {
  // Without this test, self-assignment would empty the map before copying it.
  if (this != &other) {
    properties.clear();
    properties = other.properties;
  }
  return *this;
}

void ToolCli::SetProperty(std::pair<std::string, std::string> property) {
  properties.insert(std::move(property));
}
