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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "core/RegularFileToRead.h"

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

// The lines of the device from its start, each without its LF and one CR before it.
bool ReadLines(QIODevice* device, QStringList& lines) {
  if (device == nullptr || !device->isOpen() || !device->reset()) return false;
  while (!device->atEnd()) {
    QByteArray line = device->readLine();
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    lines << QString::fromUtf8(line);
  }
  return true;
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
  QStringList lines;
  if (!ReadLines(device, lines)) return CustomTemplateFile::RESULT_READ_FAILED;
  QString first_characters;
  for (const QString& line : lines) {
    first_characters += line.left(1);
    if (!IsValidTemplateLine(line)) {
      device->close();
      return CustomTemplateFile::RESULT_INVALID_FORMAT;
    }
  }
  if (!IsValidTemplateStructure(first_characters)) {
    device->close();
    return CustomTemplateFile::RESULT_INVALID_FORMAT;
  }
  return CustomTemplateFile::RESULT_OK;
}

int ParseTemplate(QIODevice* device, std::vector<TemplateEntry>& list) {
  QStringList lines;
  if (!ReadLines(device, lines)) return CustomTemplateFile::RESULT_READ_FAILED;
  // The names met so far, so that a file of many blocks or tests reads in linear time.
  std::unordered_set<std::string> modules;
  for (const TemplateEntry& entry : list) modules.insert(entry.name());
  int i = 0;
  while (i < lines.size()) {
    if (!lines[i].startsWith(QLatin1Char('+'))) {
      ++i;  // not reached on a checked device; skipping keeps the walk finite
      continue;
    }
    const std::string module = lines[i].mid(1).toUtf8().toStdString();
    std::vector<std::string> tests;
    std::unordered_set<std::string> seen;
    for (++i; i < lines.size() && lines[i].startsWith(QLatin1Char('-')); ++i) {
      std::string test = lines[i].mid(1).toUtf8().toStdString();
      if (seen.insert(test).second) tests.push_back(std::move(test));
    }
    // A later block of a module already listed is dropped whole.
    if (modules.insert(module).second) list.emplace_back(module, std::move(tests));
  }
  return CustomTemplateFile::RESULT_OK;
}

int ReadTemplateFile(std::string path, std::vector<TemplateEntry>& list) {
  const QString file_path = NormalisedPath(path);
  if (!IsValidTemplateFileName(file_path)) return CustomTemplateFile::RESULT_INVALID_NAME;
  // Only a regular file is read, or one a link leads to (the user chose it), so a FIFO or a
  // device never makes the window wait.
  const int descriptor = OpenRegularFileToRead(file_path.toStdString());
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
  if (parsed == CustomTemplateFile::RESULT_OK) list = read;
  return parsed;
}

bool ContainsName(const std::string& name, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool ContainsTemplateEntry(const std::string& name, const std::vector<TemplateEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [&name](const TemplateEntry& entry) { return entry.name_ref() == name; });
}
