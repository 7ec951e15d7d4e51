#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/KavriGuiExport.h"
#include "logs/reading/AsideProgress.h"

// Where a piece of work run aside has got: `done` of `all` steps, and `part` of `parts` of the
// step under way (`parts` 0 while that step has told nothing of itself).
struct AsideState {
  int done = 0;
  int all = 0;
  qint64 part = 0;
  qint64 parts = 0;
};

// What the progress window shows of a state: its line, and its bar at `value` of `maximum`
// (a bar without an end while `maximum` is 0).
struct AsideShown {
  QString text;
  int value = 0;
  int maximum = 0;
};

// Runs `work` on a thread of its own, so that the window keeps painting however long an
// export takes, while a modal window titled `title` shows how far it has got and takes the
// program's input: nothing else starts meanwhile. `text` gives the window's line for `done`
// of `all` on the window's thread, beside a bar at `done` of `all`. The window shows the
// latest state within a fraction of a second, however often or seldom the work tells it.
// `work` may use the text layout, fonts, a printer and files, and nothing else of the window's
// thread. When the program closes or the session ends meanwhile, the work is told to stop at
// its next step (or at its next AsideStepProgress), and must then leave the chosen file as it
// was; the window's CANCEL does the same. Without a window
// (no widgets in the program) the work still runs aside. The result is the work's.
KAVRI_GUI_EXPORT bool RunAside(const QString& title,
                               const std::function<QString(int done, int all)>& text,
                               const std::function<bool(const AsideProgress&)>& work);
// The same with a window that shows what `show` makes of the whole state, steps within a step
// included.
KAVRI_GUI_EXPORT bool RunAside(const QString& title,
                               const std::function<AsideShown(const AsideState&)>& show,
                               const std::function<bool(const AsideProgress&)>& work);
// A whole percent of `part` of `parts`, 0 without parts.
int PercentOf(qint64 part, qint64 parts);
// The translation of `key` with `values` in its markers; one without them shows as it stands.
QString Filled(const std::string& key, std::initializer_list<qint64> values);
// What the window shows while an entry's page is being built: how far the building has got
// once it tells, and a bar without an end before.
KAVRI_GUI_EXPORT AsideShown PageBuildingShown(const AsideState& state);
// Whether the last RunAside on this thread ended unfinished because its user pressed CANCEL
// (or Esc, or closed its window) or the session's end was asked: the work was told to stop as
// a close of the program tells it, left nothing, and the export shows no result.
KAVRI_GUI_EXPORT bool LastAsideCancelled();
// Whether a RunAside is under way on the window's thread: the program is then busy.
KAVRI_GUI_EXPORT bool AsideWorkRunning();
