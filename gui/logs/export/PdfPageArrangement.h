#pragma once
// The page's text arranged for print: long blocks parted, long rows moved into rows, long
// tests tables unwrapped from their frames, and the pictures of rows kept with their rows, so
// that the page lays out in reasonable time and prints as it shows.
#include <QtGlobal>
#include <functional>

#include "core/KavriGuiExport.h"

class QTextDocument;

namespace pdf_export {

// How far the text is arranged, in thousandths.
constexpr int kArrangedShares = 1000;

// Asked often while the text is arranged, with how far it has got: `done` of
// kArrangedShares, and on the way to `then` over a step of about `expected_ms` that tells
// nothing until it ends (`then` is `done` for a step that tells as it goes). False when the
// work is to stop.
using GoOn = std::function<bool(int done, int then, qint64 expected_ms)>;

// Arranges `document`, just set from the page's HTML and not laid out yet, for print on pages
// `page_width` wide; false, with the text only partly arranged, when `go_on` stopped it.
KAVRI_GUI_EXPORT bool ArrangeForPrint(QTextDocument& document, qreal page_width, const GoOn& go_on);

// Takes the long tests tables of `document`, a page read but for the rest of its long cells,
// out of their frames as ArrangeForPrint would take them once the page is whole: moved now, a
// table's rows are copied while they are few. ArrangeForPrint then gives their rows the
// frame's edges, as it gives those of the tables it takes out itself.
KAVRI_GUI_EXPORT void TakeLongTestsTablesOutEarly(QTextDocument& document);

}  // namespace pdf_export
