#pragma once
#include "MorduStdio.h"

// Output back-end of a background copy without "-o": nothing is written. Names are still
// stored and cleared, and it never reads the console (it starts in background mode).
class CliStdioNull : public MorduStdio {
 public:
  explicit CliStdioNull(std::ostream* out = &std::cout, std::ostream* err = &std::cerr);

  int PrintRow(std::string label, std::string value, bool newline) override;
  int Print(std::string text, bool newline, bool convert, bool capitalise_words,
            bool capitalise_first) override;
  int PrintRaw(std::string text, bool newline) override;
  int NewLine() override;
  int PrintSeparator() override;
  int EndDevice(std::string result, double seconds, bool failed) override;
  int EndTest(int status, double seconds) override;
  int TestProgress(int percent, double seconds) override;
  int ScanProgress(std::string module_name, bool finished) override;
  int SuiteProgress(int percent, double seconds) override;
  int Open() override;
};
