// A small program on the platform library, run by the tests as a second process.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "vantor/vantor.h"

namespace {

std::atomic<int> g_breaks{0};

int OnShutdownQuery(int64_t* answer) {
  if (answer != nullptr) *answer = 0;
  printf("shutdown-query\n");
  fflush(stdout);
  return 0;
}

void OnBreak() {
  printf("break\n");
  fflush(stdout);
  g_breaks++;
}

void* Allocate(void*) { return new std::string(64, 'x'); }

// Forks before the library's signal thread may have finished starting; the child starts a
// thread of its own, which a lock inherited from that start-up would hold back for good.
int ForkAtOnce() {
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    alarm(10);
    // A stack smaller than the signal thread's, so that the thread does not take over its
    // stack: the thread sanitizer still counts that thread as alive in the child and would
    // take the new one, with the same identity, for a second start of it.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, Allocate, nullptr) != 0) _exit(3);
    pthread_attr_destroy(&attributes);
    void* made = nullptr;
    pthread_join(thread, &made);
    delete static_cast<std::string*>(made);
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 4;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Say(const std::string& line) {
  printf("%s\n", line.c_str());
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "fork") == 0) return ForkAtOnce();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "root") {
    Say("root=" + get_filesystem()->GetSystemDrive());
  } else if (mode == "lock") {
    Say("lock=" + std::to_string(get_app_mutex()->Acquire()));
  } else if (mode == "admin") {
    UserAccount* account = CreatUserAccountInstance();
    Say(std::string("admin=") + (account->HasPrivileges() ? "1" : "0"));
    ReleaseUserAccountInstance(account);
  } else if (mode == "term") {
    GetSystemEvents()->Register(OnShutdownQuery, SYSTEM_MESSAGE_QUERY_END_SESSION,
                                SYSTEM_PARAMETER_SHUTDOWN);
    Say("ready");
    for (int i = 0; i < 1000; ++i) usleep(10000);
    Say("survived");
  } else if (mode == "break") {
    get_signal_handler()->Register(OnBreak);
    Say("ready");
    for (int i = 0; i < 1000 && g_breaks < 2; ++i) usleep(10000);
    get_signal_handler()->Unregister();
    Say("breaks=" + std::to_string(g_breaks.load()));
    // With the callback gone, the next break ends the program as usual.
    for (int i = 0; i < 1000; ++i) usleep(10000);
    Say("survived");
  } else if (mode == "keys") {
    Console* console = get_console();
    Say("ready");
    for (int i = 0; i < 2000; ++i) {
      int key = console->ReadKey();
      if (key == 'q') break;
      if (key != 0) Say("key=" + std::to_string(key));
      usleep(5000);
    }
    release_console_instance(console);
    Say("done");
  } else if (mode == "idle") {
    Say("ready");
    for (int i = 0; i < 1000; ++i) usleep(10000);
    Say("survived");
  } else {
    return 2;
  }
  return 0;
}
