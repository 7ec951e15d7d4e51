/*
 * Writes the text output of a run to a stream as aligned rows, headings, results and progress
 * lines that redraw in place, and reads single keys for stopping and for yes/no questions. Program
 * keys become words in KeyToText, and names from outside pass through VisibleText before they are
 * written. The Begin methods remember a name that the matching End methods print, check or clear,
 * and EndDevice also needs a module name set beforehand. Writers return a result code, and callers
 * stop at the first one that is not RESULT_DONE. Keys are read only once Open has fetched the
 * console.
 */
#include "MorduStdio.h"

#include "CliTexts.h"
#include "common/VisibleText.h"
#include "vantor/Console.h"
#include "vantor/Timer.h"

namespace {

constexpr int kEscapeKey = 27;
constexpr size_t kRowLabelWidth = 24;
// 21 bytes plus the three dots fill the 24 of the label width exactly.
constexpr size_t kRowLabelCut = 21;
// Two more than the longest label, so at least two blanks part label and value.
constexpr size_t kRowValueColumn = 26;
constexpr int kProgressEraseWidth = 57;
constexpr int kClearLineWidth = 79;

// Case mappings touch ASCII letters only, so UTF-8 sequences pass through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The streams are borrowed, not owned: both must outlive this object.
MorduStdio::MorduStdio(std::ostream* out, std::ostream* err) : out_(out), err_(err) {}

MorduStdio::~MorduStdio() {
  if (console_ != nullptr) {
    release_console_instance(console_);
    console_ = nullptr;
  }
}

std::string MorduStdio::VisibleText(const std::string& text, bool keep_line_feeds) {
  return ::VisibleText(text, keep_line_feeds ? KeptLineEnds::LINE_FEED : KeptLineEnds::NONE);
}

// If a two-byte character starts at byte 20, byte 21 is its continuation; the cut moves back to 20
// and the result is 23 bytes long.
std::string MorduStdio::RowLabel(const std::string& label) {
  if (label.size() <= kRowLabelWidth) return label;
  // Never cut inside a UTF-8 sequence: step back over continuation bytes.
  size_t cut = kRowLabelCut;
  while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
  return label.substr(0, cut) + CliTexts::CUT_LABEL_END;
}

int MorduStdio::PrintRow(std::string label, std::string value, bool newline) {
  const std::string shown = RowLabel(VisibleText(label));
  // RowLabel returns at most 24 bytes, which keeps this unsigned subtraction from wrapping around.
  // A label of 10 bytes gets 16 blanks.
  const std::string filler(kRowValueColumn - shown.size(), ' ');
  *out_ << KeyToText(shown, true, true, true) << filler << VisibleText(value);
  if (StreamFailed()) return RESULT_STREAM_FAILED;
  if (newline) *out_ << std::endl;
  return RESULT_DONE;
}

int MorduStdio::PrintKey(std::string text, bool newline) {
  return Print(text, newline, true, false, true);
}

int MorduStdio::PrintTitle(std::string text, bool newline) {
  return Print(text, newline, true, true, true);
}

int MorduStdio::PrintText(std::string text, bool newline) {
  return Print(text, newline, false, false, false);
}

// The key is converted first, and only then are control characters made visible. PrintKey,
// PrintTitle and PrintText differ just in the flags they pass here.
int MorduStdio::Print(std::string text, bool newline, bool convert, bool capitalise_words,
                      bool capitalise_first) {
  if (convert) text = KeyToText(text, capitalise_words, capitalise_first, true);
  // The program's own texts hold line feeds; names within them are made visible whole by
  // the callers.
  *out_ << VisibleText(text, true);
  if (StreamFailed()) return RESULT_STREAM_FAILED;
  if (newline) *out_ << std::endl;
  return RESULT_DONE;
}

// Writes to the stream without going through Print, so a back-end that replaces Print does not
// change this method. Underscores and letter case stay as given.
int MorduStdio::PrintRaw(std::string text, bool newline) {
  *out_ << VisibleText(text, true);
  if (StreamFailed()) return RESULT_STREAM_FAILED;
  if (newline) *out_ << std::endl;
  return RESULT_DONE;
}

int MorduStdio::NewLine() {
  *out_ << std::endl;
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}

int MorduStdio::PrintSeparator() {
  *out_ << CliTexts::DASH_LINE << std::endl;
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}

// Ends in a carriage return without a line feed, so the next text starts on the same, now blank,
// line.
int MorduStdio::ClearLine() {
  *out_ << std::string(kClearLineWidth, ' ') << '\r';
  return StreamFailed() ? RESULT_STREAM_FAILED : RESULT_DONE;
}

// An underscore becomes a blank and a vertical bar vanishes but capitalises what follows; other
// letters are lowered. "abc|de_fg" gives "AbcDe fg" with only the first capital asked for and
// "AbcDe Fg" with every word. Without convert, underscores stay, and bars are dropped without
// effect.
std::string MorduStdio::KeyToText(std::string key, bool capitalise_words, bool capitalise_first,
                                  bool convert) {
  std::string text;
  text.reserve(key.size());
  bool capital_next = capitalise_words || capitalise_first;
  for (char c : key) {
    if (c == '_') {
      if (convert) {
        text += ' ';
        if (capitalise_words) capital_next = true;
      } else {
        text += '_';
      }
    } else if (c == '|') {
      if (convert) capital_next = true;
    } else {
      text += capital_next ? AsciiUpper(c) : AsciiLower(c);
      // Any character written uses up the pending capital, digits too: "3d" stays "3d". A literal
      // blank does not ask for a new one, only an underscore does.
      capital_next = false;
    }
  }
  return text;
}

std::string MorduStdio::ResolveText(std::string text, bool capitalise_words,
                                    bool capitalise_first) {
  // A leading underscore marks the text as a key: "_disk_read" becomes "Disk read" with the first
  // capital asked for, while "disk_read" is returned untouched.
  if (text.empty() || text[0] != '_') return text;
  return KeyToText(text.substr(1), capitalise_words, capitalise_first, true);
}

// A name already set is not replaced; ClearModuleName has to come between two modules. An empty
// name counts as not set.
int MorduStdio::SetModuleName(std::string name) {
  if (!module_.empty()) return RESULT_REFUSED;
  module_ = name;
  return RESULT_DONE;
}

int MorduStdio::ClearModuleName() {
  if (module_.empty()) return RESULT_REFUSED;
  module_.clear();
  return RESULT_DONE;
}

int MorduStdio::BeginDevice(std::string device, std::string /*module_name*/) {
  device_ = device;
  return RESULT_DONE;
}

int MorduStdio::EndDevice(std::string result, double seconds, bool /*failed*/) {
  if (module_.empty() || device_.empty()) return RESULT_REFUSED;
  // The result can be ignored here: a failed stream stays failed, and the separator's own check
  // reports it.
  NewLine();
  int r = PrintSeparator();
  if (r != RESULT_DONE) return r;
  *out_ << CliTexts::THREE_BLANKS;
  r = PrintTitle(std::string(CliTexts::RESULT_CODE) + CliTexts::COLON + CliTexts::BLANK, false);
  if (r != RESULT_DONE) return r;
  // Print keeps line feeds, so the result is escaped beforehand without them and cannot break the
  // layout.
  r = PrintText(VisibleText(result), true);
  if (r != RESULT_DONE) return r;
  *out_ << CliTexts::THREE_BLANKS
        << KeyToText(std::string(CliTexts::TOTAL_ELAPSED_TIME) + CliTexts::COLON, false, true, true)
        << CliTexts::BLANK << ElapsedText(seconds) << CliTexts::BLANK << std::endl;
  r = PrintSeparator();
  if (r != RESULT_DONE) return r;
  if (StreamFailed()) return RESULT_STREAM_FAILED;
  // Cleared only after everything was written; after a failure the device is still the current
  // one.
  device_.clear();
  return RESULT_DONE;
}

int MorduStdio::BeginDiagnostic(std::string name) {
  NewLine();
  int r = PrintKey(std::string(CliTexts::STARTED_DIAGNOSTIC) + CliTexts::COLON + CliTexts::BLANK,
                   false);
  if (r != RESULT_DONE) return r;
  r = PrintTitle(VisibleText(name), true);
  if (r != RESULT_DONE) return r;
  // The name is kept as given, not as shown, because EndDiagnostic converts it again for its own
  // heading. It is stored only once the start heading has been written.
  diagnostic_ = name;
  return RESULT_DONE;
}

int MorduStdio::EndDiagnostic() {
  int r = PrintKey(std::string(CliTexts::FINISHED_DIAGNOSTIC) + CliTexts::COLON + CliTexts::BLANK,
                   false);
  if (r != RESULT_DONE) return r;
  r = PrintTitle(VisibleText(diagnostic_), true);
  if (r != RESULT_DONE) return r;
  diagnostic_.clear();
  return RESULT_DONE;
}

// Each call takes one key from the console, and a key other than Escape is lost. In the background
// the console is not touched at all.
bool MorduStdio::AbortRequested() {
  if (background_ || console_ == nullptr) return false;
  return console_->ReadKey() == kEscapeKey;
}

// Without a console the answer is no. Otherwise only Y or N, in either case, ends the loop; other
// keys are dropped, and the background flag is not looked at.
bool MorduStdio::AskYesNo() {
  if (console_ == nullptr) return false;
  Timer* timer = get_timer();
  for (;;) {
    const int key = console_->ReadKey();
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      *out_ << CliTexts::ANSWER_ECHO << static_cast<char>(key) << std::flush;
      return key == 'Y' || key == 'y';
    }
    // The key read never blocks: rest a little between reads instead of spinning.
    if (key == 0 && timer != nullptr) timer->Sleep(20);
  }
}

int MorduStdio::BeginTest(std::string name, mordu_service::RunAttributes /*attributes*/) {
  int r = PrintKey(std::string(CliTexts::TEST_MARK) + CliTexts::GREATER + CliTexts::BLANK, false);
  if (r != RESULT_DONE) return r;
  r = PrintTitle(VisibleText(name), true);
  if (r != RESULT_DONE) return r;
  test_ = name;
  return RESULT_DONE;
}

// Returns a key, not finished text; EndTest passes it through KeyToText.
const char* MorduStdio::StatusKey(int status) {
  switch (status) {
    case 0:
      return CliTexts::STATUS_PASSED;
    case 1:
      return CliTexts::STATUS_FAIL;
    case 2:
      return CliTexts::STATUS_UNRECOGNIZED;
    case 3:
      return CliTexts::STATUS_NOT_APPLICABLE;
    case 4:
      return CliTexts::STATUS_CANCELED;
    case 5:
      return CliTexts::STATUS_WARNING;
    case 6:
      return CliTexts::STATUS_INVALID;
    default:
      return CliTexts::STATUS_NONE;
  }
}

// TestProgress leaves its line on screen with the cursor at the start, so blanks wipe it before
// the status is written there.
int MorduStdio::EndTest(int status, double seconds) {
  *out_ << std::string(kProgressEraseWidth, ' ') << '\r';
  *out_ << CliTexts::THREE_BLANKS
        << KeyToText(std::string(CliTexts::TEST_STATUS) + CliTexts::COLON, true, true, true)
        << CliTexts::BLANK << KeyToText(StatusKey(status), true, true, true)
        << CliTexts::EXCLAMATION << std::endl;
  *out_ << CliTexts::THREE_BLANKS
        << KeyToText(std::string(CliTexts::ELAPSED_TIME) + CliTexts::COLON, false, true, true)
        << CliTexts::BLANK << ElapsedText(seconds) << CliTexts::BLANK << std::endl
        << std::endl;
  if (StreamFailed()) return RESULT_REFUSED;
  test_.clear();
  return RESULT_DONE;
}

void MorduStdio::AdvanceSpinner() {
  switch (spinner_) {
    case '-':
      spinner_ = '\\';
      break;
    case '\\':
      spinner_ = '|';
      break;
    case '|':
      spinner_ = '/';
      break;
    case '/':
      spinner_ = '-';
      break;
    default:
      break;
  }
}

// A negative percentage draws nothing and leaves the spinner alone. From 100 on a star is shown
// and the spinner goes back to the hyphen, so the next test starts with the backslash. The line
// ends in a carriage return for the next update to overwrite, and is flushed because no line end
// does it.
int MorduStdio::TestProgress(int percent, double seconds) {
  if (percent < 0) return RESULT_DONE;
  char shown;
  if (percent >= 100) {
    spinner_ = '-';
    shown = '*';
  } else {
    AdvanceSpinner();
    shown = spinner_;
  }
  *out_ << CliTexts::THREE_BLANKS << percent << CliTexts::PERCENT << CliTexts::BLANK << shown
        << CliTexts::BLANK << ElapsedText(seconds) << CliTexts::BLANK << '\r' << std::flush;
  return StreamFailed() ? RESULT_REFUSED : RESULT_DONE;
}

int MorduStdio::ScanProgress(std::string module_name, bool finished) {
  // This text goes straight to the stream, not through Print, so the name must be made visible
  // here. KeyToText then also turns underscores in the name into blanks.
  module_name = VisibleText(module_name);
  std::string text = KeyToText(std::string(CliTexts::SCANNING) + CliTexts::BLANK + module_name +
                                   CliTexts::BLANK + CliTexts::DEVICES,
                               false, true, true);
  if (!finished) {
    AdvanceSpinner();
    *out_ << spinner_ << CliTexts::BLANK << text << CliTexts::BLANK << '\r';
  } else {
    text = KeyToText(text + CliTexts::BLANK + CliTexts::FINISHED + CliTexts::NEWLINE, false, true,
                     true);
    // Reset so that the next module's scan starts its spinner from the same place.
    spinner_ = '-';
    *out_ << KeyToText(CliTexts::INFO_LABEL, true, false, true) << CliTexts::BLANK << text
          << CliTexts::BLANK << '\r';
  }
  *out_ << std::flush;
  return StreamFailed() ? RESULT_REFUSED : RESULT_DONE;
}

// Draws nothing here; a derived back-end can override it to show progress of the whole suite.
int MorduStdio::SuiteProgress(int /*percent*/, double /*seconds*/) { return RESULT_DONE; }

// Goes to the error stream, apart from the normal output. Null pointers print as empty text, since
// streaming a null char pointer is undefined.
int MorduStdio::PrintAssert(const char* expression, const char* file, int line) {
  *err_ << CliTexts::ASSERT_FAILED << (expression != nullptr ? expression : "")
        << CliTexts::ASSERT_IN_FILE << (file != nullptr ? file : "") << CliTexts::ASSERT_LINE
        << line << CliTexts::ASSERT_END << std::flush;
  return !*err_ ? RESULT_ASSERT_FAILED : RESULT_DONE;
}

// Fractions are cut off, not rounded: 3725.9 gives 1 hour, 2 minutes and 5 seconds. Hours and
// minutes are left out when zero, but seconds are written even then, so 3600 gives 1 hour and 0
// seconds.
std::string MorduStdio::ElapsedText(double seconds) {
  const long long hours = static_cast<long long>(seconds / 3600);
  const long long minutes = static_cast<long long>((seconds - 3600.0 * hours) / 60);
  const long long rest = static_cast<long long>(seconds - 3600.0 * hours - 60.0 * minutes);
  std::string text;
  if (hours != 0) text += std::to_string(hours) + (hours == 1 ? CliTexts::HOUR : CliTexts::HOURS);
  if (minutes > 0)
    text += std::to_string(minutes) + (minutes == 1 ? CliTexts::MINUTE : CliTexts::MINUTES);
  text += std::to_string(rest) + (rest == 1 ? CliTexts::SECOND : CliTexts::SECONDS);
  return text;
}

// A repeated call keeps the console already held, so the destructor has just one to release.
int MorduStdio::Open() {
  if (console_ == nullptr) console_ = get_console();
  return RESULT_DONE;
}

// Affects AbortRequested only; output and AskYesNo go on as before.
void MorduStdio::SetBackground(bool background) { background_ = background; }
