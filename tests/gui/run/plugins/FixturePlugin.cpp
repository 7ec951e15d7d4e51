// One source for every fixture GUI plug-in of the plug-in tests. FIXTURE_NAME names the
// fixture in the events it reports; FIXTURE_NULL_SCREEN makes get_screen give null;
// FIXTURE_NO_RELEASE leaves ReleaseToolScreen out.
#include <string>

#include "shell/KavriScreen.h"

// Provided by the test program; weak, so the library also loads where it is missing.
extern "C" __attribute__((weak)) void RunPluginFixtureRecord(const char* event);

namespace {

void Record(const char* what) {
  if (RunPluginFixtureRecord != nullptr)
    RunPluginFixtureRecord((std::string(what) + ":" + FIXTURE_NAME).c_str());
}

__attribute__((constructor)) void OnLoad() { Record("load"); }
__attribute__((destructor)) void OnFree() { Record("free"); }

class FixtureScreen : public KavriScreen {
 public:
  explicit FixtureScreen(KavriController* controller) : KavriScreen(controller) {}
  bool isBusy(QString&) override { return false; }
  void Stop() override { emit Stopped(this); }
  void Unload() override { Record("unload"); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) KavriScreen* get_screen(
    KavriController* controller) {
  Record("get_screen");
#if defined(FIXTURE_NULL_SCREEN)
  (void)controller;
  return nullptr;
#else
  KavriScreen* screen = new FixtureScreen(controller);
  screen->setObjectName(QStringLiteral(FIXTURE_NAME));
  return screen;
#endif
}

#if !defined(FIXTURE_NO_RELEASE)
extern "C" __attribute__((visibility("default"))) void ReleaseToolScreen(KavriScreen* screen) {
  // The screen must come back to the library that made it.
  Record(screen != nullptr && screen->objectName() == QStringLiteral(FIXTURE_NAME)
             ? "release"
             : "release_foreign");
  delete screen;
}
#endif
