#pragma once
// The printing of a PDF's text, laid out at 96 DPI, in parts when it is taller than a layout
// measures.
#include "ExportAside.h"

class QFont;
class QPrinter;
class QTextDocument;

namespace pdf_export {

class PdfLayoutDevice;

// Prints `document`, not laid out yet, as QTextDocument::print prints one without a page size:
// its pages with 2 cm margins and each page's number at the bottom right. That clones the
// document and lays the clone out twice; this lays the document out once, or a part of it at
// a time when it is taller than a layout measures well. False when `page_printed` stopped it;
// `whole` tells whether every page of the text went to the printer.
bool PrintDocument(QTextDocument& document, PdfLayoutDevice& device, const QFont& number_font,
                   QPrinter& printer, const AsideProgress& page_printed, bool* whole);

}  // namespace pdf_export
