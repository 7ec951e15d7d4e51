#pragma once
#include "MorduStdio.h"

class StdinPoller;

// Output back-end of the machine protocol ("--XEL"): rows as label ":::" value and the run's
// protocol lines; human-readable text is not written at all.
class XELio : public MorduStdio {
 public:
  // `input` is the descriptor the parent's abort byte arrives on (standard input).
  explicit XELio(std::ostream* out = &std::cout, std::ostream* err = &std::cerr, int input = 0);
  ~XELio() override;

  int PrintRow(std::string label, std::string value, bool newline) override;
  int Print(std::string text, bool newline, bool convert, bool capitalise_words,
            bool capitalise_first) override;
  int PrintRaw(std::string text, bool newline) override;
  int NewLine() override;
  int PrintSeparator() override;
  int SetModuleName(std::string name) override;
  int BeginDevice(std::string device, std::string module_name) override;
  int EndDevice(std::string result, double seconds, bool failed) override;
  int BeginDiagnostic(std::string name) override;
  int EndDiagnostic() override;
  bool AbortRequested() override;
  int BeginTest(std::string name, mordu_service::RunAttributes attributes) override;
  int EndTest(int status, double seconds) override;
  int TestProgress(int percent, double seconds) override;
  int ScanProgress(std::string module_name, bool finished) override;
  int SuiteProgress(int percent, double seconds) override;
  void SetBackground(bool background) override;

  // The protocol character of a test result.
  static char StatusCharacter(int status);
  // Seconds without decimals, at least five digits ("%05.0f").
  static std::string SecondsField(double seconds);

 private:
  // The process's one poller, shared by every protocol object alive at the same time.
  StdinPoller* poller_ = nullptr;
  int last_progress_ = -1;
};
