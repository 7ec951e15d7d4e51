#pragma once

typedef void* ThreadHandle;
typedef int (*ThreadRoutine)(void* argument);

// Threads are created stopped and run from Start; names are cut to 15 characters.
class ThreadHandler {
 public:
  virtual ~ThreadHandler() = default;
  // Creates a thread that will run routine(argument) once started. Returns 0 on success.
  virtual int Create(ThreadHandle* handle, int flags, ThreadRoutine routine, void* argument,
                     const char* name) = 0;
  // Lets a created thread run. Returns 0 on success, EBUSY when it was already started.
  virtual int Start(ThreadHandle handle, int flags) = 0;
  // Waits for the thread's end and releases the handle (a thread never started is
  // released without running). Returns 0 on success.
  virtual int Join(ThreadHandle handle) = 0;
};

ThreadHandler* get_thread();
