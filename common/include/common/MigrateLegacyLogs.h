#pragma once

// Appends each legacy log (the log and the error log) of the legacy folder on the system
// root to the log of the same name in the current log folder, starting on a line of its own,
// then removes the legacy folder. The folder is kept whenever a legacy log could not be
// appended whole, so that nothing is lost; without a legacy log nothing is created. A start
// stopped part way (killed, or cut short by a program that still writes a legacy log through
// a file it holds open) leaves a note beside the current log, from which the next start
// appends the rest, so that no legacy line is lost or appended twice.
void MigrateLegacyLogs();
