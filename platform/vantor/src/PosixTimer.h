/*
 * Declares the process-wide timer that sleeps and measures intervals between integer stamps.
 */
#pragma once
#include "vantor/Timer.h"

class PosixTimer : public Timer {
 public:
  static PosixTimer* Instance();

  void Sleep(int milliseconds) override;
  double ElapsedSeconds(int start, int end) override;
  int Now() override;
};
