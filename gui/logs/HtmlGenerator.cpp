/*
 * Builds the pages for log entries and devices by appending HTML to a string, and shortens a
 * finished page for display. ReadLogGroupEntries walks a run's modules, devices and tests and
 * calls the Insert, Begin and End helpers in page order; a Begin call leaves tags open that its
 * End call closes. translation_context_ is shared state: it is set per module, decides how
 * GetTranslatedToken reads a key, and is put back afterwards. ShowPage passes a page through
 * ShownPage, which copies it part by part against a budget and puts marks where it left something
 * out.
 */
#include "HtmlGenerator.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "EntryStatusTable.h"
#include "HtmlEscape.h"
#include "HtmlPropertyCells.h"
#include "core/HtmlTags.h"
#include "core/KavriDpi.h"
#include "core/KavriFonts.h"
#include "core/KavriTranslator.h"
#include "core/LogVocabulary.h"
#include "core/ShownBreak.h"
#include "core/TranslationKeys.h"

namespace {

// ASCII only, unlike QChar::isLetterOrNumber, which also accepts letters of other scripts that no
// entity name contains.
bool IsAsciiAlnum(QChar c) {
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// How many characters of the text from `i` stand for one logged character: an entity such
// as "&amp;" or "&#39;", a surrogate pair, or one.
int LoggedCharLength(const QStringRef& text, int i) {
  // The position `i` must lie inside the text.
  const int end = text.size();
  const QChar c = text.at(i);
  if (c == QLatin1Char('&')) {
    // The semicolon must come within 12 characters of the ampersand, with nothing but letters,
    // digits and # between. "&amp;" at 0 finds it at 4 and gives 5; "& b" stops at the space and
    // "&;" has no name, so both give 1 and the ampersand counts as a plain character.
    for (int j = i + 1; j < end && j - i <= 12; ++j) {
      if (text.at(j) == QLatin1Char(';')) return j > i + 1 ? j - i + 1 : 1;
      if (!IsAsciiAlnum(text.at(j)) && text.at(j) != QLatin1Char('#')) break;
    }
    return 1;
  }
  // A high surrogate without its partner falls through and counts as one character.
  if (c.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) return 2;
  return 1;
}

// A character that joins the one before instead of starting one of its own: a combining mark,
// or a joiner.
bool JoinsTheCharacterBefore(uint code) {
  // The two codes at the end are the zero-width non-joiner and joiner, which Unicode classes as
  // format characters, so the mark categories do not cover them.
  const QChar::Category category = QChar::category(code);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing || code == 0x200C || code == 0x200D;
}

// The logged character of `length` at `i` (an entity is none of the joining ones).
uint CodeAt(const QStringRef& text, int i, int length) {
  const QChar c = text.at(i);
  // The shortest entity, such as "&a;", has three characters, so a length of 2 means a surrogate
  // pair. An entity gives 0, which is no mark and so ends a run of joining characters.
  if (length == 2 && c.isHighSurrogate()) return QChar::surrogateToUcs4(c, text.at(i + 1));
  return length == 1 ? c.unicode() : 0;
}

// The logged characters of `text` as the view reads them, up to `count` of them: an entity as
// one character that breaks no line (the page escapes only & < > " and '), so that the
// places where the view may break a line are found in it.
QString ReadAsShown(const QStringRef& text, int count) {
  // "a&amp;b" becomes "axb", while a surrogate pair keeps its two places. AppendText moves its
  // position `at` by the same steps, which keeps the two texts aligned. The length is checked
  // before a character is added, so a pair at the end can make the result one longer than `count`.
  QString plain;
  plain.reserve(std::min(text.size(), count));
  for (int i = 0; i < text.size() && plain.size() < count;) {
    const int length = LoggedCharLength(text, i);
    if (length > 1 && text.at(i) == QLatin1Char('&')) {
      plain += QLatin1Char('x');
    } else {
      plain.append(text.constData() + i, length);
    }
    i += length;
  }
  return plain;
}

// The stretches of `plain`, from..to, in which the view finds no place to break a line and
// that are longer than LONG_WORD_LENGTH.
std::vector<std::pair<int, int>> LongWords(const QString& plain) {
  std::vector<std::pair<int, int>> words;
  // A stretch runs from one possible line break to the next and includes the space before the
  // break. For "ab cdef" the finder reports 3 and 7; if LONG_WORD_LENGTH were 3, the first stretch
  // of 3 would pass and 3..7 would be listed.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, plain);
  int from = 0;
  for (int at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
    if (at - from > LONG_WORD_LENGTH) words.emplace_back(from, at);
    from = at;
  }
  return words;
}

// What opens a status picture (the only pictures of a page).
const QString kPictureTag = QStringLiteral("<img");

// The page as a log screen shows it: see SHOWN_PAGE_LENGTH.
class ShownPage {
 public:
  // The page is held by reference, not copied, so it must outlive this object.
  explicit ShownPage(const QString& html) : html_(html) {
    shown_.reserve(std::min(html.size(), 2 * SHOWN_PAGE_LENGTH));
  }

  QString Build();

 private:
  enum Item { NO_ITEM, ROW, PARAGRAPH, TABLE };

  // Writes one stretch of text between tags, charging it to the budget and cutting it where that
  // ends.
  void AppendText(const QStringRef& text);
  // The item that `tag` opens or closes, if any: a row, a paragraph or a table.
  static Item ItemOf(const QStringRef& tag);
  static bool Closes(const QStringRef& tag) {
    return tag.size() > 1 && tag.at(1) == QLatin1Char('/');
  }
  // One past the tag that closes the item of `item`'s kind opened at `from`.
  int ItemEnd(int from, Item item) const;
  // Whether `item` from..to is left out, and what it counts for.
  bool Cuts(Item item, int from, int to);
  // The rows from..to that hold no table: those a user sees.
  int RowsIn(int from, int to) const;
  // Charges the page's budget first and the kept items' budget with what is left over.
  void Spend(int cost);
  // The mark of the items left out since the last one shown, in their place.
  void MarkCut();

  // Positions of tags and pictures in this class are offsets into this string.
  const QString& html_;
  QString shown_;
  // Two budgets: left_ pays for the page in order, and once it is 0, kept_left_ pays for the items
  // that are shown in spite of that.
  int left_ = SHOWN_PAGE_LENGTH;
  int kept_left_ = SHOWN_PAGE_LENGTH;
  int next_picture_ = -1;    // the next "<img" at or after the last item looked at, or -1
  Item cut_item_ = NO_ITEM;  // of the items left out since the last one shown
  int cut_count_ = 0;        // the rows or paragraphs they hold
};

QString ShownPage::Build() {
  // The search for pictures starts here and moves forward in Cuts, as the items are met in page
  // order.
  next_picture_ = html_.indexOf(kPictureTag);
  ForEachHtmlPart(
      html_,
      [this](const QStringRef& text) {
        // Pending marks are written before whatever is shown next, so that a mark stands where the
        // missing items were.
        MarkCut();
        AppendText(text);
      },
      [this](const QStringRef& tag) {
        // Closing tags are copied and cost nothing; an item is judged once, when it opens.
        const Item item = Closes(tag) ? NO_ITEM : ItemOf(tag);
        if (item != NO_ITEM && left_ == 0) {
          // The whole item is measured before it is judged, as a picture may sit deep inside it.
          // Returning its end makes the walk continue there, so its contents are neither copied
          // nor looked at; returning 0 goes on with the next part.
          const int item_end = ItemEnd(tag.position(), item);
          if (Cuts(item, tag.position(), item_end)) return item_end;
        }
        // A closing tag also passes here, so rows cut from the end of a table get their mark
        // before the table's own closing tag, inside the table.
        MarkCut();
        if (item != NO_ITEM) Spend(SHOWN_BLOCK_COST);
        shown_ += tag;
        return 0;
      },
      [this](const QStringRef& style_sheet) { shown_ += style_sheet; });
  // Items cut at the very end of the page have nothing shown after them to trigger their mark.
  MarkCut();
  return shown_;
}

// A text as shown: the text that reaches the page's limit is cut there, a later one is shown
// whole while it is short, and a word the view could not break gets places to break.
void ShownPage::AppendText(const QStringRef& text) {
  const int end = text.size();
  const bool whole = end <= SHOWN_SHORT_TEXT_LENGTH;
  QString plain;
  std::vector<std::pair<int, int>> long_words;
  // Breaks are worked out only where they can matter. Reading LONG_WORD_LENGTH + 1 characters past
  // the budget lets a word that begins just before the cut still be recognized as long.
  if (end > LONG_WORD_LENGTH && left_ > 0) {
    plain = ReadAsShown(text, left_ + LONG_WORD_LENGTH + 1);
    long_words = LongWords(plain);
  }
  std::unique_ptr<QTextBoundaryFinder> characters;
  // Breaks may not split a visible character, such as a letter and its accent. This finder works
  // on `plain`, so it is asked with `at`, not with `i`.
  if (!long_words.empty()) {
    characters.reset(new QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, plain));
  }
  size_t word = 0;
  int at = 0;  // in plain
  int since_break = 0;
  int joined = 0;
  int i = 0;
  // Two positions advance together: `i` in the page's text, where "&amp;" takes five places, and
  // `at` in `plain`, where it takes one.
  while (i < end) {
    const int length = LoggedCharLength(text, i);
    joined = JoinsTheCharacterBefore(CodeAt(text, i, length)) ? joined + 1 : 0;
    // A text too long to count as short stops when the budget is gone. An overlong run of joining
    // marks stops a text of any length, even with budget left, since such marks pile up on one
    // character.
    if ((left_ == 0 && !whole) || joined > SHOWN_MARKS_IN_A_ROW) break;
    while (word < long_words.size() && at >= long_words[word].second) ++word;
    // If SHOWN_BREAK_SPACING were 10, a word starting at 0 would get breaks before its characters
    // 10, 20 and so on. When the place is in the middle of a visible character, since_break keeps
    // growing and the next character is tried.
    if (word < long_words.size() && at >= long_words[word].first) {
      if (since_break >= SHOWN_BREAK_SPACING && at > long_words[word].first) {
        characters->setPosition(at);
        if (characters->isAtBoundary()) {
          shown_ += SHOWN_BREAK_HTML;
          since_break = 0;
        }
      }
      ++since_break;
    } else {
      since_break = 0;
    }
    // A logged zero-width space is set apart from the breaks; each costs as much as the
    // characters between two breaks, since a run of differently styled text is laid out apart.
    const bool zero_width_space = length == 1 && IsZeroWidthSpace(text.at(i));
    if (zero_width_space) {
      shown_ += SHOWN_LOGGED_ZERO_WIDTH_SPACE_HTML;
    } else {
      shown_.append(text.constData() + i, length);
    }
    Spend(zero_width_space ? SHOWN_BREAK_SPACING : 1);
    // An entity was read into `plain` as one character; a surrogate pair moves both positions by
    // two.
    at += length > 1 && text.at(i) == QLatin1Char('&') ? 1 : length;
    i += length;
  }
  if (i == end) return;
  // Counts the rest in logged characters, so that "&lt;" adds one to the number in the mark, not
  // four.
  int not_shown = 0;
  for (; i < end; i += LoggedCharLength(text, i)) ++not_shown;
  shown_ += QStringLiteral("<i>") + HtmlEscaped(SHOWN_TEXT_CUT_MARK.arg(not_shown)) +
            QStringLiteral("</i>");
}

ShownPage::Item ShownPage::ItemOf(const QStringRef& tag) {
  // Skips "<" or "</". The name is read to its end before it is compared, so that "<pre" is not
  // taken for a paragraph.
  const int start = Closes(tag) ? 2 : 1;
  int end = start;
  while (end < tag.size() && tag.at(end).isLetterOrNumber()) ++end;
  const QStringRef name = tag.mid(start, end - start);
  if (name.compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0) return ROW;
  if (name.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) return PARAGRAPH;
  if (name.compare(QLatin1String("table"), Qt::CaseInsensitive) == 0) return TABLE;
  return NO_ITEM;
}

int ShownPage::ItemEnd(int from, Item item) const {
  // Counts nested items of the same kind. A row that holds a table with one row of its own goes
  // through the depths 1, 2, 1 and 0, and ends at the last closing tag.
  int depth = 0;
  for (int i = from; i < html_.size();) {
    const int end = HtmlTagEnd(html_, i);
    const QStringRef tag = html_.midRef(i, end - i);
    if (ItemOf(tag) == item) {
      depth += Closes(tag) ? -1 : 1;
      if (depth == 0) return end;
    }
    i = html_.indexOf(QLatin1Char('<'), end);
    if (i < 0) break;
  }
  // An item that is not closed reaches to the end of the page, so cutting it cuts all that
  // follows.
  return html_.size();
}

// Once the page's limit is reached, an item is shown only while it holds a status picture
// (the header of the entry, a device or a test) and the kept items' own limit lasts.
bool ShownPage::Cuts(Item item, int from, int to) {
  // Searched again only when the known picture lies behind this item. Once no picture is left the
  // value stays -1 and the page is not searched any more.
  if (next_picture_ >= 0 && next_picture_ < from) next_picture_ = html_.indexOf(kPictureTag, from);
  const bool holds_picture = next_picture_ >= 0 && next_picture_ < to;
  // An item let through here is only opened: the rows, paragraphs and tables inside it are judged
  // one by one as the walk reaches them, so a table can keep its header row and lose the rest.
  if (holds_picture && kept_left_ > 0) return false;
  // One mark speaks of one kind, so a change from rows to paragraphs, for instance, writes the
  // mark for the rows first.
  if (cut_item_ != item) MarkCut();
  cut_item_ = item;
  // A table counts as the rows a reader would have seen in it, so its mark gives rows, not tables.
  cut_count_ += item == TABLE ? RowsIn(from, to) : 1;
  return true;
}

// Used for nested tables such as those of BeginTestsTable. The outer row opens, then the inner
// table clears open_row, so the outer row's closing tag adds nothing; with two rows inside, the
// result is 2.
int ShownPage::RowsIn(int from, int to) const {
  int rows = 0;
  bool open_row = false;  // a row is open and holds no table so far
  for (int i = from; i >= 0 && i < to; i = html_.indexOf(QLatin1Char('<'), i + 1)) {
    // Eight characters are enough: "</table" has seven, and the eighth shows that the name ends
    // there.
    const QStringRef tag = html_.midRef(i, 8);
    const bool closes = Closes(tag);
    const Item item = ItemOf(tag);
    if (item == ROW) {
      if (closes && open_row) ++rows;
      open_row = !closes;
    } else if (item == TABLE && !closes) {
      open_row = false;
    }
  }
  return rows;
}

void ShownPage::Spend(int cost) {
  // With 3 left for the page, a cost of 10 takes those 3 and charges the other 7 to kept_left_.
  // Neither budget goes below 0.
  const int from_page = std::min(left_, cost);
  left_ -= from_page;
  kept_left_ = std::max(0, kept_left_ - (cost - from_page));
}

void ShownPage::MarkCut() {
  if (cut_item_ == NO_ITEM) return;
  // Tables without a row that shows anything leave no mark.
  if (cut_count_ > 0) {
    // Rows and tables share the wording for rows; only paragraphs are called messages.
    const bool one = cut_count_ == 1;
    const QString what = cut_item_ == PARAGRAPH
                             ? (one ? SHOWN_ONE_MESSAGE : SHOWN_MESSAGES.arg(cut_count_))
                             : (one ? SHOWN_ONE_ROW : SHOWN_ROWS.arg(cut_count_));
    const QString mark =
        QStringLiteral("<i>") + HtmlEscaped(SHOWN_LIST_CUT_MARK.arg(what)) + QStringLiteral("</i>");
    // Rows left out of a table get a row of the table; anything else a paragraph.
    if (cut_item_ == ROW) {
      // Three columns span a whole row of the tests table, the widest that InsertTestResult
      // writes.
      shown_ += QStringLiteral("<tr><td colspan='3'>") + mark + QStringLiteral("</td></tr>");
    } else {
      shown_ += QStringLiteral("<p>") + mark + QStringLiteral("</p>");
    }
  }
  // Reset even when no mark was written, so that the next item left out starts a new count.
  cut_item_ = NO_ITEM;
  cut_count_ = 0;
}

}  // namespace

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
  const std::string k = key.toStdString();
  // The module's own translations are asked first, then the general lookup. A key that neither
  // knows comes back as it was, so logged values can be passed through here as well as keys.
  const QString translated = KavriTranslate(translation_context_.toStdString(), k);
  if (translated == key) return KavriTranslate(k);
  return translated;
}

QString HtmlGenerator::GetTranslatedToken(const std::string& key) {
  return GetTranslatedToken(QString::fromStdString(key));
}

// Translates a text word by word; despite the name, punctuation stays in the result. Each word is
// followed by a space, the last one too.
QString HtmlGenerator::RemovePontuaction(std::string text) {
  static const QChar kMarks[] = {QLatin1Char('.'), QLatin1Char(':'), QLatin1Char(','),
                                 QLatin1Char('?'), QLatin1Char(';')};
  QString result;
  // Empty parts are kept, so that double spaces in the logged text survive.
  const QStringList words =
      QString::fromStdString(text).split(QLatin1Char(' '), Qt::KeepEmptyParts);
  for (const QString& word : words) {
    // The word is tried as it stands first, because a key may itself contain a mark.
    const QString t = GetTranslatedToken(word);
    if (t != word) {
      result += t;
    } else {
      QString stripped = word;
      // Second try: without "|" and without one kind of mark. If "Disk" has the translation
      // "Disco", then "Disk:" fails as a whole, is found without the colon, and gives "Disco:".
      stripped.remove(QLatin1Char('|'));
      QChar removed;
      bool has_mark = false;
      for (const QChar mark : kMarks) {
        // The first mark of kMarks that occurs is removed at all its places and the search stops,
        // so "end.," is looked up as "end,". After a hit that mark is put back once, at the end of
        // the word.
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
        // Both lookups failed, so the word goes out as logged, with its marks and "|".
        result += t;
      }
    }
    result += QLatin1Char(' ');
  }
  return result;
}

QString HtmlGenerator::LocaleSafeTimeToString(qint64 time) {
  QDateTime date_time;
  // All 64 bits: runs after January 2038 and logged times before 1970 keep their date.
  date_time.setSecsSinceEpoch(time);
  const QLocale locale;
  // With the system's language in use, the date follows the system's short format and the time is
  // in 24-hour form. Any other language gets one fixed pattern: midnight on 1 January 1970 reads
  // "1/1/1970 12:00:00 AM". Both are in local time.
  if (locale.name() == QLocale::system().name()) {
    return QLocale::system().toString(date_time.date(), QLocale::ShortFormat) +
           QStringLiteral(" ") + date_time.toString(QStringLiteral("hh:mm:ss"));
  }
  return locale.toString(date_time, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

void HtmlGenerator::InsertProperty(QString& html, QString name, QString value, QString background,
                                   QString name_cell_attributes, QString value_cell_attributes) {
  Q_UNUSED(background);  // rows keep the table's own background
  // The texts and attributes go into the page as they are, so callers must escape logged text
  // before passing it.
  html += QStringLiteral("<tr>");
  html += QStringLiteral("<td style='white-space:pre-wrap;' ") + name_cell_attributes +
          QStringLiteral("><b>");
  html += name;
  // "Size" becomes "Size:", while a name that has a colon, plain or full-width, is left alone. An
  // empty name gets none, which lets an empty row serve as a spacer.
  if (!name.isEmpty() && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0xFF1A))) {
    html += QLatin1Char(':');
  }
  html += QStringLiteral("</b></td>");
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

// The temporary ShownPage refers to `html` only within this expression, so the reference stays
// valid.
QString HtmlGenerator::ShownHtml(const QString& html) { return ShownPage(html).Build(); }

void HtmlGenerator::ShowPage(QTextEdit* view, const QString& html) {
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The page is cut before its font sizes are scaled, so that scaling works on the short page
  // only. The wrap mode lets the view break inside a word where a line has no better place.
  view->setHtml(KavriDpi::ScaleHtmlFontSizes(ShownHtml(html)));
  view->document()->setProperty(SHOWN_PAGE_PROPERTY, true);
}

QString HtmlGenerator::GenerateDeviceHeader(QString name) {
  QString html;
  InsertDeviceHeader(html, name);
  return html;
}

// Expects the name and the code already escaped. The flags and `broken` together choose the icon;
// when no status matches, the picture's source stays empty.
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
    // A missing result code is made to stand out: its cell gets the stronger color and the word
    // for invalid in place of the code.
    const QString background =
        code.isEmpty() ? QStringLiteral("#CE4E34") : QStringLiteral("#F2F2F2");
    html += QStringLiteral(
                "<td width='0%' style=' border: 1px solid #999; white-space: nowrap; background:") +
            background + QStringLiteral(";'>");
    // The font is named here because a pre element would otherwise be shown in a fixed-width font.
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

// Sets entry.status_ as well as building the header, even when the header is only returned.
// Without a matching status the entry keeps the one it has, and the image and texts stay empty
// unless a title or subtitle is given.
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
  // A text passed in takes the place of the one chosen by status.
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
  // Put in front, so the header comes first whether the body is there already or is added later.
  entry.html_.prepend(header);
  return QString();
}

// Writes one row of the tests table: start time, name and messages, then the icon, then the result
// word with the duration. The name and messages are escaped here; the times, duration and
// background are used as given.
void HtmlGenerator::InsertTestResult(QString& html, QString name, QString result_word,
                                     QString start_text, QString end_text, QString duration,
                                     QString background, const std::vector<LogMessage>& messages) {
  Q_UNUSED(end_text);  // the row shows the start time only
  html += QStringLiteral("<tr bgcolor='") + background + QStringLiteral("'>");
  html += QStringLiteral("<td width='100%'>");
  // Translated first and escaped after: a key with "&" in it would not be found once it reads
  // "&amp;".
  html += start_text + QStringLiteral(" - ") + HtmlEscaped(GetTranslatedToken(name));
  for (const LogMessage& message : messages) {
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

// Leaves the table, its row and its cell open for the entry's page that comes next. The name must
// be escaped already.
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

// Nests `count` blocks, each indented by `width` pixels: a width of 5 and a count of 3 give 15
// pixels. EndIdent must get the same count.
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
  // Two tables, one in the other: the outer one draws the frame and the inner one holds the test
  // rows. EndTestsTable closes both.
  html += QStringLiteral(
      "<table width='100%' cellspacing='0' cellpadding='0' border='1' style='background-color: "
      "#A7A7A7;border-color:#A7A7A7;border-collapse: collapse;border-spacing: 0;'>");
  html += QStringLiteral("<tr><td><table width ='100%' cellspacing='0' cellpadding='5'>");
}

void HtmlGenerator::EndTestsTable(QString& html) {
  html += QStringLiteral("</table></td></tr>");
  html += QStringLiteral("</table>");
}

void HtmlGenerator::EndModuleTable(QString& html) {
  html += QStringLiteral("</table></td></tr>");
  html += QStringLiteral("<br>");
}

void HtmlGenerator::UpdateHtmlToFixResultCode(QString& html) {
  // Both replacements run over the whole string and belong together; one without the other would
  // leave tags unpaired.
  html.replace(PRE_OPEN_TAG, SPAN_OPEN_TAG);
  html.replace(PRE_CLOSE_TAG, SPAN_CLOSE_TAG);
}

bool HtmlGenerator::ReadLogGroup(QVector<HtmlLogEntry>& entries, const LogGroup* group, qint64 time,
                                 QString module_filter) {
  return ReadLogGroupEntries(entries, group, time, module_filter, true);
}

bool HtmlGenerator::ReadLogGroupHeads(QVector<HtmlLogEntry>& entries, const LogGroup* group) {
  // The filter "ALL" selects every module without comparing the time, so the 0 passed for it has
  // no effect.
  return ReadLogGroupEntries(entries, group, 0, QStringLiteral("ALL"), false);
}

bool HtmlGenerator::ReadLogGroupEntries(QVector<HtmlLogEntry>& entries, const LogGroup* group,
                                        qint64 time, QString module_filter, bool with_html) {
  // A null group adds no entries; the caller learns of it from the result alone.
  if (group == nullptr) return false;
  const QString saved_context = translation_context_;
  const QString filter = module_filter.toUpper();
  // One entry is appended per module, selected or not, in the order of the group's map. A module
  // that is not selected still gets its id, title and status, but no date and no device details.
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
    // Set before the title is translated, as the title and the texts below are looked up in this
    // module's translations.
    translation_context_ = QString::fromStdString(module.name_);
    entry.title_ = GetTranslatedToken(module.name_);
    QString body;

    // A module's name is compared without regard to case and must come with the run's own number
    // as the time; "ALL" needs neither.
    const bool selected =
        (filter == QString::fromUtf8(module.name_.c_str()).toUpper() && time == group->number_) ||
        filter == QStringLiteral("ALL");
    if (selected) {
      entry.date_ = LocaleSafeTimeToString(group->number_);
      for (const auto& device_pair : module.devices_) {
        // A list of heads needs nothing from the devices, so the costly part is skipped.
        if (!with_html) break;
        const LogDevice& device = device_pair.second;
        InsertDeviceHeader(
            body, HtmlEscaped(GetTranslatedToken(QString::fromUtf8(device.display_name_.c_str()))),
            HtmlEscaped(QString::fromStdString(device.result_code_)), device.status_,
            device.broken_, true);

        BeginTable(body);
        for (const auto& property : device.properties_) {
          InsertProperty(
              body, HtmlEscaped(GetTranslatedToken(property.first)),
              HtmlEscaped(GetTranslatedToken(QString::fromUtf8(property.second.c_str()))), kWhite,
              kWidth40, kWidth60);
        }
        EndTable(body);

        if (!device.resources_.empty()) {
          BeginTable(body);
          InsertProperty(body, GetTranslatedToken(LogVocabulary::RESOURCES), QString(), kWhite,
                         kWidth100, kWidth0);
          EndTable(body);
          BeginIdent(body, QStringLiteral("5"), 3);
          BeginTable(body);
          for (const auto& type : device.resources_) {
            // Each instance repeats its type and index above its lines and ends with an empty row,
            // so two instances of one type read as two separate blocks.
            for (const auto& instance : type.second) {
              InsertProperty(body, GetTranslatedToken(LogVocabulary::RESOURCE_TYPE),
                             HtmlEscaped(GetTranslatedToken(type.first)), kWhite, kWidth40,
                             kWidth60);
              InsertProperty(body, GetTranslatedToken(LogVocabulary::INDEX),
                             QString::number(instance.first), kWhite, kWidth40, kWidth60);
              for (const auto& line : instance.second) {
                InsertProperty(
                    body, HtmlEscaped(GetTranslatedToken(line.first)),
                    HtmlEscaped(GetTranslatedToken(QString::fromUtf8(line.second.c_str()))), kWhite,
                    kWidth40, kWidth60);
              }
              InsertProperty(body, QString(), QString(), kWhite, QString(), kWidth100);
            }
          }
          EndTable(body);
          EndIdent(body, 3);
        }

        BeginTable(body);
        for (const LogMessage& message : device.messages_) {
          // These texts are looked up as a whole, whereas the messages of a test go through
          // RemovePontuaction word by word.
          QString value = HtmlEscaped(GetTranslatedToken(message.kind_)) + QStringLiteral(" ") +
                          HtmlEscaped(GetTranslatedToken(message.text_));
          for (const std::string& parameter : message.parameters_) {
            value += QStringLiteral(" ") + HtmlEscaped(GetTranslatedToken(parameter));
          }
          InsertProperty(body, LocaleSafeTimeToString(message.time_), value, kWhite, QString(),
                         kWidth100);
        }
        EndTable(body);

        BeginTestsTable(body);
        bool white = true;
        for (const LogTest& test : device.tests_) {
          // A test without a status gets no row and does not switch the color, so the stripes stay
          // regular: with the second of three tests left out, the first is white and the third
          // gray.
          if (test.status_.empty()) continue;
          // The duration has at most six significant digits: 12.0 seconds read "12" and 0.5 read
          // "0.5".
          InsertTestResult(
              body, QString::fromStdString(test.name_), QString::fromStdString(test.status_),
              LocaleSafeTimeToString(test.start_time_), LocaleSafeTimeToString(test.stop_time_),
              QString::number(test.seconds_, 'g', 6), white ? kWhite : QStringLiteral("#EEEEEE"),
              test.messages_);
          white = !white;
        }
        EndTestsTable(body);
        BreakLines(body, 3);
      }
    }
    if (with_html) {
      // html_ is still empty here, so the header goes in first and the body is added behind it.
      CreateLogEntryHeader(entry, module.status_, false, QString(), QString());
      entry.html_ += body;
    } else if (const EntryStatusRow* row = EntryStatusOfResults(module.status_, entry.broken_)) {
      entry.status_ = row->status;  // as the header would set it
    }
    entries.append(entry);
  }
  // The caller's context is restored, so that reading a group does not change how later keys are
  // translated.
  translation_context_ = saved_context;
  return true;
}

HtmlLogEntry HtmlGenerator::CreateLogEntryAllModules(QVector<HtmlLogEntry> entries) {
  // The combined entry takes its id, title, date and status from the first one; an empty list
  // gives a default entry with an empty page.
  HtmlLogEntry result = entries.isEmpty() ? HtmlLogEntry() : entries.first();
  QString html;
  for (const HtmlLogEntry& entry : entries) {
    InsertModuleHeader(html, HtmlEscaped(entry.title_));
    // The entries must have been read with their HTML; one from ReadLogGroupHeads would add a box
    // with nothing below its title.
    html += entry.html_;
    EndModuleTable(html);
  }
  result.html_ = html;
  return result;
}
