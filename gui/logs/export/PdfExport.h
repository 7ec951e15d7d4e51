#pragma once
// The PDF export of one entry: its printings' end, and its seams for tests.
#include <functional>

#include "core/KavriGuiExport.h"

namespace pdf_export {

// Waits until no printing runs, those let go by a stopped export included, for at most `ms`
// (no end when negative); false when one still runs. They end at their next step, or once the
// read of their text (one step that cannot stop) is done. Their text layout uses the
// application's, which must not go before them.
KAVRI_GUI_EXPORT bool WaitForPrintingsLetGo(int ms = -1);

// Makes the file the printer writes into: a new descriptor open for reading and writing,
// which the printing then owns; -1 when it cannot be made. An empty function goes back to a
// file without a name in the temporary folder.
KAVRI_GUI_EXPORT void SetPrintingFileForTesting(std::function<int()> make);

// When the printing thread reaches each stage: before the text is read into its document,
// once the first page is laid out and before it is printed, and once the printer has closed
// its file and before that file is checked, with the file's descriptor. An empty function
// removes the gate.
enum class PrintingStage { kReading, kFirstPageLaidOut, kPrinted };
KAVRI_GUI_EXPORT void SetPrintingGateForTesting(
    std::function<void(PrintingStage stage, int file)> gate);

// The height in pixels above which the text is laid out in parts, and the tallest layout
// trusted; 0 goes back to the program's.
KAVRI_GUI_EXPORT void SetLayoutLimitsForTesting(double part_height, double measurable);

}  // namespace pdf_export
