/*
 * Writes the console's text into a file through a stream whose buffer owns the descriptor. The
 * constructor only splits the path; Open checks it and OpenFile creates the file, after which the
 * print methods test CheckOpen, write to stream_ and return Written. Text gathers in the buffer
 * until a line end, a flush or the size limit drains it, so a write error can surface in a later
 * call than the one that produced the text. The first error stays in the buffer and decides later
 * results; Close drains, closes and reports it.
 */
#include "CliStdioFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "CliTexts.h"
#include "vantor/Console.h"
#include "vantor/FileSystem.h"
#include "vantor/RegularFile.h"

namespace {
constexpr char kSeparator = '/';
constexpr int kFileNotOpen = 1;
// Bytes kept back before they are written out even without a line end.
constexpr size_t kPendingLimit = 64 * 1024;
}  // namespace

CliStdioFile::FileBuffer::~FileBuffer() { Close(); }

bool CliStdioFile::FileBuffer::Open(const std::string& path) {
  Close();
  // Cleared after Close, which may have recorded an error for the file that was open before.
  error_ = 0;
  // The program runs as root: a link planted where the file goes must not make it
  // truncate whatever the link points at. A character device is written as it is, so
  // that "-o /dev/null" discards the output.
  fd_ = vantor::OpenRegularFileOrDevice(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return fd_ >= 0;
}

// Writes pending_ from the front until it is used up or a write fails. A short write is continued:
// with 10 bytes pending and 4 taken, the next call starts at offset 4 and asks for 6. The buffer
// ends up empty either way, and the result stays false once an error is stored.
bool CliStdioFile::FileBuffer::Drain() {
  // After a failure the rest is dropped: the file already misses part of the run.
  if (error_ != 0) pending_.clear();
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t written = ::write(fd_, pending_.data() + done, pending_.size() - done);
    // A signal that arrives before a byte was written is no failure; the same range is tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A return of 0 sets no errno, so EIO is stored to keep error_ nonzero.
      error_ = written < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(written);
  }
  pending_.clear();
  return error_ == 0;
}

// The fd_ test lets the destructor follow an explicit Close without closing a descriptor twice.
// Draining must come before ::close, and an error from draining is kept over one from closing.
void CliStdioFile::FileBuffer::Close() {
  if (fd_ < 0) return;
  Drain();
  // Some file systems report a lost write only here.
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
}

int CliStdioFile::FileBuffer::overflow(int c) {
  if (fd_ < 0) return traits_type::eof();
  // An eof argument carries no character; not_eof signals success without adding a byte.
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize CliStdioFile::FileBuffer::xsputn(const char* text, std::streamsize count) {
  if (fd_ < 0) return 0;
  pending_.append(text, static_cast<size_t>(count));
  // Returning 0 after a failed drain makes the stream go bad, so later inserts are skipped.
  if (pending_.size() >= kPendingLimit && !Drain()) return 0;
  return count;
}

int CliStdioFile::FileBuffer::sync() {
  if (fd_ < 0) return -1;
  return Drain() ? 0 : -1;
}

CliStdioFile::CliStdioFile(std::string argument, std::ostream* console, std::ostream* err)
    : MorduStdio(console, err) {
  const std::string path = NormalizePath(argument);
  const size_t last = path.rfind(kSeparator);
  // A name behind nothing but backslashes at the start stays a name of the program folder,
  // whole, as the designed split has it; a slash at the start is the root folder here.
  const size_t lead = std::min(argument.find_first_not_of("/\\"), argument.size());
  // True when the leading run of separators holds no "/". "\run.txt" gives the name "/run.txt" and
  // no folder, "/run.txt" gives folder "/" and name "run.txt", and "logs\run.txt" gives "logs/"
  // and "run.txt".
  const bool backslashes_only = argument.find('/') >= lead;
  if (last == std::string::npos || (last == 0 && backslashes_only)) {
    file_name_ = path;
  } else {
    file_name_ = path.substr(last + 1);
    folder_ = path.substr(0, last + 1);
  }
}

CliStdioFile::~CliStdioFile() { Close(); }

std::string CliStdioFile::NormalizePath(std::string path) {
  std::string out;
  out.reserve(path.size());
  bool in_run = false;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!in_run) out += kSeparator;
      in_run = true;
    } else {
      out += c;
      in_run = false;
    }
  }
  return out;
}

// Looks at the buffer's stored error, not at the state of stream_, so it also catches a failure
// left by an earlier call.
int CliStdioFile::Written(int failed) {
  if (buffer_.error() == 0) return RESULT_DONE;
  if (!failure_reported_) {
    failure_reported_ = true;
    *err_ << CliTexts::OUTPUT_FILE_NOT_WRITTEN << NormalizePath(path_) << CliTexts::COLON
          << CliTexts::BLANK << std::strerror(buffer_.error()) << std::endl;
  }
  return failed;
}

int CliStdioFile::Close() {
  buffer_.Close();
  Written(RESULT_STREAM_FAILED);
  return buffer_.error();
}

bool CliStdioFile::CheckOpen() {
  if (buffer_.is_open()) return true;
  // Reported on the console the way the console back-end's PrintKey would; never routed
  // back into this back-end.
  *out_ << KeyToText(CliTexts::ERROR_OPENING_FILE, true, true, true) << std::endl;
  return false;
}

int CliStdioFile::PrintRow(std::string label, std::string value, bool newline) {
  if (!CheckOpen()) return kFileNotOpen;
  const std::string shown = RowLabel(VisibleText(label));
  // Pads the label column to 26 characters: a 6-character label is followed by 20 blanks. The
  // subtraction is unsigned, so RowLabel must return no more than 26.
  stream_ << KeyToText(shown, true, true, true) << std::string(26 - shown.size(), ' ')
          << VisibleText(value);
  if (newline) stream_ << std::endl;
  return Written(RESULT_STREAM_FAILED);
}

int CliStdioFile::Print(std::string text, bool newline, bool convert, bool capitalise_words,
                        bool capitalise_first) {
  if (convert) text = KeyToText(text, capitalise_words, capitalise_first, true);
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << VisibleText(text, true);
  if (newline) stream_ << std::endl;
  return Written(RESULT_STREAM_FAILED);
}

int CliStdioFile::PrintRaw(std::string text, bool newline) {
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << VisibleText(text, true);
  if (newline) stream_ << std::endl;
  return Written(RESULT_STREAM_FAILED);
}

int CliStdioFile::NewLine() {
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << std::endl;
  return Written(RESULT_STREAM_FAILED);
}

int CliStdioFile::PrintSeparator() {
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << CliTexts::DASH_LINE << std::endl;
  return Written(RESULT_STREAM_FAILED);
}

int CliStdioFile::EndDevice(std::string result, double seconds, bool /*failed*/) {
  if (module_.empty() || device_.empty()) return RESULT_REFUSED;
  // The result is not looked at because PrintSeparator meets the same closed file or stored error
  // again.
  NewLine();
  int r = PrintSeparator();
  if (r != RESULT_DONE) return r;
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << CliTexts::THREE_BLANKS;
  r = PrintTitle(std::string(CliTexts::RESULT_CODE) + CliTexts::COLON + CliTexts::BLANK, false);
  if (r != RESULT_DONE) return r;
  r = PrintText(VisibleText(result), true);
  if (r != RESULT_DONE) return r;
  stream_ << CliTexts::THREE_BLANKS
          << KeyToText(std::string(CliTexts::TOTAL_ELAPSED_TIME) + CliTexts::COLON, false, true,
                       true)
          << CliTexts::BLANK << ElapsedText(seconds) << CliTexts::BLANK << std::endl;
  r = PrintSeparator();
  if (r != RESULT_DONE) return r;
  // Cleared only once the whole block has gone out; an early return leaves device_ set.
  device_.clear();
  return RESULT_DONE;
}

int CliStdioFile::EndTest(int status, double seconds) {
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << CliTexts::THREE_BLANKS
          << KeyToText(std::string(CliTexts::TEST_STATUS) + CliTexts::COLON, true, true, true)
          << CliTexts::BLANK << KeyToText(StatusKey(status), true, true, true)
          << CliTexts::EXCLAMATION << std::endl;
  stream_ << CliTexts::THREE_BLANKS
          << KeyToText(std::string(CliTexts::ELAPSED_TIME) + CliTexts::COLON, false, true, true)
          << CliTexts::BLANK << ElapsedText(seconds) << CliTexts::BLANK << std::endl
          << std::endl;
  const int written = Written(RESULT_REFUSED);
  if (written != RESULT_DONE) return written;
  test_.clear();
  return RESULT_DONE;
}

int CliStdioFile::TestProgress(int /*percent*/, double /*seconds*/) { return RESULT_DONE; }

int CliStdioFile::SuiteProgress(int /*percent*/, double /*seconds*/) { return RESULT_DONE; }

int CliStdioFile::ScanProgress(std::string module_name, bool finished) {
  if (!finished) return RESULT_DONE;
  module_name = VisibleText(module_name);
  std::string text = KeyToText(std::string(CliTexts::SCANNING) + CliTexts::BLANK + module_name +
                                   CliTexts::BLANK + CliTexts::DEVICES,
                               false, true, true);
  text =
      KeyToText(text + CliTexts::BLANK + CliTexts::FINISHED + CliTexts::NEWLINE, false, true, true);
  if (!CheckOpen()) return kFileNotOpen;
  stream_ << KeyToText(CliTexts::INFO_LABEL, true, false, true) << CliTexts::BLANK << text
          << CliTexts::BLANK << '\r' << std::flush;
  return Written(RESULT_REFUSED);
}

int CliStdioFile::Open() {
  // In the foreground Escape still aborts a run that writes to a file.
  if (!background_ && console_ == nullptr) console_ = get_console();
  // Refuses a path without a name part, such as "logs/" (empty name) or a lone "\" (name "/").
  if (file_name_.empty() || file_name_.back() == '/' || file_name_.back() == '\\')
    return kFileNotOpen;
  FileSystem* fs = get_filesystem();
  if (fs == nullptr) return kFileNotOpen;
  const std::string full = folder_ + kSeparator + file_name_;
  if (fs->CheckPath(full) != 0) return kFileNotOpen;
  std::string prepared;
  if (fs->PrepareDirectory(folder_, prepared) != 0) return kFileNotOpen;
  return OpenFile() ? RESULT_DONE : kFileNotOpen;
}

bool CliStdioFile::OpenFile() {
  if (folder_.empty()) {
    FileSystem* fs = get_filesystem();
    if (fs != nullptr) folder_ = fs->GetApplicationDirectory();
  }
  // A folder_ split off by the constructor already ends in "/", so the join doubles it: "logs/"
  // and "run.txt" give "logs//run.txt", which names the same file.
  path_ = folder_ + kSeparator + file_name_;
  return buffer_.Open(path_);
}
