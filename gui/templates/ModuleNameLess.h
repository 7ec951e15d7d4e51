#pragma once

#include "core/KavriGuiExport.h"
#include "mordu_service/ModuleInterfaceView.h"

// Orders modules by name, byte-wise and case-sensitively, as the modules screen lists them.
KAVRI_GUI_EXPORT bool ModuleNameLess(const mordu_service::ModuleInterfaceView* a,
                                     const mordu_service::ModuleInterfaceView* b);
