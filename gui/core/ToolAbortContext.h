#pragma once

#include <QMetaType>
#include <cstdint>

#include "KavriGuiExport.h"

// Argument of MorduServiceExecutor::AbortTool, built by tool plug-ins; passed unchanged.
struct KAVRI_GUI_EXPORT ToolAbortContext {
  uint64_t context_ = 0;
};

Q_DECLARE_METATYPE(ToolAbortContext)
