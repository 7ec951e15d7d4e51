#pragma once
// The first field in which two reads of a service log differ: for comparing reads that must
// give the same records (in pieces or on one thread, and the like). Header-only: it needs
// the graphical program's log records ("logs/LogGroup.h") on the include path.
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "logs/reading/LogGroup.h"

namespace harvel_test {

// Walks two reads side by side and keeps the path of the first field that differs.
class GroupDifferences {
 public:
  std::string first() const { return first_; }

  template <typename T>
  void Value(const std::string& path, const T& a, const T& b) {
    if (first_.empty() && !(a == b)) {
      std::ostringstream out;
      out << path << ": " << a << " / " << b;
      first_ = out.str();
    }
  }
  void Value(const std::string& path, double a, double b) {
    // Bit for bit: a "nan" read as seconds must give the same value both ways.
    if (first_.empty() && std::memcmp(&a, &b, sizeof a) != 0) {
      first_ = path + ": " + std::to_string(a) + " / " + std::to_string(b);
    }
  }
  void Size(const std::string& path, size_t a, size_t b) { Value(path + " size", a, b); }

  void Messages(const std::string& path, const std::vector<LogMessage>& a,
                const std::vector<LogMessage>& b) {
    Size(path, a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      Value(at + ".time", a[i].time_, b[i].time_);
      Value(at + ".kind", a[i].kind_, b[i].kind_);
      Value(at + ".text", a[i].text_, b[i].text_);
      Value(at + ".code", a[i].code_, b[i].code_);
      Size(at + ".parameters", a[i].parameters_.size(), b[i].parameters_.size());
      for (size_t p = 0; p < a[i].parameters_.size() && p < b[i].parameters_.size(); ++p) {
        Value(at + ".parameter", a[i].parameters_[p], b[i].parameters_[p]);
      }
    }
  }

  void Pairs(const std::string& path, const std::vector<std::pair<std::string, std::string>>& a,
             const std::vector<std::pair<std::string, std::string>>& b) {
    Size(path, a.size(), b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      Value(path + "[" + std::to_string(i) + "].name", a[i].first, b[i].first);
      Value(path + "[" + std::to_string(i) + "].value", a[i].second, b[i].second);
    }
  }

  void Device(const std::string& path, const LogDevice& a, const LogDevice& b) {
    Value(path + ".display_name", a.display_name_, b.display_name_);
    Pairs(path + ".properties", a.properties_, b.properties_);
    Size(path + ".resources", a.resources_.size(), b.resources_.size());
    for (size_t r = 0; r < a.resources_.size() && r < b.resources_.size(); ++r) {
      const std::string type = path + ".resource[" + std::to_string(r) + "]";
      Value(type + ".type", a.resources_[r].first, b.resources_[r].first);
      const auto& ia = a.resources_[r].second;
      const auto& ib = b.resources_[r].second;
      Size(type, ia.size(), ib.size());
      for (size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
        Value(type + ".index", ia[i].first, ib[i].first);
        Pairs(type + "[" + std::to_string(i) + "]", ia[i].second, ib[i].second);
      }
    }
    Size(path + ".tests", a.tests_.size(), b.tests_.size());
    for (size_t t = 0; t < a.tests_.size() && t < b.tests_.size(); ++t) {
      const std::string at = path + ".test[" + std::to_string(t) + "]";
      Value(at + ".name", a.tests_[t].name_, b.tests_[t].name_);
      Value(at + ".start", a.tests_[t].start_time_, b.tests_[t].start_time_);
      Value(at + ".stop", a.tests_[t].stop_time_, b.tests_[t].stop_time_);
      Value(at + ".seconds", a.tests_[t].seconds_, b.tests_[t].seconds_);
      Value(at + ".status", a.tests_[t].status_, b.tests_[t].status_);
      Messages(at + ".messages", a.tests_[t].messages_, b.tests_[t].messages_);
    }
    Value(path + ".result_code", a.result_code_, b.result_code_);
    Messages(path + ".messages", a.messages_, b.messages_);
    Value(path + ".status", a.status_, b.status_);
    Value(path + ".broken", a.broken_, b.broken_);
  }

  void Groups(const std::map<int64_t, LogGroup>& a, const std::map<int64_t, LogGroup>& b) {
    Size("groups", a.size(), b.size());
    for (auto ga = a.begin(), gb = b.begin(); ga != a.end() && gb != b.end(); ++ga, ++gb) {
      const std::string group = "group " + std::to_string(ga->first);
      Value(group + " key", ga->first, gb->first);
      Value(group + ".number", ga->second.number_, gb->second.number_);
      const auto& ma = ga->second.modules_;
      const auto& mb = gb->second.modules_;
      Size(group + ".modules", ma.size(), mb.size());
      for (size_t m = 0; m < ma.size() && m < mb.size(); ++m) {
        const std::string module = group + "." + ma[m].first;
        Value(module + " key", ma[m].first, mb[m].first);
        Value(module + ".name", ma[m].second.name_, mb[m].second.name_);
        Value(module + ".status", ma[m].second.status_, mb[m].second.status_);
        Value(module + ".broken", ma[m].second.broken_, mb[m].second.broken_);
        const auto& da = ma[m].second.devices_;
        const auto& db = mb[m].second.devices_;
        Size(module + ".devices", da.size(), db.size());
        for (size_t d = 0; d < da.size() && d < db.size(); ++d) {
          Value(module + " udi", da[d].first, db[d].first);
          Device(module + "." + da[d].first, da[d].second, db[d].second);
        }
      }
    }
  }

 private:
  std::string first_;
};

// Every field of every group, module, device, resource, test and message, as a path such as
// "group 5.STORAGE.disk0.test[1].seconds: 2 / 3"; empty when the reads are equal. Seconds
// compare bit for bit, so that a "nan" read on both sides counts as equal.
inline std::string FirstDifference(const std::map<int64_t, LogGroup>& a,
                                   const std::map<int64_t, LogGroup>& b) {
  GroupDifferences differences;
  differences.Groups(a, b);
  return differences.first();
}

}  // namespace harvel_test
