#include "ModuleNameLess.h"

#include <string>

bool ModuleNameLess(mordu_service::ModuleInterfaceView* a, mordu_service::ModuleInterfaceView* b) {
  return a->name() < b->name();
}
