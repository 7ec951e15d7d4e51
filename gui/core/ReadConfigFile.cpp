#include "ReadConfigFile.h"

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QString>
#include <QTextStream>
#include <fcntl.h>
#include <unistd.h>

#include "ConfigKeys.h"
#include "mordu_service/DiagnosticView.h"
#include "mordu_service/TestView.h"
#include "vantor/RegularFile.h"

namespace {

const std::string kDefaultLogName = "mordu";
const std::string kLogExtension = ".log";
const std::string kErrorLogSuffix = "_errors";

// Character classes of the line rules, as QRegExp has them: "\w" letters, digits, marks and
// "_", "\s" white space.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_'); }

bool IsBlankChar(QChar c) { return c.isSpace(); }

// The line rules are searches anywhere in the line. Each is checked in one pass: every scan
// starts at a token ("[", "]" or "=") and stops at the first character that cannot continue
// it, which is never a token, so no character is looked at from more than a few tokens.
class LineScan {
 public:
  explicit LineScan(const QString& line) : text_(line.constData()), size_(line.size()) {}

  bool IsToken(int i, QChar token) const { return i < size_ && text_[i] == token; }
  bool IsBracket(int i) const {
    return i < size_ && (text_[i] == QLatin1Char('[') || text_[i] == QLatin1Char(']'));
  }
  bool IsWord(int i) const { return i < size_ && IsWordChar(text_[i]); }
  int SkipBlanks(int i) const {
    while (i < size_ && IsBlankChar(text_[i])) ++i;
    return i;
  }
  int SkipWord(int i) const {
    while (i < size_ && IsWordChar(text_[i])) ++i;
    return i;
  }

  // token, blanks, one or more word characters, token again; or the token twice.
  bool Repeated(QChar token) const {
    for (int i = 0; i < size_; ++i) {
      if (text_[i] != token) continue;
      if (IsToken(i + 1, token)) return true;
      const int word = SkipBlanks(i + 1);
      const int end = SkipWord(word);
      if (end > word && IsToken(end, token)) return true;
    }
    return false;
  }
  // "=" and a bracket, or a bracket and "=", with only word characters between.
  bool TwoTokens() const {
    for (int i = 0; i < size_; ++i) {
      if (text_[i] == QLatin1Char('=') && IsBracket(SkipWord(i + 1))) return true;
      if (IsBracket(i) && IsToken(SkipWord(i + 1), QLatin1Char('='))) return true;
    }
    return false;
  }
  // `token` directly before a word character, or a word character directly before it.
  bool Touches(QChar token) const {
    for (int i = 0; i < size_; ++i) {
      if (text_[i] == token && (IsWord(i + 1) || (i > 0 && IsWordChar(text_[i - 1])))) {
        return true;
      }
    }
    return false;
  }
  // `first`, then only the characters `skip` passes over, then `second`.
  bool Pair(QChar first, int (LineScan::*skip)(int) const, QChar second) const {
    for (int i = 0; i < size_; ++i) {
      if (text_[i] == first && IsToken((this->*skip)(i + 1), second)) return true;
    }
    return false;
  }
  // From the start: blanks, "=", blanks, a word character.
  bool StartsWithEqualAndWord() const {
    const int equal = SkipBlanks(0);
    return IsToken(equal, QLatin1Char('=')) && IsWord(SkipBlanks(equal + 1));
  }
  // The whole line: a word, blanks, "=", blanks.
  bool IsKeyWithoutValue() const {
    const int end = SkipWord(0);
    if (end == 0) return false;
    const int equal = SkipBlanks(end);
    return IsToken(equal, QLatin1Char('=')) && SkipBlanks(equal + 1) == size_;
  }

 private:
  const QChar* text_;
  int size_;
};

IniParseResult Error(int code, int line, const std::string& key, const std::string& section) {
  IniParseResult result;
  result.file_found_ = true;
  result.code_ = code;
  result.line_ = line;
  result.key_ = key;
  result.section_ = section;
  return result;
}

IniParseResult Passed() {
  IniParseResult result;
  result.file_found_ = true;
  return result;
}

std::string Upper(const QString& text) { return text.toUpper().toStdString(); }

IniParseResult SyntaxPass(QTextStream& stream, IniDocument& document) {
  std::string section;
  document.AddSection(section);
  int number = 0;
  while (!stream.atEnd()) {
    QString line = stream.readLine();
    ++number;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const int comment = line.indexOf(QLatin1Char(';'));
    if (comment != -1) line.truncate(comment);
    if (LineScan(line).SkipBlanks(0) == line.size()) continue;

    const int code = DiagnoseConfigLine(line);
    if (code != 0) return Error(code, number, std::string(), std::string());

    QString head;
    if (FindConfigSectionHead(line, &head)) {
      const std::string name = Upper(head);
      if (document.HasSection(name)) {
        return Error(CONFIG_REPEATED_SECTION, number, std::string(), name);
      }
      document.AddSection(name);
      section = name;
    }
    QString key_text;
    QString value;
    if (FindConfigKeyValue(line, &key_text, &value)) {
      const std::string key = Upper(key_text);
      if (document.HasKey(section, key)) {
        return Error(CONFIG_REPEATED_KEY, number, key, section);
      }
      document.AddKey(section, key, value.toStdString(), number);
    }
  }
  return Passed();
}

// Creates the folder when missing and opens the file for appending once, which leaves an
// empty file behind when there was none. Only a regular file will do, reached without a
// final link: the service writes there as root, and a FIFO would block the program here.
bool CanAppend(const std::string& folder, const std::string& file) {
  const QString folder_path = QString::fromStdString(folder);
  if (!QDir(folder_path).exists()) QDir(folder_path).mkpath(QStringLiteral("."));
  const int descriptor = vantor::OpenRegularFile(folder + file, O_WRONLY | O_CREAT | O_APPEND);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

bool CanAppendLogs(const std::string& folder, const std::string& name) {
  return CanAppend(folder, name + kLogExtension) &&
         CanAppend(folder, name + kErrorLogSuffix + kLogExtension);
}

// A flag is exactly "0" or "1".
int CheckFlag(const std::string& value, bool* flag) {
  const QString text = QString::fromStdString(value);
  if (QRegExp(QStringLiteral("^[\\d]+$")).indexIn(text) == -1) return CONFIG_VALUE_NOT_NUMBER;
  if (value != "0" && value != "1") return CONFIG_VALUE_OUT_OF_RANGE;
  *flag = value == "1";
  return CONFIG_NO_ERROR;
}

int CheckLogFileName(const std::string& value, ConfigIniGlobals& globals) {
  const QString text = QString::fromStdString(value);
  const int separator = text.lastIndexOf(QRegExp(QStringLiteral("[/|\\\\]")));
  std::string folder;
  std::string name = value;
  if (separator != -1) {
    // A value written for the other platform separates with backslashes: here each run of
    // either separator is one "/", else "C:\logs\run" would make a folder of that name.
    QString slashed = text.left(separator + 1);
    slashed.replace(QRegExp(QStringLiteral("[/\\\\]+")), QStringLiteral("/"));
    folder = slashed.toStdString();
    name = text.mid(separator + 1).toStdString();
  }
  if (name.size() >= kLogExtension.size() &&
      name.compare(name.size() - kLogExtension.size(), kLogExtension.size(), kLogExtension) == 0) {
    name.resize(name.size() - kLogExtension.size());
  }
  // Also after ".log" is gone: a bare ".log" names the default log in that folder rather
  // than a file called "_errors.log" beside one called ".log".
  if (name.empty()) name = kDefaultLogName;
  int code = CONFIG_NO_ERROR;
  if (!CanAppendLogs(folder, name)) {
    folder.clear();
    name.clear();
    code = CONFIG_INVALID_LOG_FILE_NAME;
  }
  globals.set_log_file_name(folder + name);
  return code;
}

IniParseResult GlobalPass(const IniDocument& document, ConfigIniGlobals& globals) {
  const std::string& global = ConfigKeys::GLOBAL_SECTION;
  if (!document.HasSection(global)) return Passed();
  const auto sections = document.sections();
  const auto& keys = sections.at(global);
  for (const auto& entry : keys) {
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    int code = CONFIG_NO_ERROR;
    bool flag = false;
    if (key == ConfigKeys::RUN_TIMES) {
      const QString text = QString::fromStdString(value);
      if (QRegExp(QStringLiteral("^[\\d]+$")).indexIn(text) == -1) {
        code = CONFIG_VALUE_NOT_NUMBER;
      } else {
        bool ok = false;
        const uint count = text.toUInt(&ok, 10);
        if (!ok) {
          code = CONFIG_VALUE_OUT_OF_RANGE;
        } else {
          globals.set_run_times(static_cast<int32_t>(count));
        }
      }
    } else if (key == ConfigKeys::STOP_ON_ERROR) {
      code = CheckFlag(value, &flag);
      if (code == CONFIG_NO_ERROR) globals.set_stop_on_error(flag);
    } else if (key == ConfigKeys::USER_INTERRUPT) {
      code = CheckFlag(value, &flag);
      if (code == CONFIG_NO_ERROR) globals.set_user_interrupt(flag);
    } else if (key == ConfigKeys::DO_NOT_SKIP_TEST) {
      code = CheckFlag(value, &flag);
      if (code == CONFIG_NO_ERROR) globals.set_do_not_skip_test(flag);
    } else if (key == ConfigKeys::ENABLE_SERVICES) {
      code = CheckFlag(value, &flag);
      if (code == CONFIG_NO_ERROR) globals.set_enable_services(flag);
    } else if (key == ConfigKeys::LOG_FILE_NAME) {
      code = CheckLogFileName(value, globals);
    }
    if (code != CONFIG_NO_ERROR) {
      return Error(code, document.LineOf(global, key), key, global);
    }
  }
  // A configured run writes a log beside the program's current folder unless told where.
  if (globals.HasRunTimes() && !document.HasKey(global, ConfigKeys::LOG_FILE_NAME)) {
    if (CanAppendLogs(std::string(), kDefaultLogName)) globals.set_log_file_name(kDefaultLogName);
  }
  return Passed();
}

IniParseResult ModulePass(const std::vector<mordu_service::ModuleInterfaceView*>& modules,
                          const IniDocument& document) {
  IniParseResult result = Passed();
  for (mordu_service::ModuleInterfaceView* module : modules) {
    if (module == nullptr) continue;
    std::vector<mordu_service::DiagnosticView*>* diagnostics = module->diagnostics();
    if (diagnostics == nullptr) continue;
    for (mordu_service::DiagnosticView* diagnostic : *diagnostics) {
      if (diagnostic == nullptr || diagnostic->tests() == nullptr) continue;
      for (mordu_service::TestView* test : *diagnostic->tests()) {
        if (test == nullptr) continue;
        test->CheckConfiguration(document.sections(), &result);
        if (result.code_ != 0) {
          result.file_found_ = true;
          result.line_ = document.LineOf(result.section_, result.key_);
          return result;
        }
      }
    }
  }
  return result;
}

}  // namespace

int DiagnoseConfigLine(const QString& line) {
  const LineScan scan(line);
  const bool has_open = line.contains(QLatin1Char('['));
  const bool has_close = line.contains(QLatin1Char(']'));
  if (!has_open && !has_close && !line.contains(QLatin1Char('='))) return CONFIG_NO_TOKEN;
  if (scan.Repeated(QLatin1Char('['))) return CONFIG_REPEATED_SECTION_BEGIN;
  if (scan.Repeated(QLatin1Char(']'))) return CONFIG_REPEATED_SECTION_END;
  if (scan.Repeated(QLatin1Char('='))) return CONFIG_REPEATED_EQUAL;
  if (scan.TwoTokens()) return CONFIG_TWO_TOKENS_ON_LINE;
  if (!has_close && scan.Touches(QLatin1Char('['))) return CONFIG_MISSING_SECTION_END;
  if (!has_open && scan.Touches(QLatin1Char(']'))) return CONFIG_MISSING_SECTION_BEGIN;
  if (scan.Pair(QLatin1Char(']'), &LineScan::SkipWord, QLatin1Char('['))) {
    return CONFIG_EXCHANGED_SECTION_TOKENS;
  }
  if (scan.Pair(QLatin1Char('['), &LineScan::SkipBlanks, QLatin1Char(']'))) {
    return CONFIG_EMPTY_SECTION_NAME;
  }
  if (scan.StartsWithEqualAndWord()) return CONFIG_EMPTY_KEY_NAME;
  if (scan.IsKeyWithoutValue()) return CONFIG_EMPTY_VALUE;
  return CONFIG_NO_ERROR;
}

bool FindConfigSectionHead(const QString& line, QString* name) {
  const int size = line.size();
  for (int i = 0; i < size; ++i) {
    if (line[i] != QLatin1Char('[')) continue;
    int end = i + 1;
    while (end < size &&
           (IsWordChar(line[end]) || IsBlankChar(line[end]) || line[end] == QLatin1Char('*'))) {
      ++end;
    }
    if (end > i + 1 && end < size && line[end] == QLatin1Char(']')) {
      *name = line.mid(i + 1, end - i - 1);
      return true;
    }
  }
  return false;
}

bool FindConfigKeyValue(const QString& line, QString* key, QString* value) {
  const LineScan scan(line);
  const int size = line.size();
  int i = 0;
  while (i < size) {
    if (!IsWordChar(line[i])) {
      ++i;
      continue;
    }
    // Only a whole word can be the key: the character before a shorter one is a word
    // character, which can neither be a blank nor "=".
    const int end = scan.SkipWord(i);
    const int equal = scan.SkipBlanks(end);
    if (scan.IsToken(equal, QLatin1Char('='))) {
      const int start = scan.SkipBlanks(equal + 1);
      if (start < size) {
        int stop = start;
        while (stop < size && !IsBlankChar(line[stop])) ++stop;
        *key = line.mid(i, end - i);
        *value = line.mid(start, stop - start);
        return true;
      }
    }
    i = end;
  }
  return false;
}

IniParseResult ReadConfigFile(const std::string& path,
                              const std::vector<mordu_service::ModuleInterfaceView*>& modules,
                              IniDocument& document, ConfigIniGlobals& globals) {
  globals.Clear();
  // Only a regular file is read (a link to one included): a FIFO would hold the window, and
  // anything else reads as no file at all.
  const int descriptor = vantor::OpenRegularFileFollowingLink(path, O_RDONLY);
  if (descriptor < 0) return IniParseResult();
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
    close(descriptor);
    return IniParseResult();
  }
  QTextStream stream(&file);
  stream.setCodec("UTF-8");
  IniParseResult result = SyntaxPass(stream, document);
  if (result.IsError()) return result;
  result = GlobalPass(document, globals);
  if (result.IsError()) return result;
  return ModulePass(modules, document);
}
