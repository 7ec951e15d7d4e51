#pragma once
// The page's text arranged for print: long blocks parted, long rows moved into rows, long
// tests tables unwrapped from their frames, and the pictures of rows kept with their rows, so
// that the page lays out in reasonable time and prints as it shows.
class QTextDocument;

namespace pdf_export {

// Arranges `document`, just set from the page's HTML and not laid out yet, for print.
void ArrangeForPrint(QTextDocument& document);

}  // namespace pdf_export
