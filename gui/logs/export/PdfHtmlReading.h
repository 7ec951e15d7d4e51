#pragma once
// The page's HTML read into the document a PDF is printed from, a step at a time.
#include <QtGlobal>
#include <functional>

#include "core/KavriGuiExport.h"

class QString;
class QTextDocument;

namespace pdf_export {

// The paragraphs of a table cell read in one step, past the first step.
constexpr int kParagraphsPerStep = 2000;

// Asked before each step of the read, with `done` of `all` characters of the page read and
// the step reading on to `then`; `expected_ms` is how long the step is likely to take when it
// is the first, which may be long and tells nothing until it ends (0 for the steps after it,
// each short). False when the read is to stop.
using ReadGoOn = std::function<bool(qint64 done, qint64 then, qint64 all, qint64 expected_ms)>;

// How long reading `html` at once is likely to take, in ms; -1 when it reads in a fraction of
// a second.
using ReadEstimate = std::function<qint64(const QString& html)>;

// Sets `html` in `document`, as QTextDocument::setHtml sets it, in steps. Qt's reader holds
// some 4 KB of nodes for every paragraph of the page until the whole page is read, many times
// the document it makes: so the paragraphs of a table cell past the first `per_step` are left out
// of the first read, then read `per_step` at a time inside the same tables, cells and styles
// as in the page, each step's cell moved into the document's where the one before ended. False
// when `go_on` stopped it, the document then partly read. `first_read` is given the document
// once its first read is done, before the steps, when there are steps.
KAVRI_GUI_EXPORT bool ReadHtmlInSteps(
    QTextDocument& document, const QString& html, int per_step, const ReadGoOn& go_on,
    const ReadEstimate& estimate = nullptr,
    const std::function<void(QTextDocument&)>& first_read = nullptr);

}  // namespace pdf_export
