#pragma once
// What the tests set through PdfExport.h, as the printing reads it.
#include <QtGlobal>
#include <functional>

#include "PdfExport.h"

namespace pdf_export {

// The maker of the printing file the tests set; empty when none is.
std::function<int()> PrintingFileForTesting();
// Runs the tests' gate of `stage`, when there is one.
void Gate(PrintingStage stage, int file);
// The layout limits the tests set; 0 when none is.
qreal PartHeightForTesting();
qreal MeasurableForTesting();

}  // namespace pdf_export
