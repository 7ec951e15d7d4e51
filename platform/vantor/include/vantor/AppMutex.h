#pragma once

// The suite's single-instance lock, shared by both programs.
class AppMutex {
 public:
  virtual ~AppMutex() = default;
  // 0 when this process holds the lock (until it ends); 'I' (73) when another process
  // holds it; '?' (63) on any other error.
  virtual int Acquire() = 0;
};

AppMutex* get_app_mutex();
void release_app_mutex(AppMutex* mutex);
