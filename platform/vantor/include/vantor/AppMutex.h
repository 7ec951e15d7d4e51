#pragma once

// The suite's single-instance lock, shared by both programs: flock on
// root + "/run/lock/harvel-diagnostics.lock" (the folder is made when missing), opened
// without following a link and close-on-exec. release_app_mutex keeps it held.
class AppMutex {
 public:
  virtual ~AppMutex() = default;
  // 0 when this process holds the lock (until it ends); 'I' (73) when another process
  // holds it; '?' (63) on any other error.
  virtual int Acquire() = 0;
};

AppMutex* get_app_mutex();
void release_app_mutex(AppMutex* mutex);
