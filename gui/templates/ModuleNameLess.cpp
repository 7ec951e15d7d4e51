#include "ModuleNameLess.h"

#include <string>

using mordu_service::ModuleInterfaceView;

bool ModuleNameLess(const ModuleInterfaceView* a, const ModuleInterfaceView* b) {
  // The service's views declare name() without const although reading it changes nothing.
  return const_cast<ModuleInterfaceView*>(a)->name() < const_cast<ModuleInterfaceView*>(b)->name();
}
