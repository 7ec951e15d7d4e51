#pragma once

#include <QMetaType>
#include <string>

#include "KavriGuiExport.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/ModuleInterfaceView.h"
#include "mordu_service/TestStatus.h"

// Types that travel through queued and blocking-queued connections between the worker
// thread and the GUI thread.
Q_DECLARE_METATYPE(mordu_service::ModuleInterfaceView*)
Q_DECLARE_METATYPE(mordu_service::TestStatus*)
Q_DECLARE_METATYPE(mordu_service::InputRequest*)
Q_DECLARE_METATYPE(std::string*)

// Registers the types above (and the bridge's records) with Qt, under their qualified
// names and the short names used inside the namespace. Safe to call more than once.
KAVRI_GUI_EXPORT void RegisterKavriMetaTypes();
