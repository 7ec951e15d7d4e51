#pragma once
#include <iostream>
#include <string>

#include "mordu_service/RunAttributes.h"

class Console;

// The output interface of the console program and its console implementation. Every text
// the program shows goes through one object of this class or of a back-end derived from
// it; operations are virtual and call each other through the interface, so a back-end that
// replaces Print, NewLine, PrintSeparator or KeyToText changes everything built on them.
// All operations run on the main thread. Text is UTF-8 and written as bytes; the human-
// readable back-ends (this one and the file) show control characters of outside text as
// visible escapes, so that a name cannot drive the terminal.
class MorduStdio {
 public:
  // Results of the writing operations.
  enum Result {
    RESULT_DONE = 0,
    RESULT_REFUSED = 45,
    RESULT_STREAM_FAILED = 46,
    RESULT_ASSERT_FAILED = 47,
  };

  // The streams default to the process's standard output and error; tests pass their own.
  explicit MorduStdio(std::ostream* out = &std::cout, std::ostream* err = &std::cerr);
  virtual ~MorduStdio();

  MorduStdio(const MorduStdio&) = delete;
  MorduStdio& operator=(const MorduStdio&) = delete;

  virtual int PrintRow(std::string label, std::string value, bool newline);
  virtual int PrintKey(std::string text, bool newline);
  virtual int PrintTitle(std::string text, bool newline);
  virtual int PrintText(std::string text, bool newline);
  virtual int Print(std::string text, bool newline, bool convert, bool capitalise_words,
                    bool capitalise_first);
  virtual int PrintRaw(std::string text, bool newline);
  virtual int NewLine();
  virtual int PrintSeparator();
  virtual int ClearLine();
  virtual std::string KeyToText(std::string key, bool capitalise_words, bool capitalise_first,
                                bool convert);
  virtual std::string ResolveText(std::string text, bool capitalise_words, bool capitalise_first);
  virtual int SetModuleName(std::string name);
  virtual int ClearModuleName();
  virtual int BeginDevice(std::string device, std::string module_name);
  virtual int EndDevice(std::string result, double seconds, bool failed);
  virtual int BeginDiagnostic(std::string name);
  virtual int EndDiagnostic();
  virtual bool AbortRequested();
  virtual bool AskYesNo();
  virtual int BeginTest(std::string name, mordu_service::RunAttributes attributes);
  virtual int EndTest(int status, double seconds);
  virtual int TestProgress(int percent, double seconds);
  virtual int ScanProgress(std::string module_name, bool finished);
  virtual int SuiteProgress(int percent, double seconds);
  virtual int PrintAssert(const char* expression, const char* file, int line);
  virtual std::string ElapsedText(double seconds);
  virtual int Open();
  virtual void SetBackground(bool background);

  // The status word of a test result ("NONE" for values outside the known ones).
  static const char* StatusKey(int status);
  // Text from outside (names, values, messages) as a terminal may show it: every control
  // character but tab, and line feeds too unless kept, becomes "\x" and two hex digits of
  // its code (ESC is "\x1b"), as common/VisibleText.h shows them in both programs.
  static std::string VisibleText(const std::string& text, bool keep_line_feeds = false);
  // The label of an aligned row as it is laid out: whole up to 24 bytes, else cut on a
  // character boundary at or before byte 21 and followed by "...".
  static std::string RowLabel(const std::string& label);

  const std::string& device() const { return device_; }
  const std::string& test() const { return test_; }
  const std::string& diagnostic() const { return diagnostic_; }
  const std::string& module() const { return module_; }
  bool background() const { return background_; }
  char spinner() const { return spinner_; }

 protected:
  // The next spinner character (hyphen, backslash, vertical bar, slash).
  void AdvanceSpinner();
  bool StreamFailed() const { return !*out_; }

  std::string device_;
  std::string test_;
  std::string diagnostic_;
  std::string module_;
  Console* console_ = nullptr;
  bool background_ = false;
  char spinner_ = '-';

  std::ostream* out_;
  std::ostream* err_;
};
