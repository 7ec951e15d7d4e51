#include "CustomTemplateFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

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

// Calls `each(bytes, size)` for every line of the device from its start, without its LF
// and one CR before it, until `each` answers false; false when the device is not open or
// cannot be rewound.
template <typename Each>
bool ForEachLine(QIODevice* device, Each each) {
  if (device == nullptr || !device->isOpen() || !device->reset()) return false;
  const QByteArray data = device->readAll();
  const char* line = data.constData();
  const char* const end = line + data.size();
  while (line < end) {
    const char* feed = static_cast<const char*>(memchr(line, '\n', end - line));
    const char* stop = feed != nullptr ? feed : end;
    if (stop > line && stop[-1] == '\r') --stop;
    if (!each(line, static_cast<int>(stop - line))) break;
    line = feed != nullptr ? feed + 1 : end;
  }
  return true;
}

bool IsAscii(const char* bytes, int size) {
  for (int i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

// A line as the reader sees it: its first character (0 for an empty line), the name after
// it and whether it keeps the line rule. An ASCII line is taken byte for byte, which is what
// the way through UTF-16 gives it; any other line goes that way.
struct TemplateLine {
  QChar sign;
  std::string name;
  bool valid = false;
};

TemplateLine ReadLine(const char* bytes, int size, bool with_name) {
  TemplateLine line;
  if (IsAscii(bytes, size)) {
    if (size > 0) line.sign = QLatin1Char(bytes[0]);
    line.valid = size >= 2 && (bytes[0] == '+' || bytes[0] == '-') &&
                 std::none_of(bytes + 1, bytes + size,
                              [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    if (with_name && size > 0) line.name.assign(bytes + 1, size - 1);
    return line;
  }
  const QString text = QString::fromUtf8(bytes, size);
  if (!text.isEmpty()) line.sign = text[0];
  line.valid = IsValidTemplateLine(text);
  if (with_name && !text.isEmpty()) line.name = text.mid(1).toUtf8().toStdString();
  return line;
}

// Every byte, or false (a full disk, a file size limit).
bool WriteAll(int descriptor, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(descriptor, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

// A name the reader gives back byte for byte on a line of its own.
bool IsWritableName(char sign, const std::string& name) {
  const QByteArray bytes = QByteArray::fromStdString(name);
  const QString text = QString::fromUtf8(bytes);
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
  // The file is written beside the target and renamed over the name itself, so that an
  // earlier file stays whole until the new one is complete, and a link at the name is
  // replaced, never written through: a planted link would otherwise let a template replace
  // (or, dangling, create) the file it leads to.
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return CustomTemplateFile::RESULT_WRITE_FAILED;
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
    temporary = "." + name + "." +
                QString::number(QRandomGenerator::global()->generate64(), 36).toStdString();
    descriptor = openat(directory, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    close(directory);
    return CustomTemplateFile::RESULT_WRITE_FAILED;
  }
  bool written = WriteAll(descriptor, text);
  // An earlier regular file keeps its permissions; a link's target is never looked at.
  struct stat earlier;
  if (written && fstatat(directory, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(earlier.st_mode)) {
    written = fchmod(descriptor, earlier.st_mode & 07777) == 0;
  }
  written = written && fsync(descriptor) == 0;
  written = close(descriptor) == 0 && written;
  written = written && renameat(directory, temporary.c_str(), directory, name.c_str()) == 0;
  if (!written) unlinkat(directory, temporary.c_str(), 0);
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

int CheckTemplateLines(QIODevice* device) {
  QString first_characters;
  bool valid = true;
  const bool read = ForEachLine(device, [&](const char* bytes, int size) {
    const TemplateLine line = ReadLine(bytes, size, false);
    if (!line.sign.isNull()) first_characters += line.sign;
    valid = line.valid;
    return valid;
  });
  if (!read) return CustomTemplateFile::RESULT_READ_FAILED;
  if (!valid || !IsValidTemplateStructure(first_characters)) {
    device->close();
    return CustomTemplateFile::RESULT_INVALID_FORMAT;
  }
  return CustomTemplateFile::RESULT_OK;
}

int ParseTemplate(QIODevice* device, std::vector<TemplateEntry>& list) {
  // The names met so far, so that a file of many blocks or tests reads in linear time.
  std::unordered_set<std::string> modules;
  for (const TemplateEntry& entry : list) modules.insert(entry.name_ref());
  bool in_block = false;
  std::string module;
  std::vector<std::string> tests;
  std::unordered_set<std::string> seen;
  const auto end_block = [&] {
    // A later block of a module already listed is dropped whole.
    if (in_block && modules.insert(module).second) list.emplace_back(module, std::move(tests));
    in_block = false;
    tests.clear();
    seen.clear();
  };
  const bool read = ForEachLine(device, [&](const char* bytes, int size) {
    TemplateLine line = ReadLine(bytes, size, true);
    if (line.sign == QLatin1Char('+')) {
      end_block();
      module = std::move(line.name);
      in_block = true;
    } else if (line.sign == QLatin1Char('-') && in_block) {
      if (seen.insert(line.name).second) tests.push_back(std::move(line.name));
    } else {
      end_block();  // not reached on a checked device
    }
    return true;
  });
  if (!read) return CustomTemplateFile::RESULT_READ_FAILED;
  end_block();
  return CustomTemplateFile::RESULT_OK;
}

int ReadTemplateFile(std::string path, std::vector<TemplateEntry>& list) {
  const QString file_path = NormalisedPath(path);
  if (!IsValidTemplateFileName(file_path)) return CustomTemplateFile::RESULT_INVALID_NAME;
  // Only a regular file is read, or one a link leads to (the user chose it), so a FIFO or a
  // device never makes the window wait.
  const int descriptor = vantor::OpenRegularFileFollowingLink(file_path.toStdString(), O_RDONLY);
  if (descriptor < 0) return CustomTemplateFile::RESULT_READ_FAILED;
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return CustomTemplateFile::RESULT_READ_FAILED;
  }
  // Read once: the check and the parse work on the same bytes, whatever happens to the
  // file meanwhile.
  // In pieces, so that a small file costs a small buffer and a growing one stops at the limit.
  QByteArray data;
  while (data.size() <= CustomTemplateFile::MAX_TEMPLATE_FILE_SIZE) {
    const QByteArray piece = file.read(64 * 1024);
    if (piece.isEmpty()) break;
    data += piece;
  }
  const bool failed = file.error() != QFileDevice::NoError;
  file.close();
  if (failed) return CustomTemplateFile::RESULT_READ_FAILED;
  if (data.size() > CustomTemplateFile::MAX_TEMPLATE_FILE_SIZE) {
    return CustomTemplateFile::RESULT_INVALID_FORMAT;
  }
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  const int checked = CheckTemplateLines(&buffer);
  if (checked != CustomTemplateFile::RESULT_OK) return checked;
  std::vector<TemplateEntry> read = list;
  const int parsed = ParseTemplate(&buffer, read);
  if (parsed == CustomTemplateFile::RESULT_OK) list.swap(read);
  return parsed;
}

bool ContainsName(const std::string& name, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool ContainsTemplateEntry(const std::string& name, const std::vector<TemplateEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [&name](const TemplateEntry& entry) { return entry.name_ref() == name; });
}
