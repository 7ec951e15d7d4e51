// Failure injection for the stand-in's calls. Every framework and kernel call
// that can fail is counted; a rule makes one chosen occurrence fail with a
// chosen status (calls that answer a pointer answer null instead).
#ifndef KMDF_FAULTS_H
#define KMDF_FAULTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace kmdf {

class Faults {
 public:
  // Fails the `occurrence`-th call (1-based, counted since Reset) of `name`.
  void FailCall(const std::string& name, unsigned occurrence, int32_t status);
  // Fails every call of `name` from the `occurrence`-th on.
  void FailCallsFrom(const std::string& name, unsigned occurrence, int32_t status);
  // Fails the n-th failable call of any name (1-based).
  void FailNthCall(unsigned n, int32_t status);
  void Reset();

  // Called by the stand-in: true when this call is to fail, with its status.
  bool ShouldFail(const char* name, int32_t* status);
  // Records a call that cannot fail, for the call log only.
  void Note(const char* name);

  unsigned failable_calls() const { return failable_calls_; }
  unsigned CallCount(const std::string& name) const;
  // Every call in order, failable or not; a failed one is marked with " failed".
  const std::vector<std::string>& call_log() const { return call_log_; }
  void ClearLog();

 private:
  struct Rule {
    std::string name;  // empty: any name, by overall position
    unsigned occurrence;
    bool from_on;
    int32_t status;
  };
  std::vector<Rule> rules_;
  std::vector<std::pair<std::string, unsigned>> counts_;
  unsigned failable_calls_ = 0;
  std::vector<std::string> call_log_;
};

}  // namespace kmdf

#endif  // KMDF_FAULTS_H
