#pragma once

#include <QMetaType>
#include <cstdint>
#include <vector>

#include "KavriGuiExport.h"

// Argument of MorduServiceExecutor::ExecuteTool, built by tool plug-ins; the values are
// passed to the service's tool run unchanged.
struct KAVRI_GUI_EXPORT ToolExecuteContext {
  uint64_t module_ = 0;
  uint64_t tool_ = 0;
  std::vector<uint64_t> values_;
};

Q_DECLARE_METATYPE(ToolExecuteContext)
