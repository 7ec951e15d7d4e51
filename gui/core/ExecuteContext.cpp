/*
 * Each construction registers the type, which queued calls need to copy it.
 */
#include "ExecuteContext.h"

ExecuteContext::ExecuteContext() { qRegisterMetaType<ExecuteContext>("ExecuteContext"); }
