/*
 * Answers each output call with RESULT_DONE and drops its arguments, so callers go on as if the
 * text had been written; Open succeeds without a file.
 */
#include "CliStdioNull.h"

CliStdioNull::CliStdioNull(std::ostream* out, std::ostream* err) : MorduStdio(out, err) {
  // MorduStdio's constructor has run by now, so this assignment wins over whatever it set.
  background_ = true;
}

int CliStdioNull::PrintRow(std::string, std::string, bool) { return RESULT_DONE; }
int CliStdioNull::Print(std::string, bool, bool, bool, bool) { return RESULT_DONE; }
int CliStdioNull::PrintRaw(std::string, bool) { return RESULT_DONE; }
int CliStdioNull::NewLine() { return RESULT_DONE; }
int CliStdioNull::PrintSeparator() { return RESULT_DONE; }
int CliStdioNull::EndDevice(std::string, double, bool) { return RESULT_DONE; }
int CliStdioNull::EndTest(int, double) { return RESULT_DONE; }
int CliStdioNull::TestProgress(int, double) { return RESULT_DONE; }
int CliStdioNull::ScanProgress(std::string, bool) { return RESULT_DONE; }
int CliStdioNull::SuiteProgress(int, double) { return RESULT_DONE; }
int CliStdioNull::Open() { return RESULT_DONE; }
