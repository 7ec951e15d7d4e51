#include "HtmlGenerator.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <climits>
#include <ctime>
#include <vector>

#include "EntryStatusTable.h"
#include "HtmlEscape.h"
#include "HtmlPropertyCells.h"
#include "ShownPage.h"
#include "TestsFrames.h"
#include "core/KavriDpi.h"
#include "core/KavriFonts.h"
#include "core/KavriTranslator.h"
#include "core/LogVocabulary.h"
#include "core/ShownBreak.h"
#include "core/TranslationKeys.h"
#include "logs/reading/AsideProgress.h"

namespace {

// The items (messages and test rows) of the whole page being built on this thread, and how
// many are written: an export that builds it is told every ASIDE_ITEMS_PER_TELL items, up to
// kBuiltShare of its work on the page (the writing is the rest), and once it is to stop the
// lists are cut short, the page being thrown away.
struct BuildCount {
  qint64 items = 0;
  qint64 all = 0;
  bool stopped = false;
};
thread_local BuildCount* t_build = nullptr;
constexpr qint64 kBuiltShare = 90;  // percent

// One more item written; false when the page is to be cut short.
bool Counted() {
  BuildCount* count = t_build;
  if (count == nullptr) return true;
  if (++count->items % ASIDE_ITEMS_PER_TELL == 0 && !count->stopped) {
    // After the reading of the entry's record, when there was one.
    count->stopped = !AsideStepProgress(
        ASIDE_READ_SHARE * count->all + count->items * (kBuiltShare - ASIDE_READ_SHARE),
        count->all * 100);
  }
  return !count->stopped;
}

qint64 ItemsOf(const LogModule& module) {
  qint64 items = 0;
  for (const auto& device : module.devices_) {
    items += static_cast<qint64>(device.second.messages_.size());
    for (const LogTest& test : device.second.tests_) {
      items += 1 + static_cast<qint64>(test.messages_.size());
    }
  }
  return items;
}

// What one reading of a group looks up again and again: the translation of each word in each
// context and the text of each time. Each translation asks every installed translator, and each
// time text made through QDateTime asks the system for its time zone again.
struct Lookups {
  Lookups() : same_locale(QLocale().name() == QLocale::system().name()), system(QLocale::system()) {
    tzset();  // once, as every conversion to local time through QDateTime does
  }
  // A hostile log of millions of distinct words is looked up afresh rather than held.
  static constexpr int kMostKept = 200000;
  template <typename Key>
  static void Keep(QHash<Key, QString>& table, const Key& key, const QString& value) {
    if (table.size() >= kMostKept) table.clear();
    table.insert(key, value);
  }

  QHash<QString, QHash<QString, QString>> tokens;     // context -> key -> translation
  QHash<QString, QHash<QString, QString>> sentences;  // context -> text -> translation
  QHash<qint64, QString> times;
  QHash<qint64, QString> dates;  // Julian day -> the date text
  const bool same_locale;
  const QLocale locale;
  const QLocale system;
};

thread_local Lookups* lookups = nullptr;

// Remembers lookups on this thread while it lives (the outermost one, when they nest).
class Remembering {
 public:
  Remembering() : saved_(lookups) {
    if (lookups == nullptr) lookups = &own_;
  }
  ~Remembering() { lookups = saved_; }
  Remembering(const Remembering&) = delete;
  Remembering& operator=(const Remembering&) = delete;

 private:
  Lookups own_;
  Lookups* saved_;
};

// QDateTime converts the times from 1970 up to the end of 2037 with the C library's local
// time; the others it converts itself.
constexpr qint64 kLastLocalTime = 2145916799;

QString TimeText(const QDateTime& date_time, const QLocale& locale, bool same_locale) {
  if (same_locale) {
    return QLocale::system().toString(date_time.date(), QLocale::ShortFormat) +
           QStringLiteral(" ") + date_time.toString(QStringLiteral("hh:mm:ss"));
  }
  return locale.toString(date_time, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// The text of `time` as TimeText gives it, from the time zone read once.
QString RememberedTimeText(qint64 time, Lookups& l) {
  const auto known = l.times.constFind(time);
  if (known != l.times.constEnd()) return *known;
  QString text;
  const time_t seconds = static_cast<time_t>(time);
  tm local{};
  if (time >= 0 && time <= kLastLocalTime && localtime_r(&seconds, &local) != nullptr) {
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const QTime clock(local.tm_hour, local.tm_min, local.tm_sec);
    auto date_text = l.dates.constFind(date.toJulianDay());
    if (date_text == l.dates.constEnd()) {
      date_text = l.dates.insert(
          date.toJulianDay(), l.same_locale ? l.system.toString(date, QLocale::ShortFormat)
                                            : l.locale.toString(date, QStringLiteral("M/d/yyyy")));
    }
    text = *date_text + QStringLiteral(" ") +
           (l.same_locale ? clock.toString(QStringLiteral("hh:mm:ss"))
                          : l.locale.toString(clock, QStringLiteral("h:mm:ss AP")));
  } else {
    QDateTime date_time;
    date_time.setSecsSinceEpoch(time);
    text = TimeText(date_time, l.locale, l.same_locale);
  }
  Lookups::Keep(l.times, time, text);
  return text;
}

// A property's name as its cell holds it: bold, with a colon unless it has one.
void AppendPropertyName(QString& html, const QString& name) {
  html += QStringLiteral("<b>");
  html += name;
  if (!name.isEmpty() && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0xFF1A))) {
    html += QLatin1Char(':');
  }
  html += QStringLiteral("</b>");
}

bool IsIdentityKey(const std::string& key) {
  for (const char* identity : SHOWN_IDENTITY_KEYS) {
    if (key == identity) return true;
  }
  return false;
}

}  // namespace

// Where an entry's page goes: whole into a string, or into the page as a log screen shows it,
// which is asked before each row, table or paragraph that may be left out.
class HtmlGenerator::EntryPageWriter {
 public:
  explicit EntryPageWriter(QString* html) : html_(html) {}
  explicit EntryPageWriter(ShownPage* shown) : html_(&shown->pending()), shown_(shown) {}
  QString& html() { return *html_; }
  bool Opens(ShownPage::Item item, bool holds_picture, int count, bool identity = false) {
    return shown_ == nullptr || shown_->Opens(item, holds_picture, count, identity);
  }
  // Items of a group read short that it does not hold: the page would not show them.
  void LeftOut(ShownPage::Item item, int count) {
    if (shown_ != nullptr) shown_->LeftOut(item, count);
  }
  // Whether item `i` of a list of `length` items, of which the group holds `held`, is shown.
  bool OpensItem(ShownPage::Item item, size_t i, size_t held, size_t length) {
    const int from_here = static_cast<int>(std::min<size_t>(length - i, INT_MAX));
    if (i < held) return Opens(item, false, from_here);
    LeftOut(item, from_here);
    return false;
  }

 private:
  QString* html_;
  ShownPage* shown_ = nullptr;
};

// Pages are also read by browsers without the program's font substitution.
HtmlGenerator::HtmlGenerator()
    : font_family_(KavriFonts::CssFamilyList(QGuiApplication::font().family())) {}

HtmlGenerator::HtmlGenerator(const HtmlGenerator& other)
    : translation_context_(other.translation_context_), font_family_(other.font_family_) {}

HtmlGenerator& HtmlGenerator::operator=(const HtmlGenerator& other) {
  translation_context_ = other.translation_context_;
  font_family_ = other.font_family_;
  return *this;
}

HtmlGenerator::~HtmlGenerator() = default;

QString HtmlGenerator::GetTranslatedToken(const QString& key) {
  QHash<QString, QString>* known = nullptr;
  if (lookups != nullptr) {
    known = &lookups->tokens[translation_context_];
    const auto found = known->constFind(key);
    if (found != known->constEnd()) return *found;
  }
  const std::string k = key.toStdString();
  QString translated = KavriTranslate(translation_context_.toStdString(), k);
  if (translated == key) translated = KavriTranslate(k);
  if (known != nullptr) lookups->Keep(*known, key, translated);
  return translated;
}

QString HtmlGenerator::GetTranslatedToken(const std::string& key) {
  return GetTranslatedToken(QString::fromStdString(key));
}

QString HtmlGenerator::RemovePontuaction(std::string text) {
  static const QChar kMarks[] = {QLatin1Char('.'), QLatin1Char(':'), QLatin1Char(','),
                                 QLatin1Char('?'), QLatin1Char(';')};
  const QString sentence = QString::fromStdString(text);
  QHash<QString, QString>* known = nullptr;
  if (lookups != nullptr) {
    known = &lookups->sentences[translation_context_];
    const auto found = known->constFind(sentence);
    if (found != known->constEnd()) return *found;
  }
  QString result;
  const QStringList words = sentence.split(QLatin1Char(' '), Qt::KeepEmptyParts);
  for (const QString& word : words) {
    const QString t = GetTranslatedToken(word);
    if (t != word) {
      result += t;
    } else {
      QString stripped = word;
      stripped.remove(QLatin1Char('|'));
      QChar removed;
      bool has_mark = false;
      for (const QChar mark : kMarks) {
        if (stripped.contains(mark)) {
          stripped.remove(mark);
          removed = mark;
          has_mark = true;
          break;
        }
      }
      const QString t2 = GetTranslatedToken(stripped);
      if (t2 != stripped) {
        result += t2;
        if (has_mark) result += removed;
      } else {
        result += t;
      }
    }
    result += QLatin1Char(' ');
  }
  if (known != nullptr) lookups->Keep(*known, sentence, result);
  return result;
}

QString HtmlGenerator::LocaleSafeTimeToString(qint64 time) {
  if (lookups != nullptr) return RememberedTimeText(time, *lookups);
  QDateTime date_time;
  // All 64 bits: runs after January 2038 and logged times before 1970 keep their date.
  date_time.setSecsSinceEpoch(time);
  const QLocale locale;
  return TimeText(date_time, locale, locale.name() == QLocale::system().name());
}

void HtmlGenerator::InsertProperty(QString& html, QString name, QString value, QString background,
                                   QString name_cell_attributes, QString value_cell_attributes) {
  Q_UNUSED(background);  // rows keep the table's own background
  html += QStringLiteral("<tr>");
  html += QStringLiteral("<td style='white-space:pre-wrap;' ") + name_cell_attributes +
          QStringLiteral(">");
  AppendPropertyName(html, name);
  html += QStringLiteral("</td>");
  html += QStringLiteral("<td style='padding-left: 35px; white-space:pre-wrap;' ") +
          value_cell_attributes + QStringLiteral(">");
  html += value;
  html += QStringLiteral("</td>");
  html += QStringLiteral("</tr>");
}

void HtmlGenerator::InsertDeviceHeader(QString& html, QString name) {
  html += QStringLiteral("<table cellspacing='0' cellpadding='2'>");
  // A plain row: the picture once named for its background exists nowhere, and an
  // exported page must not name a file it does not bring.
  html += QStringLiteral("<tr>");
  html += QStringLiteral("<td width='100%' height='0%'><b>");
  html += name;
  html += QStringLiteral("</b></td></tr></table><br>");
}

QString HtmlGenerator::ShownHtml(const QString& html) {
  return ShownPage::Of(html, ShownIdentityMarks());
}

QStringList HtmlGenerator::ShownIdentityMarks() {
  QStringList marks;
  for (const char* key : SHOWN_IDENTITY_KEYS) {
    QString cell;
    AppendPropertyName(cell, HtmlEscaped(KavriTranslate(std::string(key))));
    marks.append(cell);
  }
  return marks;
}

void HtmlGenerator::ShowPage(QTextEdit* view, const QString& html) {
  ShowShownPage(view, ShownHtml(html));
}

void HtmlGenerator::ShowShownPage(QTextEdit* view, const QString& shown_html) {
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  SetHtmlLaidOutOnce(view, KavriDpi::ScaleHtmlFontSizes(WithoutTestsFrames(shown_html)));
  view->document()->setProperty(SHOWN_PAGE_PROPERTY, true);
}

QString HtmlGenerator::GenerateDeviceHeader(QString name) {
  QString html;
  InsertDeviceHeader(html, name);
  return html;
}

void HtmlGenerator::InsertDeviceHeader(QString& html, QString name, QString code, int flags,
                                       bool broken, bool show_code) {
  html += QStringLiteral("<table cellspacing='0' cellpadding='3' style='margin: 5px 0px 0px;'>");
  html += QStringLiteral("<tr>");
  if (!show_code) {
    html += QStringLiteral("<td  style='vertical-align: bottom; horizontal-align: right;'>");
    html += QStringLiteral("</td>");
  }
  html += QStringLiteral("<td width='100%' style='vertical-align: bottom;'>");
  html += QStringLiteral("<img src='");
  if (const EntryStatusRow* row = EntryStatusOfResults(flags, broken)) html += row->small_icon;
  html += QStringLiteral("'>");
  html += QStringLiteral("<b style='vertical-align: bottom;font-size:14px'> ") + name +
          QStringLiteral("</b>");
  html += QStringLiteral("</td>");
  if (show_code) {
    const QString background =
        code.isEmpty() ? QStringLiteral("#CE4E34") : QStringLiteral("#F2F2F2");
    html += QStringLiteral(
                "<td width='0%' style=' border: 1px solid #999; white-space: nowrap; background:") +
            background + QStringLiteral(";'>");
    html += QStringLiteral("<pre style='font-family:") + font_family_ +
            QStringLiteral(";font-size:14px;'>");
    html += QStringLiteral("<span style='font-weight: bold;'>") +
            KavriTranslate(TranslationKeys::RESULT_CODE) + QStringLiteral("</span>");
    html += QLatin1Char(':');
    html += code.isEmpty() ? KavriTranslate(LogVocabulary::INVALID) : code;
    html += QStringLiteral("</pre>");
    html += QStringLiteral("</td>");
  }
  html += QStringLiteral("</tr>");
  html += QStringLiteral("</table>");
  html += QStringLiteral("<hr>");
}

QString HtmlGenerator::CreateLogEntryHeader(HtmlLogEntry& entry, int flags, bool return_only,
                                            QString title, QString subtitle) {
  QString image;
  QString title_text;
  QString subtitle_text;
  if (const EntryStatusRow* row = EntryStatusOfResults(flags, entry.broken_)) {
    entry.status_ = row->status;
    title_text = KavriTranslate(row->title_key);
    subtitle_text = KavriTranslate(row->subtitle_key);
    image = row->big_icon;
  }
  if (!title.isEmpty()) title_text = title;
  if (!subtitle.isEmpty()) subtitle_text = subtitle;

  QString header;
  header += QStringLiteral("<table cellspacing='0' cellpadding='5'>");
  header += QStringLiteral("<tr>");
  header += QStringLiteral("<td width='0%' height='0%'><b>");
  header += QStringLiteral("<img src='") + image + QStringLiteral("' height='50' width='50'>");
  header += QStringLiteral("</b></td>");
  header += QStringLiteral("<td width='100%' valign='bottom' style='font-size:14px'>");
  header += QStringLiteral("<span style='font-size:18px;font-weight:bold'>");
  header += title_text;
  header += QStringLiteral("</span>");
  header += QStringLiteral("<br>");
  header += subtitle_text;
  header += QStringLiteral("</td>");
  header += QStringLiteral("</tr></table>");
  if (return_only) return header;
  entry.html_.prepend(header);
  return QString();
}

void HtmlGenerator::InsertTestResult(QString& html, QString name, QString result_word,
                                     QString start_text, QString end_text, QString duration,
                                     QString background, const std::vector<LogMessage>& messages) {
  Q_UNUSED(end_text);  // the row shows the start time only
  BeginTestRow(html, name, start_text, background);
  for (const LogMessage& message : messages) InsertTestMessage(html, message);
  EndTestRow(html, result_word, duration);
}

void HtmlGenerator::BeginTestRow(QString& html, const QString& name, const QString& start_text,
                                 const QString& background) {
  html += QStringLiteral("<tr bgcolor='") + background + QStringLiteral("'>");
  html += QStringLiteral("<td width='100%'>");
  html += start_text + QStringLiteral(" - ") + HtmlEscaped(GetTranslatedToken(name));
}

void HtmlGenerator::InsertTestMessage(QString& html, const LogMessage& message) {
  QString line = QStringLiteral("<i><b>") + HtmlEscaped(GetTranslatedToken(message.kind_)) +
                 QStringLiteral("</b>") + QStringLiteral(" ") +
                 HtmlEscaped(RemovePontuaction(message.text_));
  for (const std::string& parameter : message.parameters_) {
    line += QStringLiteral(" ") + HtmlEscaped(RemovePontuaction(parameter));
  }
  line += QStringLiteral("</i>");
  html += QStringLiteral("<p style='margin:5px 0px;padding: 0px;'>") +
          LocaleSafeTimeToString(message.time_) + QStringLiteral(" - ") + line +
          QStringLiteral("</p>");
}

void HtmlGenerator::EndTestRow(QString& html, const QString& result_word, const QString& duration) {
  html += QStringLiteral("</td>");
  html += QStringLiteral("<td width='0%' valign='top'>");
  html += QStringLiteral("<img src='") + EntryStatusOfWord(result_word.toStdString()).small_icon +
          QStringLiteral("'>");
  html += QStringLiteral("</td>");
  html += QStringLiteral("<td width='100%' style='white-space:nowrap;' valign='top'>");
  // Result words are the program's own texts, whatever module the row belongs to.
  const QString saved = translation_context_;
  translation_context_ = QString::fromStdString(TranslationKeys::TRANSLATIONS_CONTEXT);
  const QString word = HtmlEscaped(GetTranslatedToken(result_word));
  translation_context_ = saved;
  html += QStringLiteral("<pre style='font-family: ") + font_family_ + QStringLiteral(";'>") +
          word + QStringLiteral(" (") + duration + QStringLiteral("s)</pre>");
  html += QStringLiteral("</td>");
  html += QStringLiteral("</tr>");
}

void HtmlGenerator::InsertModuleHeader(QString& html, QString name) {
  html += QStringLiteral(
      "<table cellspacing='10' cellpadding='3' style='margin: 5px 0px 0px; border: 1px solid  "
      "#D8D8D8;' width='100%'>");
  html += QStringLiteral("<caption style='background-color: #D8D8D8; padding: 5px; font-family: ") +
          font_family_ +
          QStringLiteral("; font-size:18px; text-align:left;' width= '100%' height='20px'>");
  html += QStringLiteral("<b>");
  html += name;
  html += QStringLiteral("</b>");
  html += QStringLiteral("</caption><tr><td>");
}

void HtmlGenerator::BeginTable(QString& html) {
  html += QStringLiteral("<table  width='100%' cellspacing='0' cellpadding='2'>");
}

void HtmlGenerator::EndTable(QString& html) { html += QStringLiteral("</table>"); }

void HtmlGenerator::BreakLines(QString& html, int count) {
  for (int i = 0; i < count; ++i) html += QStringLiteral("<br>");
}

void HtmlGenerator::BeginIdent(QString& html, QString width, int count) {
  for (int i = 0; i < count; ++i) {
    html +=
        QStringLiteral("<blockquote style='margin: 0px 0px 0px ") + width + QStringLiteral("px'>");
  }
}

void HtmlGenerator::EndIdent(QString& html, int count) {
  for (int i = 0; i < count; ++i) html += QStringLiteral("</blockquote>");
}

void HtmlGenerator::BeginTestsTable(QString& html) {
  html += kTestsFrameOpen;
  html += kTestsFrameRowOpen + kTestsTableOpen;
}

void HtmlGenerator::EndTestsTable(QString& html) {
  html += kTableClose + kTestsFrameRowClose;
  html += kTableClose;
}

void HtmlGenerator::EndModuleTable(QString& html) {
  html += QStringLiteral("</table></td></tr>");
  html += QStringLiteral("<br>");
}

void HtmlGenerator::UpdateHtmlToFixResultCode(QString& html) {
  html.replace(PRE_OPEN_TAG, SPAN_OPEN_TAG);
  html.replace(PRE_CLOSE_TAG, SPAN_CLOSE_TAG);
}

bool HtmlGenerator::ReadLogGroup(QVector<HtmlLogEntry>& entries, const LogGroup* group, qint64 time,
                                 QString module_filter) {
  return ReadLogGroupEntries(entries, group, time, module_filter, WHOLE_HTML);
}

bool HtmlGenerator::ReadLogGroupHeads(QVector<HtmlLogEntry>& entries, const LogGroup* group) {
  return ReadLogGroupEntries(entries, group, 0, QStringLiteral("ALL"), NO_HTML);
}

bool HtmlGenerator::ReadShownLogGroup(QVector<HtmlLogEntry>& entries, const LogGroup* group,
                                      const ShownLengths* lengths) {
  return ReadLogGroupEntries(entries, group, 0, QStringLiteral("ALL"), SHOWN_HTML, lengths);
}

bool HtmlGenerator::ReadLogGroupEntries(QVector<HtmlLogEntry>& entries, const LogGroup* group,
                                        qint64 time, QString module_filter, EntryHtml html,
                                        const ShownLengths* lengths) {
  if (group == nullptr) return false;
  const Remembering remembering;
  const QString saved_context = translation_context_;
  const QString filter = module_filter.toUpper();
  BuildCount count;
  BuildCount* const outer = t_build;
  if (html == WHOLE_HTML) {
    for (const auto& module_pair : group->modules_) count.all += ItemsOf(module_pair.second);
    t_build = &count;
  }
  for (const auto& module_pair : group->modules_) {
    const LogModule& module = module_pair.second;
    HtmlLogEntry entry;
    entry.title_ = QStringLiteral("");
    entry.date_ = QStringLiteral("");
    entry.id_ = QStringLiteral("");
    entry.html_ = QStringLiteral("");
    entry.broken_ = module.broken_;
    // All 64 bits: exported pages are named after it, and a run after January 2038 would
    // otherwise get a negative name.
    entry.id_ = QString::number(group->number_);
    translation_context_ = QString::fromStdString(module.name_);
    entry.title_ = GetTranslatedToken(module.name_);

    const bool selected =
        (filter == QString::fromStdString(module.name_).toUpper() && time == group->number_) ||
        filter == QStringLiteral("ALL");
    if (selected) entry.date_ = LocaleSafeTimeToString(group->number_);
    if (html == NO_HTML) {
      if (const EntryStatusRow* row = EntryStatusOfResults(module.status_, entry.broken_)) {
        entry.status_ = row->status;  // as the header would set it
      }
      entries.append(entry);
      continue;
    }
    // The header stands before the device sections, as if put in front of them afterwards.
    const QString header = CreateLogEntryHeader(entry, module.status_, true, QString(), QString());
    ShownPage shown(ShownIdentityMarks());
    EntryPageWriter page =
        html == SHOWN_HTML ? EntryPageWriter(&shown) : EntryPageWriter(&entry.html_);
    if (page.Opens(ShownPage::TABLE, true, 1)) page.html() += header;
    if (selected) {
      ShownLengths own;
      const ShownLengths* known = lengths;
      if (known == nullptr || known->devices.size() != module.devices_.size()) {
        for (const auto& device : module.devices_) own.devices.push_back(LengthsOf(device.second));
        known = &own;
      }
      // The rows from each device to the end, which one mark counts once nothing more shows.
      const size_t n = module.devices_.size();
      std::vector<size_t> rows_from(n + 1, known->rows_left_out);
      for (size_t d = n; d-- > 0;)
        rows_from[d] = rows_from[d + 1] + known->devices[d].VisibleRows();
      bool more = true;
      for (size_t d = 0; d < n && more; ++d) {
        more = WriteDevice(page, module.devices_[d].second, known->devices[d], rows_from[d]);
      }
      // Devices the group was read without are left out; this says so, and counts them.
      if (more && known->rows_left_out > 0) {
        page.LeftOut(ShownPage::TABLE,
                     static_cast<int>(std::min<size_t>(known->rows_left_out, INT_MAX)));
      }
    }
    if (html == SHOWN_HTML) entry.html_ = shown.Finish();
    entries.append(entry);
  }
  t_build = outer;
  translation_context_ = saved_context;
  return true;
}

bool HtmlGenerator::WriteDevice(EntryPageWriter& page, const LogDevice& device,
                                const ShownDeviceLengths& lengths, size_t rows_from_here) {
  using Item = ShownPage::Item;
  // Each list is walked as far as the page shows it: asked for each item with the count from
  // there to the end of the list, which is how long `lengths` says it is. A group read short
  // holds every item a page can show: the items it does not hold are left out.
  auto counted = [](size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); };
  if (!page.Opens(Item::TABLE, true, counted(rows_from_here))) return false;
  QString& html = page.html();
  InsertDeviceHeader(html, HtmlEscaped(GetTranslatedToken(device.display_name_)),
                     HtmlEscaped(QString::fromStdString(device.result_code_)), device.status_,
                     device.broken_, true);

  // The rows that tell the device apart are kept after the page's limit: a row left out is
  // counted with those after it up to the next such row, which is asked for again.
  const auto& properties = device.properties_;
  const size_t held = properties.size();
  const bool identified = std::any_of(properties.begin(), properties.end(),
                                      [](const auto& p) { return IsIdentityKey(p.first); });
  if (page.Opens(Item::TABLE, false, counted(lengths.properties), identified)) {
    BeginTable(html);
    size_t next_identity = 0;  // the first row after the one asked for that tells it apart
    for (size_t i = 0; i < lengths.properties;) {
      if (i >= held) {
        page.LeftOut(Item::ROW, counted(lengths.properties - i));
        break;
      }
      if (next_identity <= i) {
        next_identity = i + 1;
        while (next_identity < held && !IsIdentityKey(properties[next_identity].first)) {
          ++next_identity;
        }
      }
      const size_t to = next_identity < held ? next_identity : lengths.properties;
      const auto& property = properties[i];
      if (!page.Opens(Item::ROW, false, counted(to - i), IsIdentityKey(property.first))) {
        i = to;
        continue;
      }
      InsertProperty(html, HtmlEscaped(GetTranslatedToken(property.first)),
                     HtmlEscaped(GetTranslatedToken(property.second)), kWhite, kWidth40, kWidth60);
      ++i;
    }
    EndTable(html);
  }

  if (lengths.resources) {
    if (page.Opens(Item::TABLE, false, 1)) {
      BeginTable(html);
      InsertProperty(html, GetTranslatedToken(LogVocabulary::RESOURCES), QString(), kWhite,
                     kWidth100, kWidth0);
      EndTable(html);
    }
    BeginIdent(html, QStringLiteral("5"), 3);
    size_t rows = lengths.resource_rows;
    if (page.Opens(Item::TABLE, false, counted(rows))) {
      BeginTable(html);
      // Each row is asked for with the rows a user would see from it on; the blank one
      // between instances is seen by nobody.
      auto row = [&](const QString& name, const QString& value, bool seen) {
        if (!page.Opens(Item::ROW, false, counted(rows))) return false;
        if (seen) {
          InsertProperty(html, name, value, kWhite, kWidth40, kWidth60);
          --rows;
        } else {
          InsertProperty(html, QString(), QString(), kWhite, QString(), kWidth100);
        }
        return true;
      };
      const bool all = [&] {
        for (const auto& type : device.resources_) {
          for (const auto& instance : type.second) {
            if (!row(GetTranslatedToken(LogVocabulary::RESOURCE_TYPE),
                     HtmlEscaped(GetTranslatedToken(type.first)), true) ||
                !row(GetTranslatedToken(LogVocabulary::INDEX), QString::number(instance.first),
                     true)) {
              return false;
            }
            for (const auto& line : instance.second) {
              if (!row(HtmlEscaped(GetTranslatedToken(line.first)),
                       HtmlEscaped(GetTranslatedToken(line.second)), true)) {
                return false;
              }
            }
            if (!row(QString(), QString(), false)) return false;
          }
        }
        return true;
      }();
      if (all && rows > 0) page.LeftOut(Item::ROW, counted(rows));
      EndTable(html);
    }
    EndIdent(html, 3);
  }

  if (page.Opens(Item::TABLE, false, counted(lengths.messages))) {
    BeginTable(html);
    for (size_t i = 0; i < lengths.messages; ++i) {
      if (!page.OpensItem(Item::ROW, i, device.messages_.size(), lengths.messages) || !Counted()) {
        break;
      }
      const LogMessage& message = device.messages_[i];
      QString value = HtmlEscaped(GetTranslatedToken(message.kind_)) + QStringLiteral(" ") +
                      HtmlEscaped(GetTranslatedToken(message.text_));
      for (const std::string& parameter : message.parameters_) {
        value += QStringLiteral(" ") + HtmlEscaped(GetTranslatedToken(parameter));
      }
      InsertProperty(html, LocaleSafeTimeToString(message.time_), value, kWhite, QString(),
                     kWidth100);
    }
    EndTable(html);
  }

  // The tests table: its frame, the frame's one row, and the table of test rows in it.
  const size_t tests = lengths.tests_with_result;
  if (page.Opens(Item::TABLE, tests > 0, counted(tests))) {
    html += kTestsFrameOpen;
    if (page.Opens(Item::ROW, tests > 0, counted(tests))) {
      html += kTestsFrameRowOpen;
      if (page.Opens(Item::TABLE, tests > 0, counted(tests))) {
        html += kTestsTableOpen;
        bool white = true;
        size_t left = tests;
        bool cut = false;
        for (size_t t = 0; t < device.tests_.size(); ++t) {
          const LogTest& test = device.tests_[t];
          if (test.status_.empty()) continue;
          cut = !page.Opens(Item::ROW, true, counted(left--));
          if (cut || !Counted()) break;
          BeginTestRow(html, QString::fromStdString(test.name_),
                       LocaleSafeTimeToString(test.start_time_),
                       white ? kWhite : QStringLiteral("#EEEEEE"));
          const size_t count =
              t < lengths.test_messages.size() ? lengths.test_messages[t] : test.messages_.size();
          for (size_t i = 0; i < count; ++i) {
            if (!page.OpensItem(Item::PARAGRAPH, i, test.messages_.size(), count) || !Counted()) {
              break;
            }
            InsertTestMessage(html, test.messages_[i]);
          }
          EndTestRow(html, QString::fromStdString(test.status_),
                     QString::number(test.seconds_, 'g', 6));
          white = !white;
        }
        if (!cut && left > 0) page.LeftOut(Item::ROW, counted(left));
        html += kTableClose;
      }
      html += kTestsFrameRowClose;
    }
    html += kTableClose;
  }
  BreakLines(html, 3);
  return true;
}

HtmlLogEntry HtmlGenerator::CreateLogEntryAllModules(QVector<HtmlLogEntry> entries) {
  HtmlLogEntry result = entries.isEmpty() ? HtmlLogEntry() : entries.first();
  QString html;
  for (const HtmlLogEntry& entry : entries) {
    InsertModuleHeader(html, HtmlEscaped(entry.title_));
    html += entry.html_;
    EndModuleTable(html);
  }
  result.html_ = html;
  return result;
}
