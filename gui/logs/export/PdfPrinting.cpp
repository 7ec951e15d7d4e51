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

// The thousandths the window is told the text's layout in, before its pages are all known.
constexpr int kShares = kLayoutShares;

// Below the last line of a part that the next part joins on the same page, and above the
// first line of that part.
constexpr qreal kSeam = 1.0 / 128;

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
                   QPrinter& printer, const PrintingProgress& progress, bool* whole) {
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
  const qreal page_height = body.height();
  const QPointF number_at(body.width() - horizontal_margin * dpi_scale_x,
                          body.height() - vertical_margin * dpi_scale_y +
                              QFontMetrics(number_font, painter.device()).ascent() +
                              5 * painter.device()->logicalDpiY() / 72.0);

  const auto lay_out = [&](QTextDocument& part) {
    // The page size starts the one layout, measured on the printer.
    part.documentLayout()->setPaintDevice(&device);
    part.setPageSize(body.size());
    return part.documentLayout()->documentSize().height();
  };
  const PdfParts pieces(document, &device, body.width() - 2 * horizontal_margin * dpi_scale_x,
                        lay_out);
  const size_t count = pieces.size();
  const qreal part_height = PdfParts::PartHeight();
  const qreal measurable = PdfParts::Measurable();
  const auto guessed = [&](size_t from, size_t to) { return pieces.Guessed(from, to); };
  // How far the text is, in thousandths: `done` pieces and `share` of the next `more`.
  const auto laid_out = [&](size_t done, size_t more, qreal share) {
    const qreal at = count == 0 ? 0 : (done + more * share) / count;
    return progress.laying_out(std::min(kShares - 1, static_cast<int>(at * kShares)));
  };
  // How many times its guess the text lays out, as measured so far.
  qreal short_by = PdfParts::kFirstGuessShort;
  bool parted = guessed(0, count) * short_by > part_height;
  if (!parted) {
    const qreal height = lay_out(document);
    parted = !(height < measurable);
    if (parted) short_by = std::max<qreal>(1, height / guessed(0, count));
  }
  int printed = 0;  // the pages printed whole
  int all = 0;      // all the pages, once the last part is laid out
  // A part that joins the one before starts on the page that one left open, below `seam`,
  // where the single layout of the whole text would put it; `lowered` puts it there.
  bool open = false;
  qreal seam = 0;
  qreal lowered = 0;
  std::unique_ptr<QTextDocument> copy;
  size_t to = count;
  for (size_t from = 0; from < count; from = to) {
    QTextDocument* part = &document;
    // The part laid out ends at `to`, or one piece later where the next part joins it.
    size_t end = count;
    bool joins = true;
    if (parted) {
      if (!laid_out(from, 0, 0)) return false;
      to = pieces.End(from, part_height / short_by);
    }
    // The piece the next part joins at is laid out there whole, and here only as far as tells
    // where it starts (CutToHead); whole here too only where the next part cannot join it.
    QAbstractTextDocumentLayout* layout = nullptr;
    int pages = 0;
    qreal joins_at = -1;
    for (bool head = true;; head = false) {
      bool cut = false;
      if (parted) {
        for (;;) {
          end = joins && to < count ? to + 1 : to;
          copy.reset();
          copy = std::make_unique<QTextDocument>();
          pieces.Copy(document, from, end, *copy, open ? lowered : -1);
          cut = head && end > to && pieces.CutToHead(*copy, to);
          const qreal height = lay_out(*copy);
          const qreal guess_of_part = std::max<qreal>(1, guessed(from, cut ? to : end));
          short_by = std::max<qreal>(1, height / guess_of_part);
          if (height < measurable) break;
          // Taller than measured: a shorter part, or none when it is one piece already.
          if (to - from <= 1) {
            if (end == to) return true;
            joins = false;
            continue;
          }
          to = std::min(pieces.End(from, part_height / short_by), from + (to - from) / 2);
        }
        part = copy.get();
      }
      layout = part->documentLayout();
      pages = PagesShown(*part, page_height);
      if (pages == 0) return true;
      // Where the next part joins this one: the first line of the piece after `to`, on a page
      // both print, the next part laid out lower by as much as it lays that piece out higher.
      joins_at = -1;
      if (end > to) {
        const qreal top = pieces.LastTop(*part, to);
        const int page = static_cast<int>(top / page_height);
        QTextDocument alone;
        if (top > 0 && page < pages) {
          pieces.Copy(document, to, to + 1, alone, 0);
          pieces.CutToHead(alone, to);
          lay_out(alone);
          const qreal below = top - page * page_height - pieces.LastTop(alone, to);
          if (below > -kSeam) {
            joins_at = top - kSeam;
            lowered = std::max<qreal>(0, below);
            pages = page + 1;
          }
        }
        // Else the piece prints here, and the next part starts a page of its own.
        if (joins_at < 0) {
          if (cut) continue;
          to = end;
        }
      }
      break;
    }
    if (to == count) all = printed + pages;
    if (from == 0) {
      Gate(PrintingStage::kFirstPageLaidOut, -1);
      if (all > 0 ? !progress.pages(0, all) : !laid_out(from, to - from, 0)) return false;
    } else if (all > 0 && !progress.pages(printed, all)) {
      return false;
    }
    for (int page = 1; page <= pages; ++page) {
      if (printer.printerState() == QPrinter::Aborted ||
          printer.printerState() == QPrinter::Error) {
        return true;
      }
      const bool continued = open && page == 1;
      if (printed > 0 && !continued) printer.newPage();
      const qreal top = (page - 1) * page_height;
      const qreal bottom = page == pages && joins_at >= 0 ? joins_at : top + page_height;
      painter.save();
      painter.translate(body.left(), body.top() - top);
      const QRectF view(0, continued ? top + seam : top, body.width(),
                        bottom - (continued ? top + seam : top));
      QAbstractTextDocumentLayout::PaintContext context;
      painter.setClipRect(view);
      context.clip = view;
      context.palette.setColor(QPalette::Text, Qt::black);
      layout->draw(&painter, context);
      painter.setClipping(false);
      open = page == pages && joins_at >= 0;
      if (open) {
        // The next part finishes the page.
        seam = joins_at - top;
        painter.restore();
        break;
      }
      painter.setFont(number_font);
      ++printed;
      const QString number = QString::number(printed);
      painter.drawText(qRound(number_at.x() - painter.fontMetrics().horizontalAdvance(number)),
                       qRound(number_at.y() + top), number);
      painter.restore();
      if (all > 0 ? !progress.pages(printed, all)
                  : !laid_out(from, to - from, static_cast<qreal>(page) / pages)) {
        return false;
      }
    }
  }
  *whole = !open;
  return true;
}

}  // namespace pdf_export
