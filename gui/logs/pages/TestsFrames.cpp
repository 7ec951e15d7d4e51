#include "TestsFrames.h"

#include <QBrush>
#include <QColor>
#include <QStringRef>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <vector>

#include "MessageTimes.h"

const QString kTestsFrameOpen = QStringLiteral(
    "<table width='100%' cellspacing='0' cellpadding='0' border='1' style='background-color: "
    "#A7A7A7;border-color:#A7A7A7;border-collapse: collapse;border-spacing: 0;'>");
const QString kTestsFrameRowOpen = QStringLiteral("<tr><td>");
const QString kTestsTableOpen =
    QStringLiteral("<table width ='100%' cellspacing='0' cellpadding='5'>");
const QString kTableClose = QStringLiteral("</table>");
const QString kTestsFrameRowClose = QStringLiteral("</td></tr>");

namespace {

// A view lays a table in a table cell out twice for each time it lays out the cell: once
// to learn how wide its columns would be, then at the widths taken. The tests table's frame
// is a table around the table of test rows, so every message of a test was laid out four
// times. A view shows the table of rows without it, marked by a border colour that has no
// border to colour, and draws the frame's border around it as a frame of the document
// (FrameTestsTables), which is laid out once.
const QString kShownTestsTableOpen = QStringLiteral(
    "<table width ='100%' cellspacing='0' cellpadding='5' "
    "style='border-color:#A7A7A7;'>");
const QColor kTestsFrameColour(0xA7, 0xA7, 0xA7);

bool IsShownTestsTable(const QTextFrame* frame) {
  const QTextTable* table = qobject_cast<const QTextTable*>(frame);
  if (table == nullptr) return false;
  const QTextTableFormat format = table->format();
  return format.border() == 0 && format.hasProperty(QTextFormat::FrameBorderBrush) &&
         format.borderBrush().color() == kTestsFrameColour;
}

// An empty block a frame brings, which nothing in it shows: hidden, as the view hides such a
// block beside a table.
void HideIfEmpty(QTextBlock block) {
  if (block.isValid() && block.length() == 1) block.setVisible(false);
}

// Puts each tests table of `document` in frames that draw the border of its frame table on
// its four sides, a line of the frame's colour around the rows, where the rows take the place
// they take in the frame table.
void FrameTestsTables(QTextDocument* document) {
  std::vector<QTextTable*> tables;
  std::vector<QTextFrame*> walked = {document->rootFrame()};
  while (!walked.empty()) {
    QTextFrame* frame = walked.back();
    walked.pop_back();
    for (QTextFrame* child : frame->childFrames()) {
      if (IsShownTestsTable(child)) {
        tables.push_back(static_cast<QTextTable*>(child));
      } else {
        walked.push_back(child);
      }
    }
  }
  if (tables.empty()) return;
  QTextFrameFormat lines;  // the lines, its background showing in the margins of the inner one
  lines.setBackground(kTestsFrameColour);
  lines.setLeftMargin(2);
  lines.setTopMargin(2);
  lines.setRightMargin(1);
  lines.setBottomMargin(0);
  QTextFrameFormat inside;
  inside.setBackground(Qt::white);
  inside.setLeftMargin(1);
  inside.setTopMargin(1);
  inside.setRightMargin(1);
  inside.setBottomMargin(1);
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.beginEditBlock();  // one change for the view to take in
  // From the last, so that the positions of those before stay where they are.
  for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
    QTextTable* table = *it;
    QTextTableFormat format = table->format();
    format.clearProperty(QTextFormat::FrameBorderBrush);
    format.setLeftMargin(0);
    format.setTopMargin(0);
    format.setRightMargin(0);
    format.setBottomMargin(0);
    table->setFormat(format);
    cursor.setPosition(table->firstPosition() - 1);
    cursor.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    QTextFrame* outer = cursor.insertFrame(lines);
    cursor.setPosition(table->firstPosition() - 1);
    cursor.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    QTextFrame* inner = cursor.insertFrame(inside);
    if (outer == nullptr || inner == nullptr) continue;
    HideIfEmpty(document->findBlock(outer->firstPosition() - 1));
    HideIfEmpty(document->findBlock(outer->firstPosition()));
    HideIfEmpty(document->findBlock(inner->lastPosition() + 1));
    // The view lays the line breaks after a table out from the table's last line.
    const QTextBlock after = document->findBlock(outer->lastPosition() + 1);
    if (after.isValid() && after.text().startsWith(QChar::LineSeparator)) {
      cursor.setPosition(after.position());
      cursor.deleteChar();
    }
  }
  cursor.endEditBlock();
  document->setUndoRedoEnabled(undo);
}

// The table of rows in `frame` when `frame` is a tests table's frame as a page writes it: one
// cell with a collapsed border of the frame's colour, around that table alone; else null.
QTextTable* RowsInTestsFrame(QTextTable* frame) {
  const QTextTableFormat format = frame->format();
  if (!format.borderCollapse() || format.borderBrush().style() != Qt::SolidPattern ||
      format.borderBrush().color() != kTestsFrameColour) {
    return nullptr;
  }
  return RowsInBorder(frame);
}

}  // namespace

QTextTable* RowsInBorder(QTextTable* outer) {
  const QTextTableFormat format = outer->format();
  if (format.border() <= 0 || outer->rows() != 1 || outer->columns() != 1) return nullptr;
  const QList<QTextFrame*> children = outer->childFrames();
  QTextTable* rows = children.size() == 1 ? qobject_cast<QTextTable*>(children[0]) : nullptr;
  if (rows == nullptr || rows->format().border() != 0) return nullptr;
  // Nothing but the rows in the cell: its first block holds the rows, its last follows them.
  const QTextTableCell cell = outer->cellAt(0, 0);
  if (rows->firstPosition() - 1 != cell.firstPosition() ||
      rows->lastPosition() + 1 != cell.lastPosition()) {
    return nullptr;
  }
  return rows;
}

void EdgeOutermostCells(QTextTable* table, qreal width, const QBrush& brush) {
  const qreal table_padding = table->format().cellPadding();
  const auto edge = [&](QTextTableCellFormat& cell, QTextFormat::Property padding,
                        QTextFormat::Property border, QTextFormat::Property style,
                        QTextFormat::Property border_brush) {
    const qreal own = cell.hasProperty(padding) ? cell.doubleProperty(padding) : table_padding;
    cell.setProperty(padding, std::max<qreal>(0, own - width));
    cell.setProperty(border, width);
    cell.setProperty(style, QTextFrameFormat::BorderStyle_Solid);
    cell.setProperty(border_brush, brush);
  };
  const int rows = table->rows();
  const int columns = table->columns();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (row != 0 && row != rows - 1 && column != 0 && column != columns - 1) continue;
      QTextTableCell cell = table->cellAt(row, column);
      if (cell.row() != row || cell.column() != column) continue;
      QTextTableCellFormat edges = cell.format().toTableCellFormat();
      if (column == 0) {
        edge(edges, QTextFormat::TableCellLeftPadding, QTextFormat::TableCellLeftBorder,
             QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush);
      }
      if (column + cell.columnSpan() == columns) {
        edge(edges, QTextFormat::TableCellRightPadding, QTextFormat::TableCellRightBorder,
             QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellRightBorderBrush);
      }
      if (row == 0) {
        edge(edges, QTextFormat::TableCellTopPadding, QTextFormat::TableCellTopBorder,
             QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush);
      }
      if (row + cell.rowSpan() == rows) {
        edge(edges, QTextFormat::TableCellBottomPadding, QTextFormat::TableCellBottomBorder,
             QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellBottomBorderBrush);
      }
      cell.setFormat(edges);
    }
  }
}

QString WithoutTestsFrames(const QString& html) {
  static const QString kOpen = kTestsFrameOpen + kTestsFrameRowOpen + kTestsTableOpen;
  static const QString kClose = kTableClose + kTestsFrameRowClose + kTableClose;
  if (!html.contains(kOpen)) return html;
  static const QString kTableOpen = QStringLiteral("<table");
  QString shown;
  shown.reserve(html.size());
  int from = 0;
  int depth = 0;  // of the tables open at `from`
  for (int open = html.indexOf(kOpen); open >= 0; open = html.indexOf(kOpen, from)) {
    // Test rows hold no table, so the first close after the rows is theirs and the frame's.
    const int close = html.indexOf(kClose, open + kOpen.size());
    if (close < 0) break;
    const QStringRef before = html.midRef(from, open - from);
    depth += before.count(kTableOpen) - before.count(kTableClose);
    // A table without rows is shown as nothing, its frame as an empty box; and in a table's
    // cell (a page of all modules) frames would not keep the widths of the rows' columns.
    if (close == open + kOpen.size() || depth > 0) {
      shown += html.midRef(from, close + kClose.size() - from);
      from = close + kClose.size();
      continue;
    }
    shown += html.midRef(from, open - from);
    shown += kShownTestsTableOpen;
    shown += html.midRef(open + kOpen.size(), close - open - kOpen.size());
    shown += kTableClose;
    from = close + kClose.size();
  }
  shown += html.midRef(from);
  return shown;
}

// Sets `html` in `view` laid out once. A page taller than the view brings up the vertical
// scroll bar, which narrows it: the view would lay the page out at its old width, then again
// for the bar and once more for the resize that follows, and a page of many table rows takes
// a long time each. With the bar already up it is laid out once at the width it keeps; a page
// that turns out to fit loses the bar again, and laying a page that short out again is cheap.
// Nothing is laid out before the tests tables have their frames and the messages' times their
// width.
void SetHtmlLaidOutOnce(QTextEdit* view, const QString& html) {
  const Qt::ScrollBarPolicy policy = view->verticalScrollBarPolicy();
  if (policy == Qt::ScrollBarAsNeeded) view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QTextDocument* document = view->document();
  const QSizeF page = document->pageSize();
  document->setPageSize(QSizeF(0, 0));
  view->setHtml(html);
  DrawTestsFramesOnFourSides(*document);
  FrameTestsTables(document);
  KeepMessageTimesOnOneLine(view);
  document->setPageSize(page);
  view->setVerticalScrollBarPolicy(policy);
}

// Qt draws a collapsed border's right and bottom lines inside the cell, and a cell's border
// before what the cell holds: the rows' backgrounds, which fill the frame's cell, paint over
// those two lines. So the rows draw the frame instead, as edges of their outermost cells
// painted over their own backgrounds, and the frame's border keeps its room unseen. The lines
// touch the rows, as a browser draws them, and at a page break only the sides go on.
void DrawTestsFramesOnFourSides(QTextDocument& document) {
  const std::vector<QTextTable*> frames =
      TablesWhere(document, [](QTextTable* table) { return RowsInTestsFrame(table) != nullptr; });
  if (frames.empty()) return;
  const bool undo = document.isUndoRedoEnabled();
  if (undo) document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();  // one change for a view to take in
  for (QTextTable* frame : frames) {
    QTextTableFormat format = frame->format();
    EdgeOutermostCells(RowsInTestsFrame(frame), format.border(), format.borderBrush());
    format.setBorderBrush(Qt::transparent);
    frame->setFormat(format);
  }
  cursor.endEditBlock();
  if (undo) document.setUndoRedoEnabled(true);
}

std::vector<QTextTable*> TablesWhere(const QTextDocument& document,
                                     const std::function<bool(QTextTable*)>& wanted) {
  std::vector<QTextTable*> tables;
  std::vector<QTextFrame*> walked = {document.rootFrame()};
  while (!walked.empty()) {
    QTextFrame* frame = walked.back();
    walked.pop_back();
    const QList<QTextFrame*> children = frame->childFrames();
    walked.insert(walked.end(), children.begin(), children.end());
    QTextTable* table = qobject_cast<QTextTable*>(frame);
    if (table != nullptr && wanted(table)) tables.push_back(table);
  }
  return tables;
}
