#include "SystemBusWatcher.h"

#ifdef VANTOR_HAVE_SD_BUS

#include <pthread.h>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "PosixSystemEvents.h"

namespace {

const char kLogin[] = "org.freedesktop.login1";
const char kLoginPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
const char kSession[] = "org.freedesktop.login1.Session";

int OnPrepareForSleep(sd_bus_message* message, void*, sd_bus_error*) {
  int going_to_sleep = 0;
  if (sd_bus_message_read(message, "b", &going_to_sleep) < 0) return 0;
  if (going_to_sleep) {
    PosixSystemEvents::Instance()->Post(SYSTEM_MESSAGE_POWER_BROADCAST, SYSTEM_PARAMETER_SUSPEND);
  }
  return 0;
}

int OnSessionLock(sd_bus_message*, void*, sd_bus_error*) {
  PosixSystemEvents::Instance()->Post(SYSTEM_MESSAGE_SESSION_CHANGE, SYSTEM_PARAMETER_SESSION_LOCK);
  return 0;
}

// The session object of this process, empty when it runs outside a login session.
std::string OwnSessionPath(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::string path;
  if (sd_bus_call_method(bus, kLogin, kLoginPath, kManager, "GetSessionByPID", &error, &reply, "u",
                         static_cast<uint32_t>(getpid())) >= 0) {
    const char* object = nullptr;
    if (sd_bus_message_read(reply, "o", &object) >= 0 && object != nullptr) path = object;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return path;
}

void* WatchBus(void*) {
  pthread_setname_np(pthread_self(), "vantor-bus");
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  bool watching = false;
  if (sd_bus_match_signal(bus, nullptr, kLogin, kLoginPath, kManager, "PrepareForSleep",
                          OnPrepareForSleep, nullptr) >= 0) {
    watching = true;
  }
  std::string session = OwnSessionPath(bus);
  if (!session.empty() && sd_bus_match_signal(bus, nullptr, kLogin, session.c_str(), kSession,
                                              "Lock", OnSessionLock, nullptr) >= 0) {
    watching = true;
  }
  while (watching) {
    int result = sd_bus_process(bus, nullptr);
    if (result < 0) break;
    if (result > 0) continue;
    if (sd_bus_wait(bus, UINT64_MAX) < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  return nullptr;
}

}  // namespace

namespace vantor {
namespace internal {

void StartSystemBusWatcher() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  pthread_create(&thread, &attributes, WatchBus, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace internal
}  // namespace vantor

#else

namespace vantor {
namespace internal {

void StartSystemBusWatcher() {}

}  // namespace internal
}  // namespace vantor

#endif
