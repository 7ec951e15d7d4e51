#include "CustomTemplateFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileBeside.h"
#include "vantor/RegularFile.h"

namespace {

// Whole-string matches.
const QRegularExpression& NamePattern() {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]{1,20}")));
  return pattern;
}

const QRegularExpression& FileNamePattern() {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]{1,20}\\.cfg")));
  return pattern;
}

// Paths the user gives may use either separator: runs of "/" and "\" become one "/".
QString NormalisedPath(const std::string& path) {
  QString normalised = QString::fromStdString(path);
  normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
  static const QRegularExpression runs(QStringLiteral("/{2,}"));
  normalised.replace(runs, QStringLiteral("/"));
  return normalised;
}

// Calls `each(bytes, size)` for every line of the text, without its LF and one CR before
// it, until `each` answers false.
template <typename Each>
void ForEachLine(const char* text, size_t size, Each each) {
  const char* line = text;
  const char* const end = text + size;
  while (line < end) {
    const char* feed = static_cast<const char*>(memchr(line, '\n', end - line));
    const char* stop = feed != nullptr ? feed : end;
    if (stop > line && stop[-1] == '\r') --stop;
    if (!each(line, static_cast<int>(stop - line))) break;
    line = feed != nullptr ? feed + 1 : end;
  }
}

// The whole content of an open device from its start; false when it is not open or cannot
// be rewound.
bool ReadDevice(QIODevice* device, QByteArray* data) {
  if (device == nullptr || !device->isOpen() || !device->reset()) return false;
  *data = device->readAll();
  return true;
}

// Up to `limit` bytes of a descriptor, in one read when the file is as large as it says.
bool ReadDescriptor(int descriptor, size_t limit, std::string* data) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return false;
  // One byte more than the file holds, so that its end is met without a second block.
  const size_t expected = info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 4096;
  data->resize(std::min(expected, limit));
  size_t done = 0;
  while (done < limit) {
    if (done == data->size()) data->resize(std::min(limit, data->size() * 2));
    const ssize_t count = read(descriptor, &(*data)[done], data->size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  data->resize(done);
  return true;
}

// Distinct names, each found by its hash in one table of positions into the list that holds
// it: a set that allocates nothing per name. `name_at(position)` gives a listed name. The
// table is made at the size its caller counted, and grows should more names come.
template <typename NameAt>
class NameTable {
 public:
  explicit NameTable(NameAt name_at) : name_at_(name_at) {}

  // Empties the table and makes room for `count` names.
  void Reset(size_t count) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, kFree);
    used_ = 0;
  }

  // True when the name was not there yet, and is now listed at `position`.
  bool Insert(const std::string& name, uint32_t position) {
    // At most half full, so that a free slot always ends a probe.
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const size_t slot = Find(name);
    if (slots_[slot] != kFree) return false;
    slots_[slot] = position;
    ++used_;
    return true;
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;

  // The slot that lists `name`, or the free slot where it would go.
  size_t Find(const std::string& name) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = std::hash<std::string>()(name) & mask;
    while (slots_[slot] != kFree && name_at_(slots_[slot]) != name) slot = (slot + 1) & mask;
    return slot;
  }

  void Grow() {
    std::vector<uint32_t> old(std::max<size_t>(slots_.size() * 2, 16), kFree);
    old.swap(slots_);
    for (const uint32_t position : old) {
      if (position != kFree) slots_[Find(name_at_(position))] = position;
    }
  }

  NameAt name_at_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0;
};

bool IsAscii(const char* bytes, int size) {
  for (int i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

// A line's characters, every byte-order mark among them kept as U+FEFF: fromUtf8 drops one
// at the start of what it is given, which would make a marked line pass for the line after
// the mark. Only the file's own first mark is not part of a line (see SkipByteOrderMark).
QString DecodeLine(const char* bytes, int size) {
  QString text;
  while (size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
    text += QChar(0xFEFF);
    bytes += 3;
    size -= 3;
  }
  text += QString::fromUtf8(bytes, size);
  return text;
}

// Some editors start a file with a byte-order mark; the file reads as it would without it.
void SkipByteOrderMark(const char*& text, size_t& size) {
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    size -= 3;
  }
}

// What a line starts with, the one place that decides it for the check, the counting and the
// parse. DecodeLine keeps every character where it is, so the first character is a sign
// exactly when the first byte is one.
enum class LineSign { kEmpty, kModule, kTest, kOther };

LineSign SignOf(const char* bytes, int size) {
  if (size == 0) return LineSign::kEmpty;
  if (bytes[0] == '+') return LineSign::kModule;
  if (bytes[0] == '-') return LineSign::kTest;
  return LineSign::kOther;
}

// A line as the reader sees it: its sign, the name after it and whether it keeps the line
// rule. An ASCII line is taken byte for byte, which is what the way through UTF-16 gives it;
// any other line goes that way.
struct TemplateLine {
  LineSign sign = LineSign::kEmpty;
  std::string name;
  bool valid = false;
};

TemplateLine ReadLine(const char* bytes, int size, bool with_name) {
  TemplateLine line;
  line.sign = SignOf(bytes, size);
  if (IsAscii(bytes, size)) {
    line.valid = size >= 2 && (line.sign == LineSign::kModule || line.sign == LineSign::kTest) &&
                 std::none_of(bytes + 1, bytes + size,
                              [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    if (with_name && size > 0) line.name.assign(bytes + 1, size - 1);
    return line;
  }
  const QString text = DecodeLine(bytes, size);
  line.valid = IsValidTemplateLine(text);
  if (with_name && !text.isEmpty()) line.name = text.mid(1).toUtf8().toStdString();
  return line;
}

// A name the reader gives back byte for byte on a line of its own.
bool IsWritableName(char sign, const std::string& name) {
  const QByteArray bytes = QByteArray::fromStdString(name);
  // With its size: a name may hold a NUL, which the reader reads as any other character.
  const QString text = DecodeLine(bytes.constData(), bytes.size());
  return text.toUtf8() == bytes && IsValidTemplateLine(QLatin1Char(sign) + text);
}

}  // namespace

bool IsValidTemplateName(std::string name) {
  return NamePattern().match(QString::fromStdString(name)).hasMatch();
}

bool IsValidTemplateFileName(QString path) {
  const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return FileNamePattern().match(path.mid(slash + 1)).hasMatch();
}

bool DirectoryExists(std::string folder) {
  if (folder.empty()) return false;
  return QFileInfo(NormalisedPath(folder)).isDir();
}

std::string BuildTemplatePath(std::string name, std::string folder) {
  QString path = NormalisedPath(folder);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path.toStdString() + name + ".cfg";
}

bool TemplateFileExists(std::string name, std::string folder) {
  const QFileInfo info(QString::fromStdString(BuildTemplatePath(name, folder)));
  return info.exists() || info.isSymLink();
}

std::string BuildTemplateText(std::vector<TemplateEntry> entries) {
  std::string text;
  for (const TemplateEntry& entry : entries) {
    text += "+" + entry.name() + "\n";
    for (const std::string& test : entry.tests()) text += "-" + test + "\n";
  }
  return text;
}

int WriteTextFile(std::string path, std::string text) {
  // Written beside the target and renamed over the name itself: a planted link would
  // otherwise let a template replace (or, dangling, create) the file it leads to.
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return CustomTemplateFile::RESULT_WRITE_FAILED;
  FileBeside file;
  bool written = WriteFileBeside(directory, name, text.data(), text.size(), true, &file);
  if (written && !PutFileInPlace(file)) {
    DiscardFileBeside(file);
    written = false;
  }
  close(directory);
  return written ? CustomTemplateFile::RESULT_OK : CustomTemplateFile::RESULT_WRITE_FAILED;
}

int WriteTemplateFile(std::string name, std::string folder, std::vector<TemplateEntry> entries) {
  if (!IsValidTemplateName(name)) return CustomTemplateFile::RESULT_INVALID_NAME;
  // A block without a test would make the whole file unreadable.
  std::vector<TemplateEntry> kept;
  for (const TemplateEntry& entry : entries) {
    if (!entry.tests().empty()) kept.push_back(entry);
  }
  if (kept.empty()) return CustomTemplateFile::RESULT_WRITE_FAILED;
  for (const TemplateEntry& entry : kept) {
    if (!IsWritableName('+', entry.name())) return CustomTemplateFile::RESULT_WRITE_FAILED;
    for (const std::string& test : entry.tests()) {
      if (!IsWritableName('-', test)) return CustomTemplateFile::RESULT_WRITE_FAILED;
    }
  }
  if (!DirectoryExists(folder)) return CustomTemplateFile::RESULT_NO_FOLDER;
  return WriteTextFile(BuildTemplatePath(name, folder), BuildTemplateText(kept));
}

// Both rules are scans: a pattern that repeats a group per character gives up on long
// lines and files, which are valid all the same. White space is what QChar calls space.
bool IsValidTemplateLine(QString line) {
  if (line.size() < 2) return false;
  if (line[0] != QLatin1Char('+') && line[0] != QLatin1Char('-')) return false;
  for (int i = 1; i < line.size(); ++i) {
    if (line[i].isSpace()) return false;
  }
  return true;
}

// A module line first, and every module line followed by at least one test line.
bool IsValidTemplateStructure(QString first_characters) {
  const int size = first_characters.size();
  if (size == 0 || first_characters[0] != QLatin1Char('+')) return false;
  for (int i = 0; i < size; ++i) {
    const QChar c = first_characters[i];
    if (c == QLatin1Char('-')) continue;
    if (c != QLatin1Char('+') || i + 1 == size || first_characters[i + 1] != QLatin1Char('-')) {
      return false;
    }
  }
  return true;
}

namespace {

// The line and structure rules over a whole text, in one pass: the structure rule is kept
// line by line (a module line first, and no module line without a test line after it).
bool IsValidTemplateText(const char* text, size_t size) {
  SkipByteOrderMark(text, size);
  LineSign previous = LineSign::kEmpty;
  bool valid = true;
  ForEachLine(text, size, [&](const char* bytes, int length) {
    const TemplateLine line = ReadLine(bytes, length, false);
    valid = line.valid && (line.sign == LineSign::kModule ? previous != LineSign::kModule
                                                          : previous != LineSign::kEmpty);
    previous = line.sign;
    return valid;
  });
  return valid && previous == LineSign::kTest;
}

// The number of test lines of each block, so that every list is made once at its size.
std::vector<uint32_t> BlockSizes(const char* text, size_t size) {
  std::vector<uint32_t> sizes;
  ForEachLine(text, size, [&](const char* bytes, int length) {
    if (SignOf(bytes, length) == LineSign::kModule) {
      sizes.push_back(0);
    } else if (!sizes.empty()) {
      ++sizes.back();
    }
    return true;
  });
  return sizes;
}

// Appends the blocks of a checked text to the list.
void ParseTemplateText(const char* text, size_t size, std::vector<TemplateEntry>& list) {
  SkipByteOrderMark(text, size);
  const std::vector<uint32_t> block_sizes = BlockSizes(text, size);
  list.reserve(list.size() + block_sizes.size());
  // The module names met so far: the list's own, then each block's as it ends.
  NameTable modules([&list](uint32_t i) -> const std::string& { return list[i].name_ref(); });
  modules.Reset(list.size() + block_sizes.size());
  for (size_t i = 0; i < list.size(); ++i) {
    modules.Insert(list[i].name_ref(), static_cast<uint32_t>(i));
  }
  std::string module;
  std::vector<std::string> tests;
  NameTable seen([&tests](uint32_t i) -> const std::string& { return tests[i]; });
  size_t block = 0;
  bool in_block = false;
  const auto end_block = [&] {
    // A later block of a module already listed is dropped whole.
    if (in_block && modules.Insert(module, static_cast<uint32_t>(list.size()))) {
      list.emplace_back(std::move(module), std::move(tests));
    }
    in_block = false;
    tests.clear();
  };
  ForEachLine(text, size, [&](const char* bytes, int length) {
    TemplateLine line = ReadLine(bytes, length, true);
    if (line.sign == LineSign::kModule) {
      end_block();
      module = std::move(line.name);
      in_block = true;
      const size_t count = block < block_sizes.size() ? block_sizes[block] : 0;
      ++block;
      tests = std::vector<std::string>();
      tests.reserve(count);
      seen.Reset(count);
    } else if (line.sign == LineSign::kTest && in_block) {
      if (seen.Insert(line.name, static_cast<uint32_t>(tests.size()))) {
        tests.push_back(std::move(line.name));
      }
    } else {
      end_block();  // not reached on a checked text
    }
    return true;
  });
  end_block();
}

}  // namespace

int CheckTemplateLines(QIODevice* device) {
  QByteArray data;
  if (!ReadDevice(device, &data)) return CustomTemplateFile::RESULT_READ_FAILED;
  if (!IsValidTemplateText(data.constData(), static_cast<size_t>(data.size()))) {
    device->close();
    return CustomTemplateFile::RESULT_INVALID_FORMAT;
  }
  return CustomTemplateFile::RESULT_OK;
}

int ParseTemplate(QIODevice* device, std::vector<TemplateEntry>& list) {
  QByteArray data;
  if (!ReadDevice(device, &data)) return CustomTemplateFile::RESULT_READ_FAILED;
  ParseTemplateText(data.constData(), static_cast<size_t>(data.size()), list);
  return CustomTemplateFile::RESULT_OK;
}

int ReadTemplateFile(std::string path, std::vector<TemplateEntry>& list) {
  const QString file_path = NormalisedPath(path);
  if (!IsValidTemplateFileName(file_path)) return CustomTemplateFile::RESULT_INVALID_NAME;
  // Only a regular file is read, or one a link leads to (the user chose it), so a FIFO or a
  // device never makes the window wait.
  const int descriptor = vantor::OpenRegularFileFollowingLink(file_path.toStdString(), O_RDONLY);
  if (descriptor < 0) return CustomTemplateFile::RESULT_READ_FAILED;
  // Read once: the check and the parse work on the same bytes, whatever happens to the
  // file meanwhile. A file that grows past the limit is read only up to it.
  std::string data;
  const size_t limit = static_cast<size_t>(CustomTemplateFile::MAX_TEMPLATE_FILE_SIZE) + 1;
  const bool read = ReadDescriptor(descriptor, limit, &data);
  ::close(descriptor);
  if (!read) return CustomTemplateFile::RESULT_READ_FAILED;
  if (data.size() >= limit || !IsValidTemplateText(data.data(), data.size())) {
    return CustomTemplateFile::RESULT_INVALID_FORMAT;
  }
  std::vector<TemplateEntry> entries = list;
  ParseTemplateText(data.data(), data.size(), entries);
  list.swap(entries);
  return CustomTemplateFile::RESULT_OK;
}

bool ContainsName(const std::string& name, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool ContainsTemplateEntry(const std::string& name, const std::vector<TemplateEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [&name](const TemplateEntry& entry) { return entry.name_ref() == name; });
}
