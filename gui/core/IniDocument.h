#pragma once

#include <map>
#include <string>

#include "KavriGuiExport.h"

// config.ini as read: section (upper case) -> key (upper case) -> value (as written), and the
// line of every key. The section with the empty name always exists; it holds the keys that
// stand before the first section head.
class KAVRI_GUI_EXPORT IniDocument {
 public:
  using Sections = std::map<std::string, std::map<std::string, std::string>>;

  IniDocument();

  bool HasSection(const std::string& section) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  void AddSection(const std::string& section);
  // An entry that exists already is left unchanged.
  void AddKey(const std::string& section, const std::string& key, const std::string& value,
              int line);
  // -1 when the key is not in the document.
  int LineOf(const std::string& section, const std::string& key) const;
  Sections sections() const { return sections_; }

 private:
  static std::string LineKey(const std::string& section, const std::string& key);

  Sections sections_;
  std::map<std::string, int> lines_;
};
