#include "support/ForkSupport.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/Files.h"

namespace harvel_test {

namespace {

const char kDaemon[] = "/usr/bin/dbus-daemon";

// Anyone may own any name, send to it and receive its signals.
std::string BusConfiguration(const std::string& socket_path) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>system</type>\n"
         "  <listen>unix:path=" +
         socket_path +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow own=\"*\"/>\n"
         "    <allow send_destination=\"*\"/>\n"
         "    <allow receive_sender=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

}  // namespace

bool PrivateSystemBus::DaemonInstalled() { return access(kDaemon, X_OK) == 0; }

// The steps depend on each other, and each failure ends the setup with error_ set. Members are
// destroyed in reverse order, so the login service is killed first, then the daemon, and the
// folder with their socket goes last.
PrivateSystemBus::PrivateSystemBus(int pace_us) {
  if (folder_.path().empty()) {
    error_ = "no temporary folder";
    return;
  }
  const std::string configuration = folder_ / "bus.conf";
  if (!WriteFile(configuration, BusConfiguration(folder_ / "bus"))) {
    error_ = "cannot write " + configuration;
    return;
  }
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{kDaemon, "--nofork", "--nosyslog", "--nopidfile",
                               "--config-file=" + configuration, "--print-address=1"},
      ChildProcess::kInputNull);
  // The daemon prints its address on standard output, so this line also serves as the sign that it
  // is up. With --nofork the started process is the daemon itself, which the destructor can
  // therefore kill.
  address_ = daemon_->ReadLine(10000);
  if (address_.empty()) {
    error_ = "the bus daemon did not start";
    return;
  }
  if (access(VANTOR_LOGIN_SERVICE_PATH, X_OK) != 0) {
    // Built only where the system bus library is there.
    error_ = "no login service stand-in (" VANTOR_LOGIN_SERVICE_PATH ")";
    address_.clear();
    return;
  }
  login_service_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{VANTOR_LOGIN_SERVICE_PATH, address_, std::to_string(pace_us)},
      ChildProcess::kInputNull);
  if (login_service_->ReadLine(10000) != "ready") {
    error_ = "the login service stand-in did not start";
    address_.clear();
  }
}

SilentBus::SilentBus() {
  if (folder_.path().empty()) return;
  const std::string path = folder_ / "bus";
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  // The path must fit with its closing zero: where sun_path has 108 bytes, as on Linux, 107
  // characters is the longest.
  if (path.size() >= sizeof(name.sun_path)) return;
  memcpy(name.sun_path, path.c_str(), path.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&name), sizeof(name)) != 0 ||
      listen(listener_, 64) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    return;
  }
  // Set only after all calls succeeded. On an earlier return no thread exists, and the destructor
  // closes just the descriptors that were opened.
  address_ = "unix:path=" + path;
  acceptor_ = std::thread(&SilentBus::AcceptLoop, this);
}

SilentBus::~SilentBus() {
  if (acceptor_.joinable()) {
    if (write(wake_[1], "x", 1) != 1) perror("silent bus");
    // The thread uses the descriptors and appends to accepted_ without a lock, so it must have
    // ended before they are closed.
    acceptor_.join();
  }
  for (int fd : accepted_) close(fd);
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void SilentBus::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // An interrupted poll is simply repeated.
    if (poll(fds, 2, -1) < 0) continue;
    // Checked before the listener, so the byte from the destructor ends the loop even when
    // connections are pending.
    if (fds[1].revents != 0) return;
    // Kept open and never read: the client waits for an answer that does not come.
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) accepted_.push_back(connection);
  }
}

std::vector<std::string> ForkProgramCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {VANTOR_FORK_PROGRAM_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

std::vector<std::string> ChildAllocationsCommand(int forks) {
  std::string program = VANTOR_FORK_PROGRAM_PATH;
  // Swaps the file name and keeps the folder: "/b/x" becomes "/b/vantor_child_allocations".
  // Without a slash, npos + 1 wraps to 0 and the folder part is empty.
  program = program.substr(0, program.rfind('/') + 1) + "vantor_child_allocations";
  return {program, std::to_string(forks)};
}

long ReportFigure(const std::string& report, const std::string& name) {
  // The spaces make the name match as a whole word: in "late_forks 3 forks 12", "forks" gives 12,
  // not 3. Padding the report lets its first word match too. Words must be separated by spaces, as
  // a name right after a line feed is not found.
  const std::string key = " " + name + " ";
  const std::string padded = " " + report + " ";
  size_t at = padded.find(key);
  if (at == std::string::npos) return -1;
  return strtol(padded.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace harvel_test
