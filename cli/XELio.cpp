/*
 * Turns the events of a run into protocol lines on the output stream, while the overrides for
 * human-readable text just report success. Objects alive together share one StdinPoller, counted
 * under g_poller_lock: the first creates it, the last deletes it, and AbortRequested asks it for
 * the abort byte. The last percentage written is remembered so that TestProgress can leave out
 * repeats.
 */
#include "XELio.h"

#include <cstdio>
#include <mutex>

#include "CliTexts.h"
#include "StdinPoller.h"

namespace {
std::mutex g_poller_lock;
StdinPoller* g_poller = nullptr;
int g_poller_users = 0;
}  // namespace

XELio::XELio(std::ostream* out, std::ostream* err, int input) : MorduStdio(out, err) {
  std::lock_guard<std::mutex> hold(g_poller_lock);
  // Only the object that creates the poller decides the descriptor; `input` is ignored while a
  // poller exists.
  if (g_poller == nullptr) {
    g_poller = new StdinPoller(input);
    // Without the thread the run goes on; the host just cannot abort it.
    g_poller->Start();
  }
  ++g_poller_users;
  poller_ = g_poller;
}

XELio::~XELio() {
  std::lock_guard<std::mutex> hold(g_poller_lock);
  if (--g_poller_users == 0) {
    // Joining under g_poller_lock cannot deadlock, since the poller's thread takes only its own
    // lock.
    delete g_poller;  // stops and joins the thread first
    g_poller = nullptr;
  }
  poller_ = nullptr;
}

// The protocol digit is not the status number: 0 becomes '1', 1 becomes '0' and 5 becomes '3'.
// Status 2 and unknown values share '5'.
char XELio::StatusCharacter(int status) {
  switch (status) {
    case 0:
      return '1';
    case 1:
      return '0';
    case 3:
      return '2';
    case 4:
      return '4';
    case 5:
      return '3';
    default:
      return '5';
  }
}

std::string XELio::SecondsField(double seconds) {
  char buffer[64];
  // 83.6 gives "00084", while 123456 keeps all six digits because the width is only a minimum.
  std::snprintf(buffer, sizeof buffer, CliTexts::SECONDS_FORMAT, seconds);
  return buffer;
}

int XELio::PrintRow(std::string label, std::string value, bool newline) {
  *out_ << label << CliTexts::ROW_SEPARATOR << value;
  // Checked before the line end, so a failed row returns early. With `newline` false the row stays
  // open for later output.
  if (StreamFailed()) return RESULT_STREAM_FAILED;
  if (newline) *out_ << std::endl;
  return RESULT_DONE;
}

int XELio::Print(std::string, bool, bool, bool, bool) { return RESULT_DONE; }
int XELio::PrintRaw(std::string, bool) { return RESULT_DONE; }
int XELio::NewLine() { return RESULT_DONE; }
int XELio::PrintSeparator() { return RESULT_DONE; }
int XELio::SetModuleName(std::string) { return RESULT_DONE; }
int XELio::BeginDiagnostic(std::string) { return RESULT_DONE; }
int XELio::EndDiagnostic() { return RESULT_DONE; }
int XELio::ScanProgress(std::string, bool) { return RESULT_DONE; }
void XELio::SetBackground(bool) {}

bool XELio::AbortRequested() { return poller_ != nullptr && poller_->AbortReceived(); }

int XELio::BeginDevice(std::string /*device*/, std::string module_name) {
  *out_ << CliTexts::BEGIN_DIAG_SUITE << CliTexts::ROW_SEPARATOR << module_name << std::endl;
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}

// The digit after the fill is a success flag, so `failed` true writes '0'. The result is
// RESULT_DONE whatever the stream's state.
int XELio::EndDevice(std::string result, double seconds, bool failed) {
  // glibc pads "%03c" with blanks; the field is zero-filled by hand.
  *out_ << CliTexts::END_DIAG_SUITE << CliTexts::ROW_SEPARATOR << CliTexts::END_DIAG_SUITE_FILL
        << (failed ? '0' : '1') << '|' << result << '|' << SecondsField(seconds) << '\n'
        << std::flush;
  return RESULT_DONE;
}

int XELio::BeginTest(std::string /*name*/, mordu_service::RunAttributes attributes) {
  // No accepted percentage equals -1, so the first report of a new test is written even if it
  // repeats the previous test's last value.
  last_progress_ = -1;
  *out_ << CliTexts::BEGIN_DIAG << CliTexts::ROW_SEPARATOR << attributes.number << '.'
        << attributes.kind << '.' << attributes.sequence << std::endl;
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}

int XELio::EndTest(int status, double seconds) {
  last_progress_ = -1;
  *out_ << CliTexts::END_DIAG << CliTexts::ROW_SEPARATOR << StatusCharacter(status) << '|'
        << SecondsField(seconds) << '\n'
        << std::flush;
  return RESULT_DONE;
}

int XELio::TestProgress(int percent, double /*seconds*/) {
  // Reports of 10, 10, 11 write two entries. A negative percentage writes nothing and leaves the
  // remembered value alone; the stream is still flushed.
  if (percent >= 0 && percent != last_progress_) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, CliTexts::PRG_DIAG_FORMAT, percent);
    *out_ << buffer;
    last_progress_ = percent;
    if (StreamFailed()) return RESULT_STREAM_FAILED;
  }
  *out_ << std::flush;
  return RESULT_DONE;
}

// Unlike TestProgress, this has no filter: repeated and negative percentages are written too.
int XELio::SuiteProgress(int percent, double /*seconds*/) {
  *out_ << CliTexts::PRG_DIAG_SUITE << CliTexts::ROW_SEPARATOR << percent << std::endl;
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}
