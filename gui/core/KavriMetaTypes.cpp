/*
 * Registers the signal argument types with Qt's meta-type system by name, which queued connections
 * need to store their arguments.
 */
#include "KavriMetaTypes.h"

#include "ExecuteContext.h"
#include "ToolAbortContext.h"
#include "ToolExecuteContext.h"

void RegisterKavriMetaTypes() {
  // Qt looks an argument type up by the text written in the signal's declaration, so the qualified
  // and the short spelling each need an entry.
  qRegisterMetaType<mordu_service::ModuleInterfaceView*>("mordu_service::ModuleInterfaceView*");
  qRegisterMetaType<mordu_service::ModuleInterfaceView*>("ModuleInterfaceView*");
  qRegisterMetaType<mordu_service::TestStatus*>("mordu_service::TestStatus*");
  qRegisterMetaType<mordu_service::TestStatus*>("TestStatus*");
  qRegisterMetaType<mordu_service::InputRequest*>("mordu_service::InputRequest*");
  qRegisterMetaType<mordu_service::InputRequest*>("InputRequest*");
  qRegisterMetaType<std::string*>("std::string*");
  qRegisterMetaType<ExecuteContext>("ExecuteContext");
  qRegisterMetaType<ToolExecuteContext>("ToolExecuteContext");
  qRegisterMetaType<ToolAbortContext>("ToolAbortContext");
}
