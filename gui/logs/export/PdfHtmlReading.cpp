#include "PdfHtmlReading.h"

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <vector>

#include "PdfLayoutDevice.h"
#include "core/HtmlTags.h"

namespace pdf_export {
namespace {

// Marks, in the first read, the end of a cell's last paragraph read there: a character of
// private use, which the reader keeps and no log writes (a page that holds one is read at
// once).
constexpr char16_t kEndOfRead = 0xE000;

// An element open in the page: where its opening tag stands.
struct OpenElement {
  QString name;
  int tag_from = 0;
  int tag_to = 0;      // past the tag's '>'
  int paragraphs = 0;  // the paragraphs read directly in it, for a cell
  int cell = -1;       // its entry in the cells read in steps, once it is one
};

// A cell whose paragraphs past the first step are read in steps: the elements it stands in,
// from the outermost, itself last; where its paragraphs are parted; and where it closes.
struct SteppedCell {
  std::vector<OpenElement> chain;
  std::vector<int> parts;  // the starts of the steps' first paragraphs
  int end = 0;
};

bool IsVoid(const QString& name) {
  static const char* const kVoid[] = {"br",  "img",  "hr",   "meta", "input", "link",
                                      "col", "area", "base", "wbr",  "param", "source"};
  for (const char* v : kVoid) {
    if (name == QLatin1String(v)) return true;
  }
  return false;
}

bool IsLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The page's cells of more than `per_step` paragraphs, in its order, and the styles before the
// first of them; false when the page is not one the steps read as it stands: then it is read
// at once.
bool FindSteppedCells(const QString& html, int per_step, std::vector<SteppedCell>* cells,
                      QString* styles) {
  std::vector<OpenElement> open;
  // A paragraph closed directly in the cell on top: where the next may part.
  bool after_paragraph = false;
  int i = 0;
  while (i < html.size()) {
    const int lt = html.indexOf(QLatin1Char('<'), i);
    if (lt < 0) break;
    if (lt > i) after_paragraph = false;  // text between the cell's paragraphs
    if (html.midRef(lt, 4) == QLatin1String("<!--")) return false;
    const int end = HtmlTagClosedAt(html, lt);
    if (end < 0) return false;
    const bool closing = lt + 1 < html.size() && html.at(lt + 1) == QLatin1Char('/');
    int n = lt + (closing ? 2 : 1);
    while (n < end && IsLetter(html.at(n))) ++n;
    const QString name = html.mid(lt + (closing ? 2 : 1), n - lt - (closing ? 2 : 1)).toLower();
    if (name.isEmpty()) return false;
    i = end;
    if (closing) {
      auto it = std::find_if(open.rbegin(), open.rend(),
                             [&](const OpenElement& e) { return e.name == name; });
      // A close of nothing open, or of an element that leaves others open inside it, is not
      // read as this reads it.
      if (it != open.rbegin()) return false;
      const OpenElement closed = open.back();
      open.pop_back();
      if (closed.cell >= 0) (*cells)[static_cast<size_t>(closed.cell)].end = lt;
      after_paragraph =
          name == QLatin1String("p") && !open.empty() && open.back().name == QLatin1String("td");
      continue;
    }
    if (name == QLatin1String("style") || name == QLatin1String("script")) {
      const int close = html.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
      if (close < 0) return false;
      const int close_end = HtmlTagClosedAt(html, close);
      if (close_end < 0) return false;
      // The styles apply to all that follows them: the steps read them first.
      if (name == QLatin1String("style")) {
        if (!cells->empty()) return false;
        *styles += html.mid(lt, close_end - lt);
      }
      i = close_end;
      after_paragraph = false;
      continue;
    }
    const bool self_closed = html.at(end - 2) == QLatin1Char('/');
    if (name == QLatin1String("p") && !open.empty() && open.back().name == QLatin1String("td") &&
        (open.back().paragraphs == 0 || after_paragraph)) {
      OpenElement& cell = open.back();
      if (cell.paragraphs > 0 && cell.paragraphs % per_step == 0 &&
          html.midRef(lt - 4, 4).compare(QLatin1String("</p>"), Qt::CaseInsensitive) == 0) {
        if (cell.cell < 0) {
          cell.cell = static_cast<int>(cells->size());
          cells->push_back({open, {}, 0});
        }
        (*cells)[static_cast<size_t>(cell.cell)].parts.push_back(lt);
      }
      ++cell.paragraphs;
    } else if (!open.empty() && open.back().name == QLatin1String("td")) {
      // Anything else in the cell between its paragraphs: the cell is read as it stands.
      if (open.back().cell < 0) open.back().paragraphs = -(1 << 30);
    }
    after_paragraph = false;
    if (IsVoid(name) || self_closed) continue;
    open.push_back({name, lt, end, 0, -1});
  }
  if (!open.empty()) return false;
  for (const SteppedCell& cell : *cells) {
    if (cell.end <= cell.parts.back()) return false;
  }
  return true;
}

// The cell the first read of `document` left `cell` in: where its paragraphs read there end,
// the mark taken out. -1 when it is not there.
int TakeMark(QTextDocument& document, int from) {
  const QTextCursor found = document.find(QString(QChar(kEndOfRead)), from);
  if (found.isNull()) return -1;
  QTextCursor cursor(found);
  cursor.removeSelectedText();
  return cursor.position();
}

// The innermost table of `step`, a step's page read, whose one cell holds the step's
// paragraphs: each table around it holds the one cell that goes on, `tables` deep; null when
// the document does not nest so.
QTextTable* InnermostTable(QTextDocument& step, int tables) {
  QTextFrame* frame = step.rootFrame();
  QTextTable* table = nullptr;
  for (int level = 0; level < tables; ++level) {
    const QList<QTextFrame*> children = frame->childFrames();
    table = children.size() == 1 ? qobject_cast<QTextTable*>(children.first()) : nullptr;
    if (table == nullptr || table->rows() != 1) return nullptr;
    frame = table;
  }
  return table;
}

}  // namespace

bool ReadHtmlInSteps(QTextDocument& document, const QString& html, int per_step,
                     const ReadGoOn& go_on, const ReadEstimate& estimate,
                     const std::function<void(QTextDocument&)>& first_read) {
  std::vector<SteppedCell> cells;
  QString styles;
  const bool stepped = per_step > 0 && !html.contains(QChar(kEndOfRead)) &&
                       FindSteppedCells(html, per_step, &cells, &styles) && !cells.empty();
  if (!stepped) {
    if (!go_on(0, html.size(), html.size(), estimate ? estimate(html) : -1)) return false;
    document.setHtml(html);
    return true;
  }
  // The first read: the page without the paragraphs the steps read, each cell's last one read
  // marked at its end.
  QString first;
  int at = 0;
  for (const SteppedCell& cell : cells) {
    const int cut = cell.parts.front();
    // The paragraph before the cut ends with its "</p>".
    first += html.midRef(at, cut - 4 - at);
    first += QChar(kEndOfRead);
    first += html.midRef(cut - 4, 4);
    at = cell.end;
  }
  first += html.midRef(at);
  qint64 cut_out = 0;
  for (const SteppedCell& cell : cells) cut_out += cell.end - cell.parts.front();
  if (!go_on(0, html.size() - cut_out, html.size(), estimate ? estimate(first) : -1)) {
    return false;
  }
  document.setHtml(first);
  first = QString();
  if (first_read) first_read(document);

  qint64 done = html.size() - cut_out;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  int mark_from = 0;
  for (const SteppedCell& cell : cells) {
    int position = TakeMark(document, mark_from);
    if (position < 0) {
      cursor.endEditBlock();
      document.setHtml(html);
      return true;
    }
    int tables = 0;
    QString open = styles;
    QString close;
    for (const OpenElement& e : cell.chain) {
      if (e.name == QLatin1String("table")) ++tables;
      open += html.midRef(e.tag_from, e.tag_to - e.tag_from);
      close.prepend(QStringLiteral("</") + e.name + QLatin1Char('>'));
    }
    for (size_t part = 0; part < cell.parts.size(); ++part) {
      const int from = cell.parts[part];
      const int to = part + 1 < cell.parts.size() ? cell.parts[part + 1] : cell.end;
      if (!go_on(done, done + to - from, html.size(), 0)) {
        cursor.endEditBlock();
        return false;
      }
      QTextDocument step;
      LayOutLike(document, step);
      step.setHtml(open + html.midRef(from, to - from) + close);
      QTextTable* innermost = InnermostTable(step, tables);
      if (innermost == nullptr) {
        cursor.endEditBlock();
        document.setHtml(html);
        return true;
      }
      const QTextTableCell in_step = innermost->cellAt(0, 0);
      QTextCursor source(&step);
      source.setPosition(in_step.firstPosition());
      const QTextBlock head = source.block();
      source.setPosition(in_step.lastPosition(), QTextCursor::KeepAnchor);
      const QTextDocumentFragment read = source.selection();
      cursor.setPosition(position);
      cursor.insertBlock(head.blockFormat(), head.charFormat());
      cursor.insertFragment(read);
      position = cursor.position();
      done += to - from;
    }
    mark_from = position;
  }
  cursor.endEditBlock();
  return true;
}

}  // namespace pdf_export
