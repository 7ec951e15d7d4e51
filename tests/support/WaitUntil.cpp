/*
 * Alternates between testing the condition and processing events for up to about 10 ms, so queued
 * calls can fulfil it.
 */
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace harvel_test {

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace harvel_test
