// Preloaded into a test run, this holds the parent back after every fork(), as a busy machine
// may, so that a test reading a child's state before the child could change it fails every
// time instead of now and then:
//   LD_PRELOAD=$PWD/build/tests/libharvel_fork_delay.so ctest --test-dir build
// HARVEL_FORK_DELAY_US sets the delay in microseconds (5000 when unset). Only fork() itself is
// held back: posix_spawn, vfork and clone start their child without it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef pid_t (*ForkFunction)(void);

static ForkFunction g_next_fork;
static long g_delay_us = 5000;

// Before main, while the process has one thread.
__attribute__((constructor)) static void ResolveFork(void) {
  g_next_fork = (ForkFunction)dlsym(RTLD_NEXT, "fork");
  const char* delay = getenv("HARVEL_FORK_DELAY_US");
  if (delay != NULL && *delay != '\0') g_delay_us = strtol(delay, NULL, 10);
}

pid_t fork(void) {
  // A library's constructor may fork before this one has run.
  if (g_next_fork == NULL) ResolveFork();
  if (g_next_fork == NULL) {
    errno = ENOSYS;
    return -1;
  }
  pid_t child = g_next_fork();
  if (child > 0 && g_delay_us > 0) {
    int saved = errno;
    struct timespec left = {g_delay_us / 1000000, (g_delay_us % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
  }
  return child;
}
