#pragma once
#include <QString>
#include <vector>

namespace harvel_test {

// Every string of up to `length` characters over `alphabet`, the empty one included: the
// cases of a test that holds a scan to the patterns it stands for.
inline std::vector<QString> AllStrings(const QString& alphabet, int length) {
  std::vector<QString> strings = {QString()};
  for (size_t from = 0; from < strings.size(); ++from) {
    if (strings[from].size() == length) continue;
    for (const QChar c : alphabet) strings.push_back(strings[from] + c);
  }
  return strings;
}

}  // namespace harvel_test
