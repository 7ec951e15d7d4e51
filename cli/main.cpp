// The console program xel_cli.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "CliController.h"
#include "CliProcess.h"
#include "CliTexts.h"
#include "SystemEventsBridge.h"
#include "common/MigrateLegacyLogs.h"
#include "vantor/AppMutex.h"
#include "vantor/Console.h"
#include "vantor/SystemEvents.h"
#include "vantor/Timer.h"
#include "vantor/UserAccount.h"

namespace {

constexpr int kChildStartDelayMilliseconds = 1000;

int EndWith(int code) {
  // No system-event handler may run into this program's code once it has ended.
  if (SystemEvents* events = GetSystemEvents()) events->Clear();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // getopt_long must reorder options and arguments (GNU mode) whatever the environment
  // says; the value is kept for a background copy.
  CliProcess::SaveAndClearPosixlyCorrect();

  RegisterSystemEvents();
  std::setlocale(LC_ALL, "");

  UserAccount* account = CreatUserAccountInstance();
  if (account == nullptr) return EndWith(1);
  if (!account->HasPrivileges()) {
    std::cout << CliTexts::NOT_ENOUGH_PRIVILEGES << std::endl;
    ReleaseUserAccountInstance(account);
    return EndWith(3);
  }
  ReleaseUserAccountInstance(account);

  for (int i = 0; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], CliTexts::CHILD_MARKER) == 0) {
      // A background copy lets its parent, which holds the lock, end first.
      if (Timer* timer = get_timer()) timer->Sleep(kChildStartDelayMilliseconds);
      break;
    }
  }

  AppMutex* mutex = get_app_mutex();
  if (mutex == nullptr) return EndWith(1);
  if (mutex->Acquire() != 0) {
    std::cout << CliTexts::ALREADY_RUNNING << std::endl;
    release_app_mutex(mutex);
    return EndWith(4);
  }

  MigrateLegacyLogs();
  // Held until the controller has ended, then released.
  const std::unique_ptr<Console, void (*)(Console*)> console(get_console(),
                                                             &release_console_instance);

  int code = 0;
  {
    auto controller = std::make_unique<CliController>();
    const int r = controller->Start(argc, argv);
    const CliOptionBits& options = controller->options();
    if (r == 0) {
      if (options.Has(OPTION_BACKGROUND)) return EndWith((controller.reset(), 0));
      if (options.Has(OPTION_TOOL)) {
        // A tool run always ends with 0, whatever the tool did.
        controller->RunTool(argc, argv);
        controller.reset();
        return EndWith(0);
      }
      if (options.Has(OPTION_INFORMATION)) {
        controller->ShowInformation();
      } else if (options.Has(OPTION_RUN_ALL)) {
        controller->RunAll();
      } else if (options.Has(OPTION_PERFORM)) {
        controller->RunChosenDiagnostics();
      }
    }
    if (options.Has(OPTION_OUTPUT_FILE) && options.Has(OPTION_CHILD))
      controller->PrintExecutionStatus();
    controller->FinishOutput();
    code = controller->ExitCode();
  }
  return EndWith(code);
}
