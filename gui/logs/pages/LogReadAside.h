#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "core/KavriGuiExport.h"

class LogsReader;
class QEventLoop;

// A read of a LogsReader on a short-lived thread of its own, for a screen that shows nothing
// until its read has ended: meanwhile the caller's thread waits in a local event loop that
// paints and runs timers but holds user input back (it comes after the wait). Once the read's
// thread has ended, the reader's signals are given again on the caller's thread, in the order
// the read gave them, so that its receivers run there and see the entries whole.
class KAVRI_GUI_EXPORT LogReadAside {
 public:
  // The reader must not be connected to its receivers yet: `connect` does that after the read.
  explicit LogReadAside(LogsReader* reader);
  // Ends a wait that is still on (as Abandon does) and joins the read.
  ~LogReadAside();
  LogReadAside(const LogReadAside&) = delete;
  LogReadAside& operator=(const LogReadAside&) = delete;

  // Runs `start` (a StartRead of the reader) aside and waits for it; then `connect` wires the
  // reader to its receivers and the read's signals are given to them. Returns false, with no
  // signal given, when the wait was ended from outside: an Abandon, or the program quitting
  // (QCoreApplication::exit ends every event loop). The read is then aborted and joined.
  bool Run(const std::function<void()>& start, const std::function<void()>& connect);
  // From the caller's thread, also from within the wait (a screen's Unload or destruction):
  // aborts the read and ends the wait, which then gives no signal. The read has ended when
  // this returns, so that what it writes to may go.
  void Abandon();

  // Tests only: the read's thread runs this first, with a flag that turns true once the wait
  // has been ended from outside, so that a test can hold the read until then.
  static void set_read_gate_for_testing(std::function<void(const std::atomic<bool>&)> gate);

 private:
  enum class Said { kLogFileNotFound, kNoLogsFoundOnInterval, kLogResultsFound, kReadFinished,
                    kReadAborted, kLogFileChanged };

  void Join();

  LogsReader* reader_;
  QEventLoop* loop_ = nullptr;
  std::thread thread_;
  std::atomic<bool> done_{false};
  // The wait was ended from outside; for the test gate.
  std::atomic<bool> left_{false};
  bool abandoned_ = false;
  // Written by the read's thread only, read after it is joined.
  std::vector<Said> said_;
};
