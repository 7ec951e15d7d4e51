#include "ShownPage.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>
#include <utility>

#include "HtmlEscape.h"
#include "HtmlGenerator.h"
#include "core/HtmlTags.h"
#include "core/ShownBreak.h"

namespace {

bool IsAsciiAlnum(QChar c) {
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsLowerHexDigit(QChar c) {
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
}

// How many characters of the text from `i` stand for one logged character: an entity such
// as "&amp;" or "&#39;", the escape of a control character such as "\x1b" (so that a cut
// never halves it), a surrogate pair, or one.
int LoggedCharLength(const QStringRef& text, int i) {
  const int end = text.size();
  const QChar c = text.at(i);
  if (c == QLatin1Char('\\') && i + 3 < end && text.at(i + 1) == QLatin1Char('x') &&
      IsLowerHexDigit(text.at(i + 2)) && IsLowerHexDigit(text.at(i + 3))) {
    return 4;
  }
  if (c == QLatin1Char('&')) {
    for (int j = i + 1; j < end && j - i <= 12; ++j) {
      if (text.at(j) == QLatin1Char(';')) return j > i + 1 ? j - i + 1 : 1;
      if (!IsAsciiAlnum(text.at(j)) && text.at(j) != QLatin1Char('#')) break;
    }
    return 1;
  }
  if (c.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) return 2;
  return 1;
}

// A character that joins the one before instead of starting one of its own: a combining mark,
// or a joiner.
bool JoinsTheCharacterBefore(uint code) {
  const QChar::Category category = QChar::category(code);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing || code == 0x200C || code == 0x200D;
}

// The logged character of `length` at `i` (an entity is none of the joining ones).
uint CodeAt(const QStringRef& text, int i, int length) {
  const QChar c = text.at(i);
  if (length == 2 && c.isHighSurrogate()) return QChar::surrogateToUcs4(c, text.at(i + 1));
  return length == 1 ? c.unicode() : 0;
}

// The logged characters of `text` as the view reads them, up to `count` of them: an entity as
// one character that breaks no line (the page escapes only & < > " and '), so that the
// places where the view may break a line are found in it.
QString ReadAsShown(const QStringRef& text, int count) {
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

// The name of the element that `tag` opens or closes.
QStringRef NameOf(const QStringRef& tag) {
  const int start = tag.size() > 1 && tag.at(1) == QLatin1Char('/') ? 2 : 1;
  int end = start;
  while (end < tag.size() && tag.at(end).isLetterOrNumber()) ++end;
  return tag.mid(start, end - start);
}

bool Named(const QStringRef& name, const char* expected) {
  return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

}  // namespace

ShownPage::ShownPage(QStringList identity_marks)
    : left_(SHOWN_PAGE_LENGTH),
      kept_left_(SHOWN_PAGE_LENGTH),
      identity_marks_(std::move(identity_marks)),
      next_identity_(identity_marks_.size(), -1) {
  // Reserved, so that handing each part on keeps the buffer.
  pending_.reserve(1 << 12);
}

QString ShownPage::Of(const QString& html, const QStringList& identity_marks) {
  ShownPage page(identity_marks);
  page.shown_.reserve(std::min(html.size(), 2 * SHOWN_PAGE_LENGTH));
  page.Walk(html);
  page.EndRun();
  return page.shown_;
}

bool ShownPage::Opens(Item item, bool holds_picture, int count, bool identity) {
  Flush();
  if (!Decide(item, holds_picture, count, identity)) return false;
  declared_ = item;
  return true;
}

void ShownPage::LeftOut(Item item, int count) {
  Flush();
  AddToRun(item, count);
}

QString ShownPage::Finish() {
  Flush();
  EndRun();
  return shown_;
}

void ShownPage::Flush() {
  Walk(pending_);
  pending_.resize(0);
}

void ShownPage::Walk(const QString& html) {
  walked_ = &html;
  next_picture_ = html.indexOf(kPictureTag);
  for (int m = 0; m < identity_marks_.size(); ++m) {
    next_identity_[m] = html.indexOf(identity_marks_[m]);
  }
  ForEachHtmlPart(
      html, [this](const QStringRef& text) { OnText(text); },
      [this](const QStringRef& tag) { return OnTag(tag); },
      [this](const QStringRef& style_sheet) { shown_ += style_sheet; });
  walked_ = nullptr;
}

int ShownPage::OnTag(const QStringRef& tag) {
  const bool closes = Closes(tag);
  const Item item = closes ? NO_ITEM : ItemOf(tag);
  if (item != NO_ITEM) {
    if (declared_ == item) {
      declared_ = NO_ITEM;
    } else {
      const bool list_spent = ListSpent();
      if (left_ == 0 || list_spent) {
        const int from = tag.position();
        const int end = ItemEnd(from, item);
        const bool picture = !list_spent && HoldsPicture(from, end);
        const bool identity = !list_spent && item != PARAGRAPH && HoldsIdentity(from, end);
        if (!Decide(item, picture, item == PARAGRAPH ? 1 : RowsIn(from, end), identity)) {
          return end;
        }
      }
    }
    const bool after_limit = left_ == 0;
    EndRun();
    if (!lists_.empty()) ++lists_.back().shown;
    Spend(SHOWN_BLOCK_COST);
    shown_ += tag;
    if (item == TABLE) OpenList(true, after_limit);
    return 0;
  }
  if (PassedOverInRun(tag)) return 0;
  EndRun();
  shown_ += tag;
  const QStringRef name = NameOf(tag);
  if (Named(name, "td") || Named(name, "th")) {
    if (closes) {
      CloseList(false);
    } else {
      OpenList(false, false);
    }
  } else if (closes && Named(name, "table")) {
    CloseList(true);
  }
  return 0;
}

void ShownPage::OnText(const QStringRef& text) {
  EndRun();
  AppendText(text);
}

// A text as shown: one longer than SHOWN_VALUE_LENGTH is cut there, the text that reaches the
// page's limit is cut at the limit, a later one is shown whole while it is short, and a word
// the view could not break gets places to break.
void ShownPage::AppendText(const QStringRef& text) {
  const int end = text.size();
  const bool whole = end <= SHOWN_SHORT_TEXT_LENGTH;
  // The logged characters this text may show at most.
  const int room = std::min(left_, SHOWN_VALUE_LENGTH);
  QString plain;
  std::vector<std::pair<int, int>> long_words;
  if (end > LONG_WORD_LENGTH && left_ > 0) {
    plain = ReadAsShown(text, room + LONG_WORD_LENGTH + 1);
    long_words = LongWords(plain);
  }
  std::unique_ptr<QTextBoundaryFinder> characters;
  if (!long_words.empty()) {
    characters.reset(new QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, plain));
  }
  size_t word = 0;
  int at = 0;  // in plain
  int since_break = 0;
  int joined = 0;
  int shown = 0;  // logged characters
  int i = 0;
  while (i < end) {
    const int length = LoggedCharLength(text, i);
    joined = JoinsTheCharacterBefore(CodeAt(text, i, length)) ? joined + 1 : 0;
    if (((left_ == 0 || shown == SHOWN_VALUE_LENGTH) && !whole) || joined > SHOWN_MARKS_IN_A_ROW) {
      break;
    }
    ++shown;
    while (word < long_words.size() && at >= long_words[word].second) ++word;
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
    at += length > 1 && text.at(i) == QLatin1Char('&') ? 1 : length;
    i += length;
  }
  if (i == end) return;
  int not_shown = 0;
  for (; i < end; i += LoggedCharLength(text, i)) ++not_shown;
  shown_ += QStringLiteral("<i>") + HtmlEscaped(SHOWN_TEXT_CUT_MARK.arg(not_shown)) +
            QStringLiteral("</i>");
}

ShownPage::Item ShownPage::ItemOf(const QStringRef& tag) {
  const QStringRef name = NameOf(tag);
  if (Named(name, "tr")) return ROW;
  if (Named(name, "p")) return PARAGRAPH;
  if (Named(name, "table")) return TABLE;
  return NO_ITEM;
}

// Each list shows its first SHOWN_LIST_ITEMS items, so that what follows a long one is shown
// too. Once the page's limit is reached, an item is shown only while it holds a status
// picture (the header of the entry, a device or a test) or a row that tells a device apart,
// and the kept items' own limit lasts. A table of pictures opened then, that is not inside
// another such table (a device's header, a tests frame), needs SHOWN_KEPT_RESERVE of it, so
// that a device is shown with what tells it apart and a frame with a row of its own; once one
// is left out, so is everything after it.
bool ShownPage::Decide(Item item, bool holds_picture, int count, bool identity) {
  if (!ListSpent()) {
    if (left_ > 0) return true;
    const bool outermost = lists_.empty() || !lists_.back().kept;
    const int reserve = item == TABLE && holds_picture && outermost ? SHOWN_KEPT_RESERVE : 0;
    if ((holds_picture || identity) && kept_left_ > reserve) return true;
    // Nothing after a device or frame left out so is shown: its rows would stand for it.
    if (reserve > 0) kept_left_ = 0;
  }
  AddToRun(item, count);
  return false;
}

void ShownPage::AddToRun(Item item, int count) {
  const Item run = item == ROW ? ROW : PARAGRAPH;
  if (run_ != NO_ITEM && run_ != run) EndRun();
  if (count == 0 && run_ == NO_ITEM) return;  // an empty table leaves no mark
  run_ = run;
  (item == PARAGRAPH ? run_paragraphs_ : run_rows_) += count;
}

int ShownPage::ItemEnd(int from, Item item) const {
  const QString& html = *walked_;
  int depth = 0;
  for (int i = from; i < html.size();) {
    const int end = HtmlTagEnd(html, i);
    const QStringRef tag = html.midRef(i, end - i);
    if (ItemOf(tag) == item) {
      depth += Closes(tag) ? -1 : 1;
      if (depth == 0) return end;
    }
    i = html.indexOf(QLatin1Char('<'), end);
    if (i < 0) break;
  }
  return html.size();
}

bool ShownPage::HoldsPicture(int from, int to) {
  if (next_picture_ >= 0 && next_picture_ < from) {
    next_picture_ = walked_->indexOf(kPictureTag, from);
  }
  return next_picture_ >= 0 && next_picture_ < to;
}

bool ShownPage::HoldsIdentity(int from, int to) {
  bool holds = false;
  for (int m = 0; m < identity_marks_.size(); ++m) {
    int& next = next_identity_[m];
    if (next >= 0 && next < from) next = walked_->indexOf(identity_marks_[m], from);
    holds = holds || (next >= 0 && next < to);
  }
  return holds;
}

int ShownPage::RowsIn(int from, int to) const {
  const QString& html = *walked_;
  int rows = 0;
  bool open_row = false;  // a row is open and holds no table so far
  bool seen = false;      // and it holds text or a picture
  for (int i = from; i < to;) {
    if (html.at(i) != QLatin1Char('<')) {
      int end = html.indexOf(QLatin1Char('<'), i);
      if (end < 0 || end > to) end = to;
      for (; i < end && !seen; ++i) seen = open_row && !html.at(i).isSpace();
      i = end;
      continue;
    }
    const int end = HtmlTagEnd(html, i);
    const QStringRef tag = html.midRef(i, end - i);
    const Item item = ItemOf(tag);
    if (item == ROW) {
      if (Closes(tag) && open_row && seen) ++rows;
      open_row = !Closes(tag);
      seen = false;
    } else if (item == TABLE && !Closes(tag)) {
      open_row = false;
    } else if (open_row && tag.startsWith(kPictureTag, Qt::CaseInsensitive)) {
      seen = true;
    }
    i = end;
  }
  return rows;
}

void ShownPage::Spend(int cost) {
  const int from_page = std::min(left_, cost);
  left_ -= from_page;
  kept_left_ = std::max(0, kept_left_ - (cost - from_page));
}

bool ShownPage::PassedOverInRun(const QStringRef& tag) {
  const QStringRef name = NameOf(tag);
  const bool quote = Named(name, "blockquote");
  if (quote && Closes(tag) && quotes_passed_over_ > 0) {
    --quotes_passed_over_;
    return true;
  }
  if (run_ == NO_ITEM) return false;
  if (quote && !Closes(tag)) {
    ++quotes_passed_over_;
    return true;
  }
  return Named(name, "br") || Named(name, "hr");
}

void ShownPage::EndRun() {
  if (run_ == NO_ITEM) return;
  auto counted = [](int n, const QString& one, const QString& many) {
    return n == 1 ? one : many.arg(n);
  };
  QString what;
  if (run_rows_ > 0) what = counted(run_rows_, SHOWN_ONE_ROW, SHOWN_ROWS);
  if (run_paragraphs_ > 0) {
    if (!what.isEmpty()) what += QStringLiteral(", ");
    what += counted(run_paragraphs_, SHOWN_ONE_MESSAGE, SHOWN_MESSAGES);
  }
  const QString mark =
      QStringLiteral("<i>") + HtmlEscaped(SHOWN_LIST_CUT_MARK.arg(what)) + QStringLiteral("</i>");
  // Rows left out of a table get a row of the table; anything else a paragraph.
  if (run_ == ROW) {
    shown_ += QStringLiteral("<tr><td colspan='3'>") + mark + QStringLiteral("</td></tr>");
  } else {
    shown_ += QStringLiteral("<p>") + mark + QStringLiteral("</p>");
  }
  // A mark is laid out as any row is, so that a page of many runs stays bounded too.
  Spend(SHOWN_BLOCK_COST + mark.size());
  run_ = NO_ITEM;
  run_rows_ = 0;
  run_paragraphs_ = 0;
}

void ShownPage::CloseList(bool table) {
  while (!lists_.empty()) {
    const bool was_table = lists_.back().table;
    lists_.pop_back();
    if (was_table == table) return;
  }
}
