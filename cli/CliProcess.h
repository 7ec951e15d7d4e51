#pragma once

// Process-wide settings of the console program.
namespace CliProcess {

// Removes POSIXLY_CORRECT from the environment (before any thread starts), remembering it.
void SaveAndClearPosixlyCorrect();
// Puts a remembered POSIXLY_CORRECT back (for a copy of the program).
void RestorePosixlyCorrect();

}  // namespace CliProcess
