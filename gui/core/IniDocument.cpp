/*
 * Keeps values in nested maps and their line numbers in a second map that AddKey fills alongside;
 * lookups compare names exactly as given, so callers pass them in upper case.
 */
#include "IniDocument.h"

IniDocument::IniDocument() { sections_[std::string()]; }

bool IniDocument::HasSection(const std::string& section) const {
  return sections_.count(section) != 0;
}

bool IniDocument::HasKey(const std::string& section, const std::string& key) const {
  const auto it = sections_.find(section);
  return it != sections_.end() && it->second.count(key) != 0;
}

// Indexing creates an empty section, or leaves an existing one with its keys.
void IniDocument::AddSection(const std::string& section) { sections_[section]; }

void IniDocument::AddKey(const std::string& section, const std::string& key,
                         const std::string& value, int line) {
  auto& keys = sections_[section];
  // Returning here keeps the first value paired with its own line.
  if (keys.count(key) != 0) return;
  keys[key] = value;
  lines_[LineKey(section, key)] = line;
}

int IniDocument::LineOf(const std::string& section, const std::string& key) const {
  const auto it = lines_.find(LineKey(section, key));
  return it == lines_.end() ? -1 : it->second;
}

std::string IniDocument::LineKey(const std::string& section, const std::string& key) {
  return "[" + section + "]" + key;
}
