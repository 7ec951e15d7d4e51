#include "PdfPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>
#include <memory>

#include "PdfExportSeams.h"
#include "PdfLayoutDevice.h"
#include "PdfParts.h"

namespace pdf_export {
namespace {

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
  if (!(height >= 0 && height < PdfParts::Measurable())) return -1;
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

}  // namespace

bool PrintDocument(QTextDocument& document, PdfLayoutDevice& device, const QFont& number_font,
                   QPrinter& printer, const AsideProgress& page_printed, bool* whole) {
  *whole = false;
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
  if (margins.left() == 0 && margins.right() == 0 && margins.top() == 0 && margins.bottom() == 0) {
    printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  }
  QPainter painter(&printer);
  if (!painter.isActive()) return true;
  // The layout's pixels are the printer's (PdfLayoutDevice).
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

  const PdfParts pieces(document, &device, body.width() - 2 * horizontal_margin * dpi_scale_x);
  const qreal part_height = PdfParts::PartHeight();
  const qreal measurable = PdfParts::Measurable();
  const auto guessed = [&](size_t from, size_t to) { return pieces.Guessed(from, to); };
  const auto lay_out = [&](QTextDocument& part) {
    // The page size starts the one layout, measured on the printer.
    part.documentLayout()->setPaintDevice(&device);
    part.setPageSize(body.size());
    return part.documentLayout()->documentSize().height();
  };
  // How many times its guess the text lays out, as measured so far.
  qreal short_by = PdfParts::kFirstGuessShort;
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
      to = pieces.End(from, part_height / short_by);
      for (;;) {
        copy.reset();
        copy = std::make_unique<QTextDocument>();
        pieces.Copy(document, from, to, *copy);
        const qreal height = lay_out(*copy);
        const qreal guess_of_part = std::max<qreal>(1, guessed(from, to));
        short_by = std::max<qreal>(1, height / guess_of_part);
        if (height < measurable) break;
        // Taller than measured: a shorter part, or none when it is one piece already.
        if (to - from <= 1) return true;
        to = std::min(pieces.End(from, part_height / short_by), from + (to - from) / 2);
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
      Gate(PrintingStage::kFirstPageLaidOut, -1);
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

}  // namespace pdf_export
