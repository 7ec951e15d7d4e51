#include "common/MigrationSteps.h"

#include <utility>

namespace {

// Set by a test before the migration runs, never while it runs.
std::function<void(const char*)>& StepHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

}  // namespace

void SetMigrationStepHookForTesting(std::function<void(const char* step)> hook) {
  StepHook() = std::move(hook);
}

void PassMigrationStep(const char* step) {
  if (StepHook()) StepHook()(step);
}
