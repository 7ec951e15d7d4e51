// A stand-in of the login service on a bus of the tests' own: owns its name, answers the
// session query of any process and sends the sleep and lock signals at a steady pace.
// Arguments: the bus address and the pace in microseconds. Prints "ready" once it owns the
// name; runs until it is killed or the bus goes.
#include <cstdio>
#include <cstdlib>
#include <systemd/sd-bus.h>
#include <time.h>

namespace {

const char kLogin[] = "org.freedesktop.login1";
const char kLoginPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
const char kSession[] = "org.freedesktop.login1.Session";
// Every process is taken to run in the same session.
const char kSessionPath[] = "/org/freedesktop/login1/session/c1";

int OnGetSessionByPid(sd_bus_message* message, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(message, "o", kSessionPath);
}

const sd_bus_vtable kManagerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", OnGetSessionByPid, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_VTABLE_END,
};

uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s BUS-ADDRESS PACE-US\n", argv[0]);
    return 2;
  }
  const uint64_t pace_us = strtoull(argv[2], nullptr, 10);
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, argv[1]) < 0 ||
      sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    fprintf(stderr, "login service: cannot connect to %s\n", argv[1]);
    return 1;
  }
  if (sd_bus_add_object_vtable(bus, nullptr, kLoginPath, kManager, kManagerTable, nullptr) < 0 ||
      sd_bus_request_name(bus, kLogin, 0) < 0) {
    fprintf(stderr, "login service: cannot take the name %s\n", kLogin);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  uint64_t next = NowUs();
  for (;;) {
    uint64_t now = NowUs();
    if (now >= next) {
      if (sd_bus_emit_signal(bus, kLoginPath, kManager, "PrepareForSleep", "b", 1) < 0 ||
          sd_bus_emit_signal(bus, kSessionPath, kSession, "Lock", "") < 0) {
        break;
      }
      next = now + pace_us;
    }
    int result = sd_bus_process(bus, nullptr);
    if (result < 0) break;
    if (result > 0) continue;
    now = NowUs();
    if (sd_bus_wait(bus, next > now ? next - now : 0) < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
