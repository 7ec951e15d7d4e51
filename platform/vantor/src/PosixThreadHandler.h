/*
 * Declares the process-wide thread handler built on pthreads, whose handles pass through Create,
 * Start and Join in turn.
 */
#pragma once
#include "vantor/ThreadHandler.h"

class PosixThreadHandler : public ThreadHandler {
 public:
  static PosixThreadHandler* Instance();

  int Create(ThreadHandle* handle, int flags, ThreadRoutine routine, void* argument,
             const char* name) override;
  int Start(ThreadHandle handle, int flags) override;
  int Join(ThreadHandle handle) override;
};
