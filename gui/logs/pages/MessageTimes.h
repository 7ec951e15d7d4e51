#pragma once
// The times of a device's messages as a view shows them and a printed document draws them.
// A page writes a device's messages as rows of a time and a value cell of the whole width;
// laid out as it stands, the time's column takes the width of its narrowest letter, and each
// time stands one letter a line.
#include <QtGlobal>

#include "core/KavriGuiExport.h"

class QTextDocument;
class QTextEdit;

// Gives the time column of each messages table of `document` the width of its widest time on
// one line, as far as a third of `page_width` (in the document's pixels); the value beside it
// takes the rest and wraps as before. Changes nothing in the document's text or in its other
// tables. A document without a page size is not laid out meanwhile.
KAVRI_GUI_EXPORT void KeepMessageTimesOnOneLine(QTextDocument& document, qreal page_width);

// The same for the page shown in `view`, at the width of its viewport, and again whenever
// that width changes.
KAVRI_GUI_EXPORT void KeepMessageTimesOnOneLine(QTextEdit* view);
