#include "CustomTemplateFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

#include "vantor/RegularFile.h"

namespace {

// Whole-string matches; white space as Unicode knows it, like the names a reader splits on.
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

const QRegularExpression& LinePattern() {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("((\\+)|(\\-))(\\S)+")),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& StructurePattern() {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("((\\+)(\\-)+)+")));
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
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that a short write (a full disk) shows in the count written here
  // rather than getting lost in the flush at commit.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return CustomTemplateFile::RESULT_WRITE_FAILED;
  }
  const QByteArray bytes = QByteArray::fromStdString(text);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return CustomTemplateFile::RESULT_WRITE_FAILED;
  }
  return file.commit() ? CustomTemplateFile::RESULT_OK : CustomTemplateFile::RESULT_WRITE_FAILED;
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

bool IsValidTemplateLine(QString line) { return LinePattern().match(line).hasMatch(); }

bool IsValidTemplateStructure(QString first_characters) {
  return StructurePattern().match(first_characters).hasMatch();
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
  int i = 0;
  while (i < lines.size()) {
    if (!lines[i].startsWith(QLatin1Char('+'))) {
      ++i;  // not reached on a checked device; skipping keeps the walk finite
      continue;
    }
    const std::string module = lines[i].mid(1).toUtf8().toStdString();
    std::vector<std::string> tests;
    for (++i; i < lines.size() && lines[i].startsWith(QLatin1Char('-')); ++i) {
      const std::string test = lines[i].mid(1).toUtf8().toStdString();
      if (!ContainsName(test, tests)) tests.push_back(test);
    }
    // A later block of a module already listed is dropped whole.
    if (!ContainsTemplateEntry(module, list)) list.emplace_back(module, tests);
  }
  return CustomTemplateFile::RESULT_OK;
}

int ReadTemplateFile(std::string path, std::vector<TemplateEntry>& list) {
  const QString file_path = NormalisedPath(path);
  if (!IsValidTemplateFileName(file_path)) return CustomTemplateFile::RESULT_INVALID_NAME;
  // Only a regular file is read, so a FIFO or a device never makes the window wait.
  const int descriptor = vantor::OpenRegularFile(file_path.toStdString(), O_RDONLY);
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

bool ContainsName(std::string name, std::vector<std::string> names) {
  for (const std::string& each : names) {
    if (each == name) return true;
  }
  return false;
}

bool ContainsTemplateEntry(std::string name, std::vector<TemplateEntry> entries) {
  for (const TemplateEntry& entry : entries) {
    if (entry.name() == name) return true;
  }
  return false;
}
