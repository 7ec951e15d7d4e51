// The PDF export of one entry: the printed text parted and its tables arranged so that the
// page lays out in reasonable time and prints as it shows, laid out at 96 DPI, in parts when
// it is taller than a layout measures, and printed on a thread of its own under a progress
// window into a file without a name, which takes the chosen name only once checked whole.
#include "PdfExport.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ExportAside.h"
#include "ExportFiles.h"
#include "HtmlGenerator.h"
#include "MessageTimes.h"
#include "TestsFrames.h"
#include "core/AboutConstants.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

using namespace export_files;

// The DPI a text layout takes a pixel of its formats at: the screen's.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// Where the printed text is parted before it is laid out. A stretch with no place to break a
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

void PartLongBlocks(QTextDocument& document, QTextCursor& cursor) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.size() <= kLongStretch) continue;
    const std::vector<int> parts = PartsOf(text);
    // From the last, so that the places before stay where they were.
    for (auto at = parts.rbegin(); at != parts.rend(); ++at) {
      cursor.setPosition(block.position() + *at);
      cursor.insertBlock();
    }
  }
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

void SplitLongRow(QTextTable* table, int row, QTextCursor& cursor) {
  const int columns = table->columns();
  std::vector<std::vector<QTextBlock>> cells(static_cast<size_t>(columns));
  int rows = 1;
  for (int column = 0; column < columns; ++column) {
    const QTextTableCell cell = table->cellAt(row, column);
    if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1 ||
        cell.columnSpan() != 1) {
      return;
    }
    cells[static_cast<size_t>(column)] = BlocksOf(cell);
    const int blocks = static_cast<int>(cells[static_cast<size_t>(column)].size());
    rows = std::max(rows, RowsFor(blocks));
  }
  if (rows == 1) return;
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
}

void SplitLongRows(QTextDocument& document, QTextCursor& cursor) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  for (QTextTable* table : tables) {
    const QTextTableFormat format = table->format();
    if (format.border() != 0 || format.cellSpacing() != 0 || format.headerRowCount() != 0) continue;
    for (int row = table->rows() - 1; row >= 0; --row) SplitLongRow(table, row, cursor);
  }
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

void UnwrapLongTestsTables(QTextDocument& document, QTextCursor& cursor) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  std::vector<QPointer<QTextTable>> outers;
  for (QTextTable* table : tables) {
    if (LongRowsInBorder(document, table) != nullptr) outers.emplace_back(table);
  }
  // From the last, so that the places before stay where they were.
  for (auto it = outers.rbegin(); it != outers.rend(); ++it) {
    QTextTable* outer = *it;
    if (outer == nullptr) continue;
    QTextTable* inner = LongRowsInBorder(document, outer);
    if (inner == nullptr) continue;
    const QTextTableFormat format = outer->format();
    QBrush brush = format.borderBrush();
    if (brush.style() == Qt::NoBrush) brush = Qt::black;  // as the layout draws a border
    EdgeOutermostCells(inner, format.border(), brush);
    QTextTableFormat rows = inner->format();
    rows.setWidth(format.width());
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
}

// A PDF is laid out as the page is meant at 96 DPI, a pixel of the page being 1/96 inch, as a
// browser prints a page: the printer takes 96 DPI. Qt scales the pixels of a text layout by the
// layout device's DPI over the screen's, and measures points in the layout device's DPI: so the
// text is laid out on a device of the screen's DPI, where a pixel stays a pixel, with its fonts
// of points made smaller by as much, and is drawn on the printer. The page prints the same from
// any screen, and nothing of the program's own layout changes meanwhile.
constexpr qreal kLayoutDpi = 96;

class LayoutDevice : public QPaintDevice {
 public:
  LayoutDevice(const QPaintDevice& printer, int dpi)
      : width_(printer.width()),
        height_(printer.height()),
        width_mm_(printer.widthMM()),
        height_mm_(printer.heightMM()),
        dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return nullptr; }
  int dpi() const { return dpi_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return width_;
      case PdmHeight:
        return height_;
      case PdmWidthMM:
        return width_mm_;
      case PdmHeightMM:
        return height_mm_;
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return dpi_;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const int width_;
  const int height_;
  const int width_mm_;
  const int height_mm_;
  const int dpi_;
};

// `font` as large on a device of `dpi` as it is at 96 DPI.
QFont AtLayoutDpi(QFont font, int dpi) {
  if (font.pointSizeF() > 0 && dpi != kLayoutDpi) {
    font.setPointSizeF(font.pointSizeF() * kLayoutDpi / dpi);
  }
  return font;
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

void KeepPicturesWithTheirRows(QTextDocument& document) {
  std::vector<QTextTable*> tables;
  CollectTables(document.rootFrame(), tables);
  std::vector<RowCell> cells;
  for (QTextTable* table : tables) {
    const QTextTableFormat format = table->format();
    // Collapsed borders share each edge between two cells: not laid out as the insets here.
    if (format.borderCollapse()) continue;
    const qreal padding = format.cellPadding();
    const int columns = table->columns();
    for (int row = 0; row < table->rows(); ++row) {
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
}

// Told the pages printed of all pages, 0 once they are laid out and then after each page;
// answers false when the printing is to stop.
using PagePrinted = AsideProgress;

// The seams of the tests, set before an export starts its printing thread.
struct TestSeams {
  std::mutex lock;
  std::function<int()> make_file;
  std::function<void(pdf_export::PrintingStage, int)> gate;
  qreal part_height = 0;
  qreal measurable = 0;
};
TestSeams& Seams() {
  static TestSeams seams;
  return seams;
}

void Gate(pdf_export::PrintingStage stage, int file) {
  std::function<void(pdf_export::PrintingStage, int)> gate;
  {
    const std::lock_guard<std::mutex> hold(Seams().lock);
    gate = Seams().gate;
  }
  if (gate) gate(stage, file);
}

// A page laid out taller than kMeasurable is not trusted: past about 8.4 million pixels
// (some 7,600 pages) the printer draws nothing more, though the pages are counted. A text
// guessed taller than kPartHeight, or laid out taller than kMeasurable, is laid out and printed
// in parts of about kPartHeight, one after another on the same printer. The guess comes to a
// third of the height of a log's rows, which wrap and are spaced, until a part measures it.
constexpr qreal kMeasurable = 6e6;
constexpr qreal kPartHeight = 3e6;
constexpr qreal kFirstGuessShort = 3;

qreal PartHeight() {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  return Seams().part_height > 0 ? Seams().part_height : kPartHeight;
}
qreal Measurable() {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  return Seams().measurable > 0 ? Seams().measurable : kMeasurable;
}

// The file the printer writes into: one without a name in the temporary folder, so that
// nothing of it is left however the program ends, and no link can stand at its name.
int MakePrintingFile() {
  {
    const std::lock_guard<std::mutex> hold(Seams().lock);
    if (Seams().make_file) return Seams().make_file();
  }
  const QByteArray folder = QFile::encodeName(QDir::tempPath());
  const int fd = open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without nameless files: a new file of a name of its own, gone at once.
  QByteArray name = folder + "/.pdf-XXXXXX";
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) unlink(name.constData());
  return made;
}

// The printer's file, all of it; false when it is not a regular file or cannot be read.
bool ReadPrinted(int fd, QByteArray* bytes) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      info.st_size > std::numeric_limits<int>::max()) {
    return false;
  }
  bytes->resize(static_cast<int>(info.st_size));
  qint64 at = 0;
  while (at < info.st_size) {
    const ssize_t got = pread(fd, bytes->data() + at, static_cast<size_t>(info.st_size - at), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
  }
  return true;
}

// The printer does not tell when its writes fail: a PDF is taken as whole when it ends with
// its trailer, its startxref points at its table of objects, and every object the table
// lists starts where it says.
bool WholePdf(const QByteArray& pdf) {
  if (!pdf.startsWith("%PDF-")) return false;
  const QByteArray end = pdf.right(64).trimmed();
  if (!end.endsWith("%%EOF")) return false;
  const int startxref = pdf.lastIndexOf("startxref");
  const int eof = pdf.lastIndexOf("%%EOF");
  if (startxref < 0 || eof < startxref) return false;
  bool number = false;
  const int table = pdf.mid(startxref + 9, eof - startxref - 9).trimmed().toInt(&number);
  if (!number || table <= 0 || table >= startxref) return false;
  static const QRegularExpression kHead(QStringLiteral("^xref\\n0 (\\d+)\\n"));
  const QRegularExpressionMatch head =
      kHead.match(QString::fromLatin1(pdf.constData() + table, std::min(32, pdf.size() - table)));
  if (!head.hasMatch()) return false;
  const int objects = head.captured(1).toInt();
  constexpr int kEntry = 20;  // "nnnnnnnnnn ggggg n \n"
  const qint64 entries = table + head.capturedLength(0);
  if (objects <= 0 || entries + qint64(objects) * kEntry > startxref) return false;
  if (!pdf.mid(int(entries + qint64(objects) * kEntry), 7).startsWith("trailer")) return false;
  for (int object = 1; object < objects; ++object) {
    const char* entry = pdf.constData() + entries + qint64(object) * kEntry;
    if (entry[17] != 'n') continue;
    const qint64 offset = QByteArray(entry, 10).toLongLong(&number);
    if (!number || offset <= 0 || offset >= table) return false;
    const QByteArray obj = QByteArray::number(object) + " 0 obj";
    if (offset + obj.size() > table ||
        std::memcmp(pdf.constData() + offset, obj.constData(), size_t(obj.size())) != 0) {
      return false;
    }
  }
  return true;
}

// A block that prints nothing: empty, or only line breaks and blanks, without a background.
bool ShowsNothing(const QTextBlock& block) {
  if (block.blockFormat().background().style() != Qt::NoBrush) return false;
  for (const QChar c : block.text()) {
    if (!c.isSpace()) return false;
  }
  return true;
}

// How far down the page `document`, laid out, prints something: the closing blocks that show
// nothing are left out. Negative when its layout is not to be trusted: taller than it can
// measure, or its parts out of order.
qreal ContentBottom(QTextDocument& document) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const qreal height = layout->documentSize().height();
  if (!(height >= 0 && height < Measurable())) return -1;
  QTextFrame* root = document.rootFrame();
  qreal bottom = 0;
  qreal top = 0;
  for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
    QRectF rect;
    qreal below = 0;
    if (QTextFrame* frame = it.currentFrame()) {
      rect = layout->frameBoundingRect(frame);
      below = frame->frameFormat().bottomMargin();
    } else if (!ShowsNothing(it.currentBlock())) {
      rect = layout->blockBoundingRect(it.currentBlock());
    } else {
      continue;
    }
    if (rect.top() < top || rect.height() < 0 || rect.bottom() > height + 1) return -1;
    top = rect.top();
    bottom = std::max(bottom, rect.bottom() - below);
  }
  return bottom;
}

// The pages `document`, laid out in pages of `page_height`, prints something on; 0 when
// its layout holds less than its text.
int PagesShown(QTextDocument& document, qreal page_height) {
  const int pages = document.pageCount();
  const qreal bottom = ContentBottom(document);
  if (bottom < 0 || pages <= 0) return 0;
  const int shown = std::max(1, static_cast<int>(std::ceil(bottom / page_height - 1e-6)));
  return shown <= pages ? shown : 0;
}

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

// What the parts are made of, in order: each block and frame of the page, and each row of
// its tables, with its guessed height and whether a part may start at it.
struct Piece {
  Stretch stretch;
  qreal guess = 0;
  bool may_start = true;
};

std::vector<Piece> PiecesOf(const QTextDocument& document, const HeightGuess& guess) {
  std::vector<Piece> pieces;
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
                        true});
    }
  }
  return pieces;
}

// The pieces from `from` to `to` as a part: neighbouring stretches joined, and a table whose
// rows are all there copied whole, as it is.
Part PartOf(const std::vector<Piece>& pieces, size_t from, size_t to) {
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
size_t PartEnd(const std::vector<Piece>& pieces, size_t from, qreal height) {
  qreal filled = 0;
  size_t end = from;
  while (end < pieces.size()) {
    if (end > from && pieces[end].may_start && filled + pieces[end].guess > height) break;
    filled += pieces[end].guess;
    ++end;
  }
  return end;
}

// The text of `part` of `whole`, in a document of its own that lays out as `whole` would.
void CopyPart(QTextDocument& whole, const Part& part, QTextDocument& copy) {
  copy.setUndoRedoEnabled(false);
  copy.setDefaultFont(whole.defaultFont());
  copy.setDefaultStyleSheet(whole.defaultStyleSheet());
  copy.setDefaultTextOption(whole.defaultTextOption());
  copy.setDocumentMargin(whole.documentMargin());
  copy.setIndentWidth(whole.indentWidth());
  copy.setUseDesignMetrics(whole.useDesignMetrics());
  copy.setPageSize(QSizeF(0, 0));
  copy.rootFrame()->setFrameFormat(whole.rootFrame()->frameFormat());
  QTextCursor from(&whole);
  QTextCursor to(&copy);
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
      const int before = copy.rootFrame()->childFrames().size();
      to.insertFragment(from.selection());
      const QList<QTextFrame*> frames = copy.rootFrame()->childFrames();
      if (frames.size() > before) {
        if (QTextTable* rows = qobject_cast<QTextTable*>(frames.last())) {
          rows->setFormat(table->format());
        }
      }
      to.movePosition(QTextCursor::End);
    }
    first = false;
  }
  to.endEditBlock();
}

// Prints `document`, not laid out yet, as QTextDocument::print prints one without a page size:
// its pages with 2 cm margins and each page's number at the bottom right. That clones the
// document and lays the clone out twice; this lays the document out once, or a part of it at
// a time when it is taller than a layout measures well. False when `page_printed` stopped it;
// `whole` tells whether every page of the text went to the printer.
bool PrintDocument(QTextDocument& document, LayoutDevice& device, const QFont& number_font,
                   QPrinter& printer, const PagePrinted& page_printed, bool* whole) {
  *whole = false;
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
  if (margins.left() == 0 && margins.right() == 0 && margins.top() == 0 && margins.bottom() == 0) {
    printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  }
  QPainter painter(&printer);
  if (!painter.isActive()) return true;
  // The layout's pixels are the printer's (LayoutDevice).
  const qreal source_dpi_x = kLayoutDpi;
  const qreal source_dpi_y = kLayoutDpi;
  const qreal dpi_scale_x = printer.logicalDpiX() / source_dpi_x;
  const qreal dpi_scale_y = printer.logicalDpiY() / source_dpi_y;
  const int horizontal_margin = int((2 / 2.54) * source_dpi_x);
  const int vertical_margin = int((2 / 2.54) * source_dpi_y);
  QTextFrameFormat frame = document.rootFrame()->frameFormat();
  frame.setLeftMargin(horizontal_margin);
  frame.setRightMargin(horizontal_margin);
  frame.setTopMargin(vertical_margin);
  frame.setBottomMargin(vertical_margin);
  document.rootFrame()->setFrameFormat(frame);
  const QRectF body(0, 0, printer.width(), printer.height());
  const QPointF number_at(body.width() - horizontal_margin * dpi_scale_x,
                          body.height() - vertical_margin * dpi_scale_y +
                              QFontMetrics(number_font, painter.device()).ascent() +
                              5 * painter.device()->logicalDpiY() / 72.0);

  const HeightGuess guess(document, &device, body.width() - 2 * horizontal_margin * dpi_scale_x);
  const qreal part_height = PartHeight();
  const qreal measurable = Measurable();
  const std::vector<Piece> pieces = PiecesOf(document, guess);
  const auto guessed = [&](size_t from, size_t to) {
    qreal height = 0;
    for (size_t n = from; n < to; ++n) height += pieces[n].guess;
    return height;
  };
  const auto lay_out = [&](QTextDocument& part) {
    // The page size starts the one layout, measured on the printer.
    part.documentLayout()->setPaintDevice(&device);
    part.setPageSize(body.size());
    return part.documentLayout()->documentSize().height();
  };
  // How many times its guess the text lays out, as measured so far.
  qreal short_by = kFirstGuessShort;
  bool parted = guessed(0, pieces.size()) > part_height;
  if (!parted) {
    const qreal height = lay_out(document);
    parted = !(height < measurable);
    if (parted) short_by = std::max<qreal>(1, height / guessed(0, pieces.size()));
  }
  int printed = 0;
  std::unique_ptr<QTextDocument> copy;
  size_t to = pieces.size();
  for (size_t from = 0; from < pieces.size(); from = to) {
    QTextDocument* part = &document;
    if (parted) {
      to = PartEnd(pieces, from, part_height / short_by);
      for (;;) {
        copy.reset();
        copy = std::make_unique<QTextDocument>();
        CopyPart(document, PartOf(pieces, from, to), *copy);
        const qreal height = lay_out(*copy);
        const qreal guess_of_part = std::max<qreal>(1, guessed(from, to));
        short_by = std::max<qreal>(1, height / guess_of_part);
        if (height < measurable) break;
        // Taller than measured: a shorter part, or none when it is one piece already.
        if (to - from <= 1) return true;
        to = std::min(PartEnd(pieces, from, part_height / short_by), from + (to - from) / 2);
      }
      part = copy.get();
    }
    QAbstractTextDocumentLayout* layout = part->documentLayout();
    const int pages = PagesShown(*part, body.height());
    if (pages == 0) return true;
    // The pages of the parts still to come, guessed from those printed.
    const int all =
        printed + pages +
        static_cast<int>(std::ceil(guessed(to, pieces.size()) * short_by / body.height()));
    if (from == 0) {
      Gate(pdf_export::PrintingStage::kFirstPageLaidOut, -1);
      if (!page_printed(0, all)) return false;
    }
    for (int page = 1; page <= pages; ++page) {
      if (printer.printerState() == QPrinter::Aborted ||
          printer.printerState() == QPrinter::Error) {
        return true;
      }
      if (printed > 0) printer.newPage();
      painter.save();
      painter.translate(body.left(), body.top() - (page - 1) * body.height());
      const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
      QAbstractTextDocumentLayout::PaintContext context;
      painter.setClipRect(view);
      context.clip = view;
      context.palette.setColor(QPalette::Text, Qt::black);
      layout->draw(&painter, context);
      painter.setClipping(false);
      painter.setFont(number_font);
      ++printed;
      const QString number = QString::number(printed);
      painter.drawText(qRound(number_at.x() - painter.fontMetrics().horizontalAdvance(number)),
                       qRound(number_at.y() + view.top()), number);
      painter.restore();
      if (!page_printed(printed, std::max(all, printed))) return false;
    }
  }
  *whole = true;
  return true;
}

// The text of the progress window once `printed` of `pages` pages are printed.
QString PagesText(int printed, int pages) {
  if (pages <= 0) return KavriTranslate(TranslationKeys::PDF_LAYING_OUT);
  const QString text = KavriTranslate(TranslationKeys::PDF_PAGES_WRITTEN);
  // A translation without its markers shows as it stands.
  return text.contains(QStringLiteral("%2")) ? text.arg(printed).arg(pages) : text;
}

// `text` printed as a PDF to `path`, on the printing thread of RunAside.
bool PrintPdf(const QString& text, const QString& path, const PagePrinted& page_printed) {
  // The printer opens its file by name, and would follow a link planted there: it prints
  // into a file without a name, through the process's own link to it.
  Descriptor printing;
  printing.Reset(MakePrintingFile());
  if (printing.get() < 0) return false;
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setResolution(kLayoutDpi);
  printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(printing.get()));
  printer.setOutputFormat(QPrinter::PdfFormat);
  LayoutDevice device(printer, qt_defaultDpiY());
  QTextDocument document(nullptr);
  document.setUndoRedoEnabled(false);
  const QFont number_font = document.defaultFont();
  document.setDefaultFont(AtLayoutDpi(number_font, device.dpi()));
  // No page size: nothing is laid out until the document is whole and on the printer.
  document.setPageSize(QSizeF(0, 0));
  document.documentLayout()->setPaintDevice(&device);
  document.setHtml(text);
  {
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    PartLongBlocks(document, cursor);
    SplitLongRows(document, cursor);
    UnwrapLongTestsTables(document, cursor);
    DrawTestsFramesOnFourSides(document);
    KeepMessageTimesOnOneLine(document, printer.width());
    cursor.endEditBlock();
    // The tables put in place of others are among the document's frames once that edit ends.
    cursor.beginEditBlock();
    KeepPicturesWithTheirRows(document);
    cursor.endEditBlock();
  }
  bool whole = false;
  if (!PrintDocument(document, device, number_font, printer, page_printed, &whole)) return false;
  if (!whole || printer.printerState() == QPrinter::Aborted ||
      printer.printerState() == QPrinter::Error) {
    return false;
  }
  Gate(pdf_export::PrintingStage::kPrinted, printing.get());
  // What the printer wrote, checked whole before it may take the place of an earlier file.
  QByteArray pdf;
  if (!ReadPrinted(printing.get(), &pdf) || !WholePdf(pdf)) return false;
  printing.Reset(-1);
  // Beside the name and then over it, so that an export that runs out of room leaves an
  // earlier file of that name whole.
  const QFileInfo chosen(path);
  const QByteArray name = QFile::encodeName(chosen.fileName());
  Descriptor chosen_folder;
  FileBeside file;
  if (!OpenChosenFolder(QFile::encodeName(chosen.path()), name, chosen_folder) ||
      !WriteBesideName(chosen_folder.get(), name, pdf, &file)) {
    return false;
  }
  if (PutInPlaceOfRegular(file)) return true;
  DiscardFileBeside(file);
  return false;
}

}  // namespace

namespace pdf_export {

void SetPrintingFileForTesting(std::function<int()> make) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().make_file = std::move(make);
}

void SetPrintingGateForTesting(std::function<void(PrintingStage stage, int file)> gate) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().gate = std::move(gate);
}

void SetLayoutLimitsForTesting(double part_height, double measurable) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().part_height = part_height;
  Seams().measurable = measurable;
}

}  // namespace pdf_export

bool HtmlGenerator::SaveEntryAsPdf(HtmlLogEntry& entry, QString path) {
  return SaveEntryAsPdf([&entry] { return entry; }, path);
}

bool HtmlGenerator::SaveEntryAsPdf(const EntryBuilder& build, QString path) {
  // The window says the page is being built until it is, then counts the pages.
  std::atomic<bool> built{false};
  return RunAside(
      KavriTranslate(TranslationKeys::SAVING_PDF),
      [&built](int printed, int pages) {
        return built ? PagesText(printed, pages)
                     : KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE);
      },
      [&](const PagePrinted& page_printed) {
        QString text = QStringLiteral("<h1 style='font-family: ") + font_family_ +
                       QStringLiteral(";'>") + QStringLiteral("<style>body{font: 1em ") +
                       font_family_ + QStringLiteral(";}</style>") + AboutConstants::PRODUCT_TITLE +
                       QStringLiteral(" - Log</h1> <br>");
        // Built here, off the window's thread; the entry goes once its text is in this one.
        text += build().html_;
        built = true;
        return page_printed(0, 0) && PrintPdf(text, path, page_printed);
      });
}
