#include "PdfParts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "PdfExportSeams.h"
#include "PdfLayoutDevice.h"

namespace pdf_export {
namespace {

constexpr qreal kMeasurable = 6e6;
constexpr qreal kPartHeight = 32e3;
// Two columns start at the same place when they are this close, in pixels.
constexpr qreal kSameLeft = 1.0 / 32;

// The rough height of a text laid out on lines of `width`: each block a line for every
// `width` of its characters, a table's row as tall as its tallest cell. It tells a text too
// tall to lay out at once, and where to part it; each part laid out tells how far off it is.
class HeightGuess {
 public:
  HeightGuess(const QTextDocument& document, const QPaintDevice* device, qreal width)
      : document_(document) {
    const QFontMetricsF metrics(document.defaultFont(), const_cast<QPaintDevice*>(device));
    line_ = std::max<qreal>(1, metrics.lineSpacing());
    per_line_ = std::max<qreal>(1, width / std::max<qreal>(1, metrics.averageCharWidth()));
  }
  qreal OfBlock(const QTextBlock& block) const {
    return line_ * std::max<qreal>(1, std::ceil(block.length() / per_line_));
  }
  // Of the blocks from `from` to `to`, positions in the document.
  qreal OfRange(int from, int to) const {
    qreal height = 0;
    for (QTextBlock block = document_.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
      height += OfBlock(block);
    }
    return height;
  }
  qreal OfRow(QTextTable* table, int row) const {
    qreal height = 0;
    for (int column = 0; column < table->columns(); ++column) {
      const QTextTableCell cell = table->cellAt(row, column);
      if (cell.row() != row || cell.column() != column) continue;
      height = std::max(height, OfRange(cell.firstPosition(), cell.lastPosition()));
    }
    return height;
  }

 private:
  const QTextDocument& document_;
  qreal line_;
  qreal per_line_;
};

// A stretch of the document a part takes: whole blocks and frames from `from` to `to`
// (positions), or the rows from `from` to `to` of `table`.
struct Stretch {
  QTextTable* table = nullptr;
  int from = 0;
  int to = 0;
};
using Part = std::vector<Stretch>;

// A table may be parted between two rows when no cell spans across them and it repeats no
// header rows.
bool MayPartBefore(QTextTable* table, int row) {
  for (int column = 0; column < table->columns(); ++column) {
    if (table->cellAt(row, column).row() != row) return false;
  }
  return true;
}

}  // namespace

// What the parts are made of, in order: each block and frame of the page, and each row of
// its tables, with its guessed height and whether a part may start at it.
struct PartPiece {
  Stretch stretch;
  qreal guess = 0;
  bool may_start = true;
  bool block = false;  // a block of the page, outside its tables
};

namespace {

std::vector<PartPiece> PiecesOf(const QTextDocument& document, const HeightGuess& guess) {
  std::vector<PartPiece> pieces;
  QTextFrame* root = document.rootFrame();
  for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
    QTextFrame* frame = it.currentFrame();
    QTextTable* table = qobject_cast<QTextTable*>(frame);
    if (table != nullptr && table->format().headerRowCount() == 0) {
      for (int row = 0; row < table->rows(); ++row) {
        pieces.push_back({{table, row, row + 1},
                          guess.OfRow(table, row),
                          row == 0 || MayPartBefore(table, row)});
      }
    } else if (frame != nullptr) {
      pieces.push_back({{nullptr, frame->firstPosition() - 1, frame->lastPosition()},
                        guess.OfRange(frame->firstPosition(), frame->lastPosition()),
                        true});
    } else {
      const QTextBlock block = it.currentBlock();
      pieces.push_back({{nullptr, block.position(), block.position() + block.length() - 1},
                        guess.OfBlock(block),
                        true,
                        true});
    }
  }
  return pieces;
}

// The pieces from `from` to `to` as a part: neighbouring stretches joined, and a table whose
// rows are all there copied whole, as it is.
Part PartOf(const std::vector<PartPiece>& pieces, size_t from, size_t to) {
  Part part;
  for (size_t n = from; n < to; ++n) {
    Stretch stretch = pieces[n].stretch;
    if (stretch.table != nullptr && stretch.from == 0) {
      size_t last = n;
      while (last + 1 < to && pieces[last + 1].stretch.table == stretch.table) ++last;
      if (pieces[last].stretch.to == stretch.table->rows()) {
        stretch = {nullptr, stretch.table->firstPosition() - 1, stretch.table->lastPosition()};
        n = last;
      }
    }
    if (!part.empty() && part.back().table == stretch.table &&
        (stretch.table != nullptr ? part.back().to == stretch.from
                                  : part.back().to + 1 == stretch.from)) {
      part.back().to = stretch.to;
    } else {
      part.push_back(stretch);
    }
  }
  return part;
}

// Where the part that starts at `from` ends: after about `height` of guessed height, at a
// piece a part may start at; one piece at least.
size_t PartEnd(const std::vector<PartPiece>& pieces, size_t from, qreal height) {
  qreal filled = 0;
  size_t end = from;
  while (end < pieces.size()) {
    if (end > from && pieces[end].may_start && filled + pieces[end].guess > height) break;
    filled += pieces[end].guess;
    ++end;
  }
  return end;
}

// `copy` set to lay out as `whole` does, in its margins.
void LikeWhole(const QTextDocument& whole, QTextDocument& copy) {
  LayOutLike(whole, copy);
  copy.rootFrame()->setFrameFormat(whole.rootFrame()->frameFormat());
}

// The text of `part` of `whole`, in a document of its own that lays out as `whole` would; the
// rows of a table carried on from a part before take the format `format_of` gives the table.
void CopyPart(QTextDocument& whole, const Part& part, QTextDocument& copy,
              const std::function<QTextTableFormat(QTextTable*)>& format_of) {
  LikeWhole(whole, copy);
  QTextCursor from(&whole);
  QTextCursor to(&copy);
  // Where each table of rows starts in the copy: its frames are known once the edit ends.
  std::vector<std::pair<int, QTextTable*>> tables;
  to.beginEditBlock();
  bool first = true;
  for (const Stretch& stretch : part) {
    if (stretch.table == nullptr) {
      from.setPosition(stretch.from);
      // The part's first block takes the place of the copy's empty one.
      if (first) to.setBlockFormat(from.blockFormat());
      from.setPosition(stretch.to, QTextCursor::KeepAnchor);
      to.insertFragment(from.selection());
    } else {
      // The open table carried on: its rows, in a table of its format.
      QTextTable* table = stretch.table;
      from.setPosition(table->cellAt(stretch.from, 0).firstPosition());
      from.setPosition(table->cellAt(stretch.to - 1, table->columns() - 1).lastPosition(),
                       QTextCursor::KeepAnchor);
      tables.emplace_back(to.position(), table);
      to.insertFragment(from.selection());
      to.movePosition(QTextCursor::End);
    }
    first = false;
  }
  to.endEditBlock();
  const QList<QTextFrame*> frames = copy.rootFrame()->childFrames();
  auto frame = frames.begin();
  for (const auto& [at, table] : tables) {
    while (frame != frames.end() && (*frame)->firstPosition() <= at) ++frame;
    if (frame == frames.end()) break;
    if (QTextTable* rows = qobject_cast<QTextTable*>(*frame)) rows->setFormat(format_of(table));
  }
}

// How many rows of a table are all laid out to learn its columns' widths, and how many of a
// longer one are for each column and measure.
constexpr int kAllRows = 64;
constexpr size_t kRowsAMeasure = 4;

// The rows of `table` that set how wide its columns are laid out: all of a short table; of a
// longer one, row 0 and for each column the few whose cells hold the longest line and the
// longest run of text that does not break (a whole line where lines do not break). Empty when
// a cell spans rows or columns.
std::vector<int> WidthRows(QTextTable& table) {
  const int rows = table.rows();
  const int columns = table.columns();
  struct Scored {
    qint64 score;
    int row;
  };
  // For each column, its longest lines, then its longest runs, each the longest first.
  std::vector<std::vector<Scored>> longest(static_cast<size_t>(2 * columns));
  const auto keep = [](std::vector<Scored>& kept, qint64 score, int row) {
    if (kept.size() == kRowsAMeasure && kept.back().score >= score) return;
    if (kept.size() == kRowsAMeasure) kept.pop_back();
    auto at = kept.begin();
    while (at != kept.end() && at->score >= score) ++at;
    kept.insert(at, {score, row});
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QTextTableCell cell = table.cellAt(row, column);
      if (cell.rowSpan() != 1 || cell.columnSpan() != 1) return {};
      if (rows <= kAllRows) continue;
      qint64 line = 0;
      qint64 run = 0;
      for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame() != nullptr) {
          // A table in a cell is measured with it.
          line = run = std::numeric_limits<qint64>::max();
          break;
        }
        const QTextBlock block = it.currentBlock();
        const QString text = block.text();
        line = std::max<qint64>(line, text.size());
        if (block.blockFormat().nonBreakableLines()) {
          run = std::max<qint64>(run, text.size());
          continue;
        }
        qint64 stretch = 0;
        for (const QChar c : text) {
          stretch = c.isSpace() ? 0 : stretch + 1;
          run = std::max(run, stretch);
        }
      }
      keep(longest[static_cast<size_t>(2 * column)], line, row);
      keep(longest[static_cast<size_t>(2 * column + 1)], run, row);
    }
  }
  std::vector<int> chosen;
  if (rows <= kAllRows) {
    for (int row = 0; row < rows; ++row) chosen.push_back(row);
    return chosen;
  }
  chosen.push_back(0);
  for (const std::vector<Scored>& kept : longest) {
    for (const Scored& scored : kept) chosen.push_back(scored.row);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

// A table lays its columns out from what each of its cells takes at the least and at the most:
// the most any block of the cell takes, its margins included, laid out on a line that nothing
// wraps: its widest stretch that cannot break, and its widest line. Its lines break at words,
// or anywhere when the table overflows at words. So a long cell sets the columns as the few of
// its blocks that take the most of each, among those of each format, do; and the copy of the
// rows that learns the columns lays out those blocks alone, not pages of text twice over.
struct BlockTakes {
  qreal least[2] = {0, 0};  // at words, anywhere
  qreal most[2] = {0, 0};
};

// A line as wide as the table's measuring takes it: wider than any a page holds.
constexpr qreal kUnbounded = std::numeric_limits<int>::max() / 64.0;

// What `block` of `document` takes, measured as the table's layout measures it: its text
// option, the block's direction, tabs and alignment, and a line per line break.
BlockTakes TakesOf(const QTextDocument& document, const QTextBlock& block, bool anywhere) {
  const QTextBlockFormat format = block.blockFormat();
  const Qt::LayoutDirection direction = block.textDirection();
  QTextOption option = document.defaultTextOption();
  option.setTextDirection(direction);
  option.setTabs(format.tabPositions());
  option.setAlignment(QStyle::visualAlignment(
      direction,
      format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : option.alignment()));
  if (format.nonBreakableLines()) option.setWrapMode(QTextOption::ManualWrap);
  BlockTakes takes;
  QTextLayout* layout = block.layout();
  for (int way = 0; way < 2; ++way) {
    if (way == 1) {
      // Broken anywhere only where the table's second measuring breaks it so.
      if (!anywhere || option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
        takes.least[1] = takes.least[0];
        takes.most[1] = takes.most[0];
        break;
      }
      option.setWrapMode(QTextOption::WrapAnywhere);
    }
    layout->setTextOption(option);
    layout->beginLayout();
    for (qreal indent = format.textIndent();; indent = 0) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      line.setLineWidth(kUnbounded - indent);
    }
    layout->endLayout();
    takes.least[way] = layout->minimumWidth();
    takes.most[way] = layout->maximumWidth();
    layout->clearLayout();
  }
  return takes;
}

// A cell holds more blocks than this before it is measured as a few of them.
constexpr int kFewBlocks = 8;

// The stretches of `cell` of `document` that its columns are laid out the same without: the
// blocks that take less of each measure than another block of their format, past the cell's
// first, each from the end of the block before it. Identical blocks are measured once, in
// `measured`. None when the cell holds a frame (a table), measured whole.
void LeftOutOf(const QTextDocument& document, const QTextTableCell& cell,
               QHash<QString, BlockTakes>& measured, std::vector<std::pair<int, int>>* out) {
  std::vector<QTextBlock> blocks;
  for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
    if (it.currentFrame() != nullptr) return;
    blocks.push_back(it.currentBlock());
  }
  if (blocks.size() <= static_cast<size_t>(kFewBlocks)) return;
  const bool anywhere =
      document.defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
  // For each block format, the block that takes the most of each of the four measures.
  struct Most {
    qreal value;
    size_t block;
  };
  std::map<int, std::array<Most, 4>> most;
  for (size_t n = 0; n < blocks.size(); ++n) {
    const QTextBlock& block = blocks[n];
    QString key = block.text();
    key += QChar(0);
    key += QString::number(block.blockFormatIndex());
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      key += QLatin1Char(',') + QString::number(it.fragment().charFormatIndex()) +
             QLatin1Char(':') + QString::number(it.fragment().length());
    }
    auto found = measured.find(key);
    if (found == measured.end()) found = measured.insert(key, TakesOf(document, block, anywhere));
    const BlockTakes& takes = found.value();
    const qreal values[4] = {takes.least[0], takes.least[1], takes.most[0], takes.most[1]};
    const auto [at, first] = most.try_emplace(block.blockFormatIndex());
    for (int measure = 0; measure < 4; ++measure) {
      Most& m = at->second[static_cast<size_t>(measure)];
      if (first || values[measure] > m.value) m = {values[measure], n};
    }
  }
  std::vector<bool> kept(blocks.size(), false);
  kept[0] = true;
  for (const auto& [format, measures] : most) {
    for (const Most& m : measures) kept[m.block] = true;
  }
  for (size_t n = 1; n < blocks.size();) {
    if (kept[n]) {
      ++n;
      continue;
    }
    const QTextBlock& before = blocks[n - 1];
    size_t last = n;
    while (last + 1 < blocks.size() && !kept[last + 1]) ++last;
    out->emplace_back(before.position() + before.length() - 1,
                      blocks[last].position() + blocks[last].length() - 1);
    n = last + 1;
  }
}

// `probe`, a copy of rows of a table, with its long cells cut down to the blocks their columns
// are laid out from (LeftOutOf).
void CutToWhatSetsTheColumns(QTextDocument& probe, QTextTable& rows) {
  QHash<QString, BlockTakes> measured;
  std::vector<std::pair<int, int>> out;
  for (int row = 0; row < rows.rows(); ++row) {
    for (int column = 0; column < rows.columns(); ++column) {
      LeftOutOf(probe, rows.cellAt(row, column), measured, &out);
    }
  }
  if (out.empty()) return;
  QTextCursor cursor(&probe);
  cursor.beginEditBlock();
  // From the last, so that the places before stay where they were.
  for (auto it = out.rbegin(); it != out.rend(); ++it) {
    cursor.setPosition(it->first);
    cursor.setPosition(it->second, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
}

// The widths the columns of `table` are laid out at in `whole`, as constraints that give a
// table of some of its rows the same columns: each column's but the last as a fixed width, the
// last taking the rest as it does in the whole. Learnt from a copy of the rows that set them
// (WidthRows) below which a row of empty cells without padding marks where each column starts,
// and taken only when the copy, laid out again at those widths, puts its columns where it did.
bool WholeColumnWidths(QTextDocument& whole, QTextTable& table,
                       const std::function<qreal(QTextDocument&)>& lay_out,
                       QVector<QTextLength>* widths) {
  const std::vector<int> rows = WidthRows(table);
  const int columns = table.columns();
  const QTextTableFormat format = table.format();
  QVector<QTextLength> constraints = format.columnWidthConstraints();
  constraints.resize(columns);
  if (rows.empty() || columns < 2 || format.borderCollapse() ||
      (constraints.last().type() == QTextLength::VariableLength &&
       format.width().type() == QTextLength::VariableLength)) {
    return false;
  }
  QTextDocument probe;
  LikeWhole(whole, probe);
  QTextCursor to(&probe);
  QTextTable* copy = to.insertTable(static_cast<int>(rows.size()) + 1, columns, format);
  QTextCursor from(&whole);
  for (size_t n = 0; n < rows.size(); ++n) {
    for (int column = 0; column < columns; ++column) {
      const QTextTableCell source = table.cellAt(rows[n], column);
      QTextTableCell cell = copy->cellAt(static_cast<int>(n), column);
      cell.setFormat(source.format());
      if (source.lastPosition() <= source.firstPosition()) continue;
      to.setPosition(copy->cellAt(static_cast<int>(n), column).firstPosition());
      from.setPosition(source.firstPosition());
      to.setBlockFormat(from.blockFormat());
      to.setBlockCharFormat(from.blockCharFormat());
      from.setPosition(source.lastPosition(), QTextCursor::KeepAnchor);
      to.insertFragment(from.selection());
    }
  }
  // Measured on the device the part is laid out on.
  probe.documentLayout()->setPaintDevice(whole.documentLayout()->paintDevice());
  CutToWhatSetsTheColumns(probe, *copy);
  const int marks = static_cast<int>(rows.size());
  QTextTableCellFormat mark;
  mark.setPadding(0);
  for (int column = 0; column < columns; ++column) copy->cellAt(marks, column).setFormat(mark);
  const auto lefts = [&] {
    lay_out(probe);
    QAbstractTextDocumentLayout* layout = probe.documentLayout();
    std::vector<qreal> at;
    for (int column = 0; column < columns; ++column) {
      at.push_back(
          layout->blockBoundingRect(probe.findBlock(copy->cellAt(marks, column).firstPosition()))
              .x());
    }
    return at;
  };
  const std::vector<qreal> laid_out = lefts();
  // Between two columns: the border of each and the spacing.
  const qreal between = 2 * format.border() + format.cellSpacing();
  for (int column = 0; column + 1 < columns; ++column) {
    const qreal width =
        laid_out[static_cast<size_t>(column) + 1] - laid_out[static_cast<size_t>(column)] - between;
    if (!(width > 0)) return false;
    constraints[column] = QTextLength(QTextLength::FixedLength, width);
  }
  QTextTableFormat fixed = format;
  fixed.setColumnWidthConstraints(constraints);
  copy->setFormat(fixed);
  const std::vector<qreal> again = lefts();
  for (int column = 0; column < columns; ++column) {
    if (std::abs(again[static_cast<size_t>(column)] - laid_out[static_cast<size_t>(column)]) >
        kSameLeft) {
      return false;
    }
  }
  *widths = constraints;
  return true;
}

}  // namespace

qreal PdfParts::PartHeight() {
  const qreal seam = PartHeightForTesting();
  return seam > 0 ? seam : kPartHeight;
}

qreal PdfParts::Measurable() {
  const qreal seam = MeasurableForTesting();
  return seam > 0 ? seam : kMeasurable;
}

PdfParts::PdfParts(const QTextDocument& document, const QPaintDevice* device, qreal width,
                   LayOut lay_out)
    : pieces_(PiecesOf(document, HeightGuess(document, device, width))),
      lay_out_(std::move(lay_out)) {}

QTextTableFormat PdfParts::PartedFormat(QTextDocument& whole, QTextTable* table) const {
  const auto found = parted_.find(table);
  if (found != parted_.end()) return found->second;
  QTextTableFormat format = table->format();
  QVector<QTextLength> widths;
  if (lay_out_ && WholeColumnWidths(whole, *table, lay_out_, &widths)) {
    format.setColumnWidthConstraints(widths);
  }
  parted_.emplace(table, format);
  return format;
}

PdfParts::~PdfParts() = default;

size_t PdfParts::size() const { return pieces_.size(); }

qreal PdfParts::Guessed(size_t from, size_t to) const {
  qreal height = 0;
  for (size_t n = from; n < to; ++n) height += pieces_[n].guess;
  return height;
}

size_t PdfParts::End(size_t from, qreal height) const { return PartEnd(pieces_, from, height); }

void PdfParts::Copy(QTextDocument& whole, size_t from, size_t to, QTextDocument& copy,
                    qreal lowered) const {
  CopyPart(whole, PartOf(pieces_, from, to), copy,
           [&](QTextTable* table) { return PartedFormat(whole, table); });
  if (lowered < 0) return;
  // Two empty lines of no height above it take the room, the margin between them: a frame's
  // first block keeps no margin of its own, the empty block before a table takes no room, and
  // a table's own margin comes back on each page it reaches.
  QTextCursor first(&copy);
  first.insertBlock();
  first.insertBlock();
  QTextBlockFormat room;
  room.setLineHeight(0, QTextBlockFormat::FixedHeight);
  first.movePosition(QTextCursor::Start);
  first.setBlockFormat(room);
  first.movePosition(QTextCursor::NextBlock);
  room.setTopMargin(lowered);
  first.setBlockFormat(room);
}

qreal PdfParts::LastTop(QTextDocument& copy, size_t piece) const {
  QAbstractTextDocumentLayout* layout = copy.documentLayout();
  if (pieces_[piece].block) {
    const QTextBlock last = copy.lastBlock();
    const qreal top = layout->blockBoundingRect(last).top();
    // The block that ends a text just after a table can be laid out across the table's foot;
    // the text after it starts where the table ends.
    const QList<QTextFrame*> frames = copy.rootFrame()->childFrames();
    if (frames.isEmpty() || frames.last()->lastPosition() > last.position()) return top;
    return std::max(top, layout->frameBoundingRect(frames.last()).bottom());
  }
  if (pieces_[piece].stretch.table == nullptr) return -1;
  const QList<QTextFrame*> frames = copy.rootFrame()->childFrames();
  QTextTable* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.last());
  if (table == nullptr) return -1;
  // The row's first line, the highest of its cells'.
  const int row = table->rows() - 1;
  qreal top = -1;
  for (int column = 0; column < table->columns(); ++column) {
    const QTextTableCell cell = table->cellAt(row, column);
    if (cell.row() != row || cell.column() != column) continue;
    const qreal at = layout->blockBoundingRect(copy.findBlock(cell.firstPosition())).top();
    if (top < 0 || at < top) top = at;
  }
  return top;
}

bool PdfParts::CutToHead(QTextDocument& copy, size_t piece) const {
  if (pieces_[piece].stretch.table == nullptr) return false;
  const QList<QTextFrame*> frames = copy.rootFrame()->childFrames();
  QTextTable* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.last());
  if (table == nullptr) return false;
  const int row = table->rows() - 1;
  QTextCursor cursor(&copy);
  bool cut = false;
  // From the last cell, so that the places of those before stay where they were.
  for (int column = table->columns() - 1; column >= 0; --column) {
    const QTextTableCell cell = table->cellAt(row, column);
    if (cell.row() != row || cell.column() != column) continue;
    QTextFrame::iterator it = cell.begin();
    if (it.atEnd() || it.currentFrame() != nullptr) continue;
    const QTextBlock first = it.currentBlock();
    const int end = first.position() + first.length() - 1;
    if (end >= cell.lastPosition()) continue;
    if (!cut) cursor.beginEditBlock();
    cursor.setPosition(end);
    cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cut = true;
  }
  if (cut) cursor.endEditBlock();
  return cut;
}

}  // namespace pdf_export
