#pragma once
// The printing of a PDF's text, laid out at 96 DPI, in parts when it is taller than a layout
// measures.
#include <functional>

class QFont;
class QPrinter;
class QTextDocument;

namespace pdf_export {

class PdfLayoutDevice;

// What the window is told while a PDF is made: that its text is arranged, then `done` of
// kLayoutShares of the text laid out and printed while the pages are not all known, then
// `printed` of `pages` pages once the last part is laid out. Each answers false when the work
// is to stop.
constexpr int kLayoutShares = 1000;
struct PrintingProgress {
  std::function<bool()> arranging;
  std::function<bool(int done)> laying_out;
  std::function<bool(int printed, int pages)> pages;
};

// Prints `document`, not laid out yet, as QTextDocument::print prints one without a page size:
// its pages with 2 cm margins and each page's number at the bottom right. That clones the
// document and lays the clone out twice; this lays the document out once, or a part of it at
// a time when it is taller than a layout measures well. False when `progress` stopped it;
// `whole` tells whether every page of the text went to the printer.
bool PrintDocument(QTextDocument& document, PdfLayoutDevice& device, const QFont& number_font,
                   QPrinter& printer, const PrintingProgress& progress, bool* whole);

}  // namespace pdf_export
