#include "MessageTimes.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <algorithm>
#include <vector>

#include "TestsFrames.h"

Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// On a messages table's format: the width its widest time takes on one line, with the cell's
// padding, in the document's pixels; so that a view that changes its width fits it again.
constexpr int kOneLineTimesWidth = QTextFormat::UserProperty + 0x54;
// The cells of a messages table are padded by 2 pixels (HtmlGenerator::BeginTable).
constexpr qreal kMessagesCellPadding = 2;
// Room for the rounding of the layout, which measures in 1/64 pixels.
constexpr qreal kRoundingRoom = 1;
const char kWatcherName[] = "message_times_watcher";

// A table as a page writes a device's messages: borderless, of the whole width, its cells
// padded by 2 pixels, the first column without a width and the second of the whole width.
bool IsMessagesTable(const QTextTable* table) {
  const QTextTableFormat format = table->format();
  if (format.hasProperty(kOneLineTimesWidth)) return true;
  if (format.border() != 0 || format.cellSpacing() != 0 ||
      format.cellPadding() != kMessagesCellPadding ||
      format.width().type() != QTextLength::PercentageLength || format.width().rawValue() != 100) {
    return false;
  }
  const QVector<QTextLength> widths = format.columnWidthConstraints();
  return table->columns() >= 2 && widths.size() >= 2 &&
         widths[0].type() == QTextLength::VariableLength &&
         widths[1].type() == QTextLength::PercentageLength && widths[1].rawValue() == 100;
}

std::vector<QTextTable*> MessagesTables(const QTextDocument& document) {
  return TablesWhere(document, IsMessagesTable);
}

// Widths of texts on one line, as the document's layout measures them.
class OneLineWidths {
 public:
  explicit OneLineWidths(const QTextDocument& document)
      : document_(document), device_(document.documentLayout()->paintDevice()) {}

  qreal Of(const QTextBlock& block) {
    qreal width = 0;
    QTextFragment last;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.length() == 0) continue;
      last = fragment;
      width += Of(fragment);
    }
    // A line breaks before a last letter that reaches past its advance, as a 4 may.
    if (last.isValid()) {
      width += std::max<qreal>(0, -Metrics(last).rightBearing(last.text().back()));
    }
    return width;
  }

  // From the device's pixels to the document's, in which the formats' lengths are.
  qreal ToDocument(qreal width) const {
    return device_ == nullptr ? width : width * qt_defaultDpiY() / device_->logicalDpiY();
  }

 private:
  // Times repeat: messages logged in the same second read alike.
  qreal Of(const QTextFragment& fragment) {
    const QString text = fragment.text();
    const QString key = QString::number(fragment.charFormatIndex()) + QLatin1Char(' ') + text;
    const auto known = widths_.constFind(key);
    if (known != widths_.constEnd()) return *known;
    const qreal width = Metrics(fragment).horizontalAdvance(text);
    if (widths_.size() < kRemembered) widths_.insert(key, width);
    return width;
  }

  const QFontMetricsF& Metrics(const QTextFragment& fragment) {
    auto metrics = metrics_.find(fragment.charFormatIndex());
    if (metrics == metrics_.end()) {
      const QFont font = fragment.charFormat().font().resolve(document_.defaultFont());
      metrics =
          metrics_.insert(fragment.charFormatIndex(),
                          device_ == nullptr ? QFontMetricsF(font) : QFontMetricsF(font, device_));
    }
    return *metrics;
  }

  static constexpr int kRemembered = 4096;
  const QTextDocument& document_;
  QPaintDevice* const device_;
  QHash<int, QFontMetricsF> metrics_;
  QHash<QString, qreal> widths_;
};

qreal PaddingOf(const QTextTableCellFormat& format, QTextFormat::Property side) {
  return format.hasProperty(side) ? format.doubleProperty(side) : kMessagesCellPadding;
}

// The width the widest time of `table` takes on one line, with its cell's padding.
qreal OneLineTimesWidth(QTextTable* table, OneLineWidths& widths) {
  qreal widest = 0;
  const int rows = table->rows();
  for (int row = 0; row < rows; ++row) {
    const QTextTableCell cell = table->cellAt(row, 0);
    // A row that spans the table (a note of rows left out) sets no column's width.
    if (cell.row() != row || cell.column() != 0 || cell.columnSpan() != 1) continue;
    qreal text = 0;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
      if (it.currentFrame() == nullptr) text = std::max(text, widths.Of(it.currentBlock()));
    }
    if (text <= 0) continue;
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    widest = std::max(widest, widths.ToDocument(text) +
                                  PaddingOf(format, QTextFormat::TableCellLeftPadding) +
                                  PaddingOf(format, QTextFormat::TableCellRightPadding));
  }
  return widest > 0 ? widest + kRoundingRoom : 0;
}

// The width of the time column of a messages table of `format` on a page of `page_width`;
// a null length when its times were not measured.
QTextLength TimesColumn(const QTextTableFormat& format, qreal page_width) {
  const qreal one_line = format.doubleProperty(kOneLineTimesWidth);
  if (one_line <= 0 || format.columnWidthConstraints().isEmpty()) return QTextLength();
  return QTextLength(QTextLength::FixedLength, std::min(one_line, page_width / 3));
}

bool Fitted(const std::vector<QTextTable*>& tables, qreal page_width) {
  return std::all_of(tables.begin(), tables.end(), [page_width](const QTextTable* table) {
    const QTextTableFormat format = table->format();
    const QTextLength width = TimesColumn(format, page_width);
    return width.type() != QTextLength::FixedLength || format.columnWidthConstraints()[0] == width;
  });
}

// Fits the time column of each of `tables` to `page_width`.
void FitTimes(const std::vector<QTextTable*>& tables, qreal page_width) {
  for (QTextTable* table : tables) {
    QTextTableFormat format = table->format();
    const QTextLength width = TimesColumn(format, page_width);
    QVector<QTextLength> columns = format.columnWidthConstraints();
    if (width.type() != QTextLength::FixedLength || columns[0] == width) continue;
    columns[0] = width;
    format.setColumnWidthConstraints(columns);
    table->setFormat(format);
  }
}

// Watches a view's viewport, whose child it is.
class TimesWatcher : public QObject {
 public:
  explicit TimesWatcher(QWidget* viewport) : QObject(viewport) {
    setObjectName(QLatin1String(kWatcherName));
    viewport->installEventFilter(this);
  }

  // The viewport's resize reaches this before the view lays its page out at the new width. A
  // view being destroyed is no longer a QTextEdit, and is left alone.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    QTextEdit* view = qobject_cast<QTextEdit*>(watched->parent());
    if (view != nullptr && view->viewport() == watched &&
        static_cast<QResizeEvent*>(event)->oldSize().width() !=
            static_cast<QResizeEvent*>(event)->size().width()) {
      Fit(view);
    }
    return false;
  }

  static void Fit(QTextEdit* view) {
    QTextDocument* document = view->document();
    const std::vector<QTextTable*> tables = MessagesTables(*document);
    if (Fitted(tables, view->viewport()->width())) return;
    const bool undo = document->isUndoRedoEnabled();
    if (undo) document->setUndoRedoEnabled(false);
    // Laid out once, whole, when the page size comes back: a table laid out again in place
    // leaves the page's height as it was.
    const QSizeF page = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    FitTimes(tables, view->viewport()->width());
    document->setPageSize(page);
    if (undo) document->setUndoRedoEnabled(true);
  }
};

}  // namespace

void KeepMessageTimesOnOneLine(QTextDocument& document, qreal page_width) {
  const std::vector<QTextTable*> tables = MessagesTables(document);
  if (tables.empty()) return;
  OneLineWidths widths(document);
  for (QTextTable* table : tables) {
    QTextTableFormat format = table->format();
    format.setProperty(kOneLineTimesWidth, OneLineTimesWidth(table, widths));
    table->setFormat(format);
  }
  FitTimes(tables, page_width);
}

void KeepMessageTimesOnOneLine(QTextEdit* view) {
  KeepMessageTimesOnOneLine(*view->document(), view->viewport()->width());
  QWidget* viewport = view->viewport();
  if (viewport->findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly) ==
      nullptr) {
    new TimesWatcher(viewport);
  }
}
