#pragma once
#include <functional>

// The steps of the legacy-log migration after which a start may be killed (the legacy log
// moved aside, its note written, a block appended, ...). A test sets one process-wide hook
// that is called with each step's name, to stop a start at any one of them; an empty
// function removes it.
void SetMigrationStepHookForTesting(std::function<void(const char* step)> hook);
// Calls the hook with `step`, when one is set.
void PassMigrationStep(const char* step);
