#include "PdfPageArrangement.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "PdfLayoutDevice.h"
#include "logs/pages/MessageTimes.h"
#include "logs/pages/TestsFrames.h"

namespace pdf_export {
namespace {

// line is laid out in a time that grows with its square, so one longer than kLongStretch is
// parted every kLongStretch characters (a shorter one wraps anywhere, as it does on screen, at
// little cost). A block is itemized again for every page it is drawn on, so one longer than
// kLongBlock is parted at the last place a line may break before the limit. Each part starts a
// line, and a PDF reader's text of it is the text as logged, with a line end at each part; a
// paragraph of a few thousand characters stays whole.
constexpr int kLongStretch = 2000;
constexpr int kLongBlock = 20000;

// The places where the graphemes of a text end, walked forward only: a letter with a long run
// of combining marks is crossed once, however many parts fall inside it.
class GraphemeEnds {
 public:
  explicit GraphemeEnds(const QString& text)
      : text_(text),
        finder_(QTextBoundaryFinder::Grapheme, text),
        next_(finder_.toNextBoundary()) {}

  // The last end at or before `limit` and after `after`; else `limit` itself, moved off the
  // middle of a surrogate pair.
  int AtOrBefore(int limit, int after) {
    while (next_ >= 0 && next_ <= limit) {
      last_ = next_;
      next_ = finder_.toNextBoundary();
    }
    if (last_ > after) return last_;
    if (limit > 0 && limit < text_.size() && text_.at(limit).isLowSurrogate() &&
        text_.at(limit - 1).isHighSurrogate()) {
      ++limit;
    }
    return limit;
  }

 private:
  const QString& text_;
  QTextBoundaryFinder finder_;
  int next_;
  int last_ = 0;
};

// The places where `text` is parted, in order, found in one pass.
std::vector<int> PartsOf(const QString& text) {
  std::vector<int> parts;
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  GraphemeEnds characters(text);
  int from = 0;      // where the current part starts
  int previous = 0;  // the last place at or after `from` where a line may break
  for (int at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
    for (int limit = std::max(previous, from) + kLongStretch; at > limit;
         limit = from + kLongStretch) {
      from = characters.AtOrBefore(limit, from);
      parts.push_back(from);
    }
    if (at - from > kLongBlock && previous > from) {
      from = previous;
      parts.push_back(from);
    }
    previous = at;
  }
  return parts;
}

// How far the arrangement has got, told through `go_on`: each pass takes its share of
// kArrangedShares, the long rows and the tests tables most, as they move the blocks of long
// cells; a tests table is unwrapped in one step, expected to take as long a block as the rows
// moved before it took.
class Arranging {
 public:
  Arranging(const QTextDocument& document, const GoOn& go_on)
      : go_on_(go_on), blocks_(std::max(1, document.blockCount())) {}

  // `done` of `all` of the pass from `from` to `to`.
  bool At(int from, int to, qint64 done, qint64 all) {
    return go_on_(Share(from, to, done, all), Share(from, to, done, all), 0);
  }
  // The blocks of the document moved in the pass from `from` to `to`, with the time they took.
  bool Moved(int from, int to, qint64 blocks) {
    if (!moving_.isValid()) moving_.start();
    moved_ += blocks;
    return At(from, to, moved_, blocks_);
  }
  // A step of `blocks` blocks that tells nothing until it ends, done once `done` of `all`
  // blocks of the pass from `from` to `to` are.
  bool Step(int from, int to, qint64 done, qint64 blocks, qint64 all) {
    const qint64 expected_ms =
        moved_ > 0 ? static_cast<qint64>(moving_.elapsed() * kStepPerMoved * blocks / moved_) : 0;
    return go_on_(Share(from, to, done, all), Share(from, to, done + blocks, all), expected_ms);
  }
  int blocks() const { return blocks_; }

 private:
  // A block unwrapped with its tests table takes about this many times as long as a block
  // moved into rows (1.46 for a test of 500,000 messages).
  static constexpr double kStepPerMoved = 1.5;
  static int Share(int from, int to, qint64 done, qint64 all) {
    return from + static_cast<int>((to - from) * std::min(done, all) / std::max<qint64>(1, all));
  }
  const GoOn& go_on_;
  const int blocks_;
  qint64 moved_ = 0;
  QElapsedTimer moving_;
};

// The passes' shares of kArrangedShares: each ends where the next starts.
constexpr int kLongBlocksEnd = 50;
constexpr int kLongRowsEnd = 450;
constexpr int kTestsTablesEnd = 950;

bool PartLongBlocks(QTextDocument& document, QTextCursor& cursor, Arranging& arranging) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!arranging.At(0, kLongBlocksEnd, block.blockNumber(), arranging.blocks())) return false;
    const QString text = block.text();
    if (text.size() <= kLongStretch) continue;
    const std::vector<int> parts = PartsOf(text);
    // From the last, so that the places before stay where they were.
    for (auto at = parts.rbegin(); at != parts.rend(); ++at) {
      cursor.setPosition(block.position() + *at);
      cursor.insertBlock();
    }
  }
  return true;
}

// Drawing a page walks the blocks of a table cell from the cell's first, while the rows of a
// table are looked up: a cell over P pages of B blocks costs P x B, and each page of a test
// with 10,000 messages took 12 ms. So a cell of more than kRowBlocks blocks is moved, that many
// blocks at a time, into rows added below it, in tables that draw nothing between rows. The
// added rows take the cells' formats, padded at each join as the blocks there were spaced, so
// the page looks the same. The long row keeps the first block of each cell alone, a row of a
// line beside its status picture, which the page keeps whole (KeepPicturesWithTheirRows).
constexpr int kRowBlocks = 50;

// Marks the cells of a row added below a long row: they carry on the cells above them.
constexpr int kContinuesRowAbove = QTextFormat::UserProperty + 1;

// The rows a cell of `blocks` blocks takes, and the first block of each.
int RowsFor(int blocks) { return blocks <= kRowBlocks ? 1 : 2 + (blocks - 2) / kRowBlocks; }
size_t PartStart(int part) {
  return part == 0 ? 0 : 1 + static_cast<size_t>(part - 1) * kRowBlocks;
}

void CollectTables(QTextFrame* frame, std::vector<QTextTable*>& tables) {
  for (QTextFrame* child : frame->childFrames()) {
    if (QTextTable* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
    CollectTables(child, tables);
  }
}

// The blocks of `cell`, or none when it holds a frame of its own (a table), which stays whole.
std::vector<QTextBlock> BlocksOf(const QTextTableCell& cell) {
  std::vector<QTextBlock> blocks;
  for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
    if (it.currentFrame() != nullptr) return {};
    blocks.push_back(it.currentBlock());
  }
  return blocks;
}

bool SplitLongRow(QTextTable* table, int row, QTextCursor& cursor, Arranging& arranging) {
  const int columns = table->columns();
  std::vector<std::vector<QTextBlock>> cells(static_cast<size_t>(columns));
  int rows = 1;
  for (int column = 0; column < columns; ++column) {
    const QTextTableCell cell = table->cellAt(row, column);
    if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1 ||
        cell.columnSpan() != 1) {
      return true;
    }
    cells[static_cast<size_t>(column)] = BlocksOf(cell);
    const int blocks = static_cast<int>(cells[static_cast<size_t>(column)].size());
    rows = std::max(rows, RowsFor(blocks));
  }
  if (rows == 1) return true;
  table->insertRows(row + 1, rows - 1);
  for (int column = 0; column < columns; ++column) {
    const std::vector<QTextBlock>& blocks = cells[static_cast<size_t>(column)];
    QTextTableCell first = table->cellAt(row, column);
    const QTextTableCellFormat format = first.format().toTableCellFormat();
    for (int added = 1; added < rows; ++added) {
      // A cell drops the margins of its first and last blocks: the space between two blocks
      // of the cell comes back as padding.
      const size_t start = PartStart(added);
      QTextTableCellFormat joined = format;
      joined.setTopPadding(start < blocks.size()
                               ? std::max(blocks[start - 1].blockFormat().bottomMargin(),
                                          blocks[start].blockFormat().topMargin())
                               : 0);
      if (added < rows - 1) joined.setBottomPadding(0);
      joined.setProperty(kContinuesRowAbove, true);
      table->cellAt(row + added, column).setFormat(joined);
    }
    QTextTableCellFormat above = format;
    above.setBottomPadding(0);
    first.setFormat(above);
    // From the last part, so that each part is moved once.
    for (int added = rows - 1; added >= 1; --added) {
      const size_t start = PartStart(added);
      if (start >= blocks.size()) continue;
      if (!arranging.Moved(kLongBlocksEnd, kLongRowsEnd,
                           static_cast<qint64>(
                               std::min(blocks.size() - start, static_cast<size_t>(kRowBlocks))))) {
        return false;
      }
      const QTextBlockFormat block_format = blocks[start].blockFormat();
      cursor.setPosition(blocks[start].position());
      cursor.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
      const QTextDocumentFragment part = cursor.selection();
      cursor.removeSelectedText();
      cursor.deletePreviousChar();  // the block left empty
      cursor.setPosition(table->cellAt(row + added, column).firstPosition());
      cursor.setBlockFormat(block_format);
      cursor.insertFragment(part);
    }
  }
  return true;
}

bool SplitLongRows(QTextDocument& document, QTextCursor& cursor, Arranging& arranging) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  for (QTextTable* table : tables) {
    const QTextTableFormat format = table->format();
    if (format.border() != 0 || format.cellSpacing() != 0 || format.headerRowCount() != 0) continue;
    for (int row = table->rows() - 1; row >= 0; --row) {
      if (!arranging.Moved(kLongBlocksEnd, kLongRowsEnd, 0) ||
          !SplitLongRow(table, row, cursor, arranging)) {
        return false;
      }
    }
  }
  return true;
}

// A tests table is a one-cell bordered table around a table of rows. Laid out inside that
// cell, the rows are laid out again for every page they reach, and the border of the cell is
// drawn for every page it spans each time a page is drawn: a tests table over P pages costs
// P x P. So where the rows hold more than kBorderedBlocks blocks, they take the place of the
// table around them, and their outermost cells take its border as edges of their own, each
// over a page or two. The text keeps its place within each cell; the rows are as wide as the
// table around them was.
constexpr int kBorderedBlocks = 400;

int BlocksIn(const QTextDocument& document, const QTextFrame* frame) {
  return document.findBlock(frame->lastPosition()).blockNumber() -
         document.findBlock(frame->firstPosition()).blockNumber() + 1;
}

// The padding of a cell at one side, as the layout takes it: its own or its table's.
qreal PaddingOf(const QTextTableCellFormat& format, QTextFormat::Property side, qreal table) {
  return format.hasProperty(side) ? format.doubleProperty(side) : table;
}

// The table of rows inside `outer` when `outer` is a bordered one-cell table around it alone
// and the rows are long; else null.
QTextTable* LongRowsInBorder(const QTextDocument& document, QTextTable* outer) {
  QTextTable* inner = RowsInBorder(outer);
  return inner != nullptr && BlocksIn(document, inner) > kBorderedBlocks ? inner : nullptr;
}

// A table of rows taken out of its frame before the page was read whole
// (TakeLongTestsTablesOutEarly) holds the frame's border, its width and brush, for the edges
// of its rows once they are all there.
constexpr int kFrameBorderWidth = QTextFormat::UserProperty + 2;
constexpr int kFrameBorderBrush = QTextFormat::UserProperty + 3;

// Puts `inner` in the place of `outer`, the tests table around it, as wide as `outer` was; the
// frame's border kept on `inner` for its edges.
void TakeOutOfFrame(QTextCursor& cursor, QTextTable* outer, QTextTable* inner) {
  const QTextTableFormat format = outer->format();
  QBrush brush = format.borderBrush();
  if (brush.style() == Qt::NoBrush) brush = Qt::black;  // as the layout draws a border
  QTextTableFormat rows = inner->format();
  rows.setWidth(format.width());
  rows.setProperty(kFrameBorderWidth, format.border());
  rows.setProperty(kFrameBorderBrush, brush);
  inner->setFormat(rows);
  cursor.setPosition(inner->firstPosition() - 1);
  cursor.setPosition(inner->lastPosition() + 1, QTextCursor::KeepAnchor);
  const QTextDocumentFragment part = cursor.selection();
  const int at = outer->firstPosition() - 1;
  cursor.setPosition(at);
  cursor.setPosition(outer->lastPosition() + 1, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.setPosition(at);
  cursor.insertFragment(part);
}

// The tables of `document` taken out of their frames, each framed by edges of its own rows.
void EdgeTablesTakenOut(QTextDocument& document) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  for (QTextTable* table : tables) {
    QTextTableFormat format = table->format();
    if (!format.hasProperty(kFrameBorderWidth)) continue;
    EdgeOutermostCells(table, format.doubleProperty(kFrameBorderWidth),
                       format.brushProperty(kFrameBorderBrush));
    format.clearProperty(kFrameBorderWidth);
    format.clearProperty(kFrameBorderBrush);
    table->setFormat(format);
  }
}

bool UnwrapLongTestsTables(QTextDocument& document, QTextCursor& cursor, Arranging& arranging) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  std::vector<QPointer<QTextTable>> outers;
  qint64 all = 0;  // the blocks to unwrap
  for (QTextTable* table : tables) {
    if (const QTextTable* inner = LongRowsInBorder(document, table)) {
      outers.emplace_back(table);
      all += BlocksIn(document, inner);
    }
  }
  qint64 done = 0;
  // From the last, so that the places before stay where they were.
  for (auto it = outers.rbegin(); it != outers.rend(); ++it) {
    QTextTable* outer = *it;
    QTextTable* inner = outer != nullptr ? LongRowsInBorder(document, outer) : nullptr;
    const qint64 blocks = inner != nullptr ? BlocksIn(document, inner) : 0;
    if (!arranging.Step(kLongRowsEnd, kTestsTablesEnd, done, blocks, all)) return false;
    done += blocks;
    if (inner != nullptr) TakeOutOfFrame(cursor, outer, inner);
  }
  return true;
}

// Qt breaks a table row across pages cell by cell: the lines of a cell that pass the page's
// foot move to the next page, and the row moves whole only when the first line of every cell
// has moved. A status picture is taller than the line of text beside it, so a foot that falls
// between the two printed a row's text on one page and its picture on the next. The first line
// of a cell moves when the row's top, the cell's inset above, the line and the cell's inset
// below pass the foot: so in a row that shows a picture the cells' paddings make that sum one
// for all its cells, and they move together. The row keeps its height and its text its place:
// a cell of one line is padded up to the largest sum (above its text as far as its alignment
// takes it up), or down to the sum of a cell of more lines that holds the row taller anyway;
// a cell of more lines is padded up only when the row below carries it on (a long row moved
// into rows). What a padded cell carries on below starts as much higher, where it was.

// A first line laid out without a width to wrap it: the page lays out the same text on it
// unless the page's width wraps it sooner.
constexpr qreal kUnwrapped = 1e7;

struct RowCell {
  QTextTableCell cell;
  QTextTableCellFormat format;
  qreal above = 0;  // the cell's inset above its first line: padding and border
  qreal below = 0;  // below its last line: padding and border
  qreal top_padding = 0;
  qreal padding = 0;  // its bottom padding alone
  qreal raised = 0;   // the share of a change put above its text, which keeps its place there
  qreal first = 0;    // the height of its first line
  qreal next = 0;     // of the line after it; 0 when there is none
  bool more = false;  // it holds more than its first line
  qreal sum() const { return above + first + below; }
};

// The heights of the first two lines of `block`, in `heights`; how many it has of the two.
int FirstLinesOf(const QTextBlock& block, qreal heights[2]) {
  QTextLayout* layout = block.layout();
  layout->beginLayout();
  int lines = 0;
  for (; lines < 2; ++lines) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);  // as the page's layout takes a line
    line.setLineWidth(kUnwrapped);
    heights[lines] = line.height();
  }
  layout->endLayout();
  layout->clearLayout();
  return lines;
}

bool HoldsPicture(const QTextBlock& block) {
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().charFormat().isImageFormat()) return true;
  }
  return false;
}

// The first block of `cell`; an invalid block when the cell starts with a frame (a table) or
// one follows its first block, which is laid out apart.
QTextBlock FirstBlockOf(const QTextTableCell& cell) {
  QTextFrame::iterator it = cell.begin();
  if (it.atEnd() || it.currentFrame() != nullptr) return {};
  const QTextBlock first = it.currentBlock();
  ++it;
  return it.atEnd() || it.currentFrame() == nullptr ? first : QTextBlock();
}

// The lines of `cell`, whose first block is `first`, as the page's layout starts it.
// The layout measures in pixels at kLayoutDpi, as the formats do (LayoutDevice).
void MeasureLines(const QTextTableCell& cell, const QTextBlock& first, RowCell* lines) {
  qreal heights[2] = {0, 0};
  const int count = FirstLinesOf(first, heights);
  lines->first = heights[0];
  if (count == 2) {
    lines->more = true;
    lines->next = heights[1];
  } else if (first.next().isValid() && first.next().position() <= cell.lastPosition()) {
    lines->more = true;
    if (FirstLinesOf(first.next(), heights) > 0) lines->next = heights[0];
  }
}

qreal BorderOf(const QTextTableCellFormat& format, QTextFormat::Property side) {
  return format.hasProperty(side) ? format.doubleProperty(side) : 0;
}

bool Same(qreal a, qreal b) { return std::abs(a - b) < 1.0 / 128; }

// The cell below `cell` when it carries `cell` on and holds text; else an invalid cell.
QTextTableCell CarriedOn(QTextTable* table, const QTextTableCell& cell) {
  const int row = cell.row() + cell.rowSpan();
  if (row >= table->rows()) return {};
  const QTextTableCell below = table->cellAt(row, cell.column());
  if (below.row() != row || !below.format().boolProperty(kContinuesRowAbove) ||
      below.lastPosition() == below.firstPosition()) {
    return {};
  }
  return below;
}

// Gives every cell of a row the sum `target`, by the rules above; false, changing nothing,
// when the row cannot keep its height so.
bool PadRowTo(QTextTable* table, std::vector<RowCell>& cells, qreal target) {
  // The row is at least as tall as a cell's first two lines with its insets.
  qreal held = 0;
  for (const RowCell& c : cells) {
    if (c.more) held = std::max(held, c.sum() + c.next);
  }
  const qreal padding = table->format().cellPadding();
  std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> changes;
  for (RowCell& c : cells) {
    const qreal by = target - c.sum();
    if (Same(by, 0)) continue;
    if (by < 0 && (c.more || c.sum() > held)) return false;
    // A cell of one line is shorter than its row, and placed in it by its alignment: padded
    // above as much as its alignment moves it up, its text stays. A cell of more lines is
    // padded below, its text starting the row.
    const qreal above = c.more ? 0 : by * c.raised;
    const qreal below = by - above;
    if (c.top_padding + above < 0 || c.padding + below < 0) return false;
    QTextTableCellFormat format = c.format;
    format.setTopPadding(c.top_padding + above);
    format.setBottomPadding(c.padding + below);
    changes.emplace_back(c.cell, format);
    // What the cell carries on below starts as much higher, where it was.
    const QTextTableCell carried = below > 0 ? CarriedOn(table, c.cell) : QTextTableCell();
    if (carried.isValid()) {
      QTextTableCellFormat on = carried.format().toTableCellFormat();
      const qreal top = PaddingOf(on, QTextFormat::TableCellTopPadding, padding);
      if (c.more && top < below) return false;
      on.setTopPadding(std::max<qreal>(0, top - below));
      changes.emplace_back(carried, on);
    } else if (c.more && below > 0) {
      return false;
    }
  }
  for (auto& change : changes) change.first.setFormat(change.second);
  return true;
}

bool KeepPicturesWithTheirRows(QTextDocument& document, Arranging& arranging) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  std::vector<RowCell> cells;
  qint64 all = 0;  // the rows of all the tables
  for (const QTextTable* table : tables) all += table->rows();
  qint64 done = 0;
  for (QTextTable* table : tables) {
    const QTextTableFormat format = table->format();
    // Collapsed borders share each edge between two cells: not laid out as the insets here.
    if (format.borderCollapse()) continue;
    const qreal padding = format.cellPadding();
    const int columns = table->columns();
    for (int row = 0; row < table->rows(); ++row) {
      if (!arranging.At(kTestsTablesEnd, kArrangedShares, done++, all)) return false;
      cells.clear();
      std::vector<QTextBlock> firsts;
      bool picture = false;
      for (int column = 0; column < columns; ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        const QTextBlock first = FirstBlockOf(cell);
        if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1 ||
            cell.columnSpan() != 1 || !first.isValid()) {
          break;
        }
        picture = picture || HoldsPicture(first);
        RowCell c;
        c.cell = cell;
        cells.push_back(c);
        firsts.push_back(first);
      }
      if (!picture || cells.size() < 2 || static_cast<int>(cells.size()) != columns) continue;
      for (size_t n = 0; n < cells.size(); ++n) {
        RowCell& c = cells[n];
        MeasureLines(c.cell, firsts[n], &c);
        c.format = c.cell.format().toTableCellFormat();
        c.top_padding = PaddingOf(c.format, QTextFormat::TableCellTopPadding, padding);
        c.padding = PaddingOf(c.format, QTextFormat::TableCellBottomPadding, padding);
        c.raised = c.format.verticalAlignment() == QTextCharFormat::AlignBottom   ? 1
                   : c.format.verticalAlignment() == QTextCharFormat::AlignMiddle ? 0.5
                                                                                  : 0;
        c.above = c.top_padding + BorderOf(c.format, QTextFormat::TableCellTopBorder);
        c.below = c.padding + BorderOf(c.format, QTextFormat::TableCellBottomBorder);
      }
      qreal longest = 0;  // the largest sum of a cell of more lines
      qreal largest = 0;
      bool longer = false;
      for (const RowCell& c : cells) {
        largest = std::max(largest, c.sum());
        if (c.more) longest = longer ? std::max(longest, c.sum()) : c.sum();
        longer = longer || c.more;
      }
      if (!longer || !PadRowTo(table, cells, longest)) PadRowTo(table, cells, largest);
    }
  }
  return true;
}

}  // namespace

void TakeLongTestsTablesOutEarly(QTextDocument& document) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  std::vector<QPointer<QTextTable>> outers;
  for (QTextTable* table : tables) {
    if (LongRowsInBorder(document, table) != nullptr) outers.emplace_back(table);
  }
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (auto it = outers.rbegin(); it != outers.rend(); ++it) {
    QTextTable* outer = *it;
    QTextTable* inner = outer != nullptr ? LongRowsInBorder(document, outer) : nullptr;
    if (inner != nullptr) TakeOutOfFrame(cursor, outer, inner);
  }
  cursor.endEditBlock();
}

bool ArrangeForPrint(QTextDocument& document, qreal page_width, const GoOn& go_on) {
  Arranging arranging(document, go_on);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  const bool arranged = PartLongBlocks(document, cursor, arranging) &&
                        SplitLongRows(document, cursor, arranging) &&
                        UnwrapLongTestsTables(document, cursor, arranging);
  if (arranged) {
    DrawTestsFramesOnFourSides(document);
    KeepMessageTimesOnOneLine(document, page_width);
  }
  cursor.endEditBlock();
  if (!arranged) return false;
  // The tables put in place of others are among the document's frames once that edit ends.
  cursor.beginEditBlock();
  EdgeTablesTakenOut(document);
  const bool kept = KeepPicturesWithTheirRows(document, arranging);
  cursor.endEditBlock();
  return kept;
}

}  // namespace pdf_export
