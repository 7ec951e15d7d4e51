#pragma once
// The frame of a tests table: as a page writes it (a bordered table around the table of test
// rows), as a view shows it, and as a printed document draws it.
#include <QString>
#include <functional>
#include <vector>

class QBrush;
class QTextDocument;
class QTextEdit;
class QTextTable;

// The tests table as a page holds it: the frame, its one row, and the table of test rows in
// it; closed in the reverse order.
extern const QString kTestsFrameOpen;
extern const QString kTestsFrameRowOpen;
extern const QString kTestsTableOpen;
extern const QString kTableClose;
extern const QString kTestsFrameRowClose;

// `html` with the tests tables that stand outside any table without their frame tables, each
// marked for SetHtmlLaidOutOnce to frame again.
QString WithoutTestsFrames(const QString& html);

// Sets `html` (WithoutTestsFrames) in `view`, laid out once, with its tests tables framed and
// its messages' times on one line (KeepMessageTimesOnOneLine).
void SetHtmlLaidOutOnce(QTextEdit* view, const QString& html);

// Has each tests table of `document` that keeps its frame table drawn with all four sides of
// its frame. Changes no place or size of anything laid out. A long tests table that was taken
// out of its frame has edges of its own already, and keeps them.
void DrawTestsFramesOnFourSides(QTextDocument& document);

// The tables of `document`, nested ones included, that `wanted` takes: every table that a
// drawing step changes is found by one walk of the document's frames.
std::vector<QTextTable*> TablesWhere(const QTextDocument& document,
                                     const std::function<bool(QTextTable*)>& wanted);

// The table of rows inside `outer` when `outer` is a bordered one-cell table around a
// borderless table alone, as a tests table's frame is written; else null.
QTextTable* RowsInBorder(QTextTable* outer);

// `width` wide edges in `brush` around the outermost cells of `table`, each taken from the
// cell's padding at that side, so that its text keeps its place: the frame's lines drawn by
// the rows themselves.
void EdgeOutermostCells(QTextTable* table, qreal width, const QBrush& brush);
