#pragma once

#include <QtGlobal>
#include <functional>

#include "core/KavriGuiExport.h"

// Told that `done` of `all` steps of the work are done (`all` 0 while it is not known yet);
// answers false when the work is to stop. Building a page reports through it, so that an
// export running aside can show how far it has got.
using AsideProgress = std::function<bool(int done, int all)>;

// What listens, on the thread of a piece of work run aside, to the long steps inside it:
// reading an entry's records and building its page tell it how far they have got, without
// knowing who runs them.
class AsideStepListener {
 public:
  // `part` of `parts` of the step under way are done; false when the work is to stop.
  virtual bool Within(qint64 part, qint64 parts) = 0;
  virtual bool Stopping() const = 0;

 protected:
  ~AsideStepListener() = default;
};

// Of an export's step on one entry, the percent that reading the entry's record takes; the
// building of its page follows it.
constexpr qint64 ASIDE_READ_SHARE = 10;
// How many items (messages, rows) a long step reads or writes between two tellings: often
// enough for the window, seldom enough to cost nothing.
constexpr qint64 ASIDE_ITEMS_PER_TELL = 4096;

// Sets the listener of the calling thread (nullptr: none).
KAVRI_GUI_EXPORT void SetAsideStepListener(AsideStepListener* listener);

// Told, from deep inside a step of the work run aside on this thread, that `part` of `parts`
// of that step is done; false when the work is to stop. On any other thread it does nothing
// and answers true. Cheap enough to be asked every few thousand items.
KAVRI_GUI_EXPORT bool AsideStepProgress(qint64 part, qint64 parts);
// Whether the work run aside on this thread is to stop; false on any other thread.
KAVRI_GUI_EXPORT bool AsideStopping();
