#pragma once

#include <QString>
#include <functional>

#include "logs/pages/AsideProgress.h"

// Runs `work` on a thread of its own, so that the window keeps painting however long an
// export takes, while a modal window titled `title` shows how far it has got and takes the
// program's input: nothing else starts meanwhile. `text` gives the window's line for `done`
// of `all` on the window's thread. `work` may use the text layout, fonts, a printer and
// files, and nothing else of the window's thread. When the program closes meanwhile, the work
// is told to stop at its next step, and must then leave the chosen file as it was. Without a
// window (no widgets in the program) the work still runs aside. The result is the work's.
bool RunAside(const QString& title, const std::function<QString(int done, int all)>& text,
              const std::function<bool(const AsideProgress&)>& work);
