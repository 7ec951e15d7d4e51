/*
 * Repeats write until all bytes are taken, resuming after short or interrupted writes; failure may
 * follow partial output.
 */
#include "common/WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}
