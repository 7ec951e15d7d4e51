// The two functions the graphical program looks up in "smart_viewer_gui.so".
#include "SmartViewerScreen.h"

extern "C" __attribute__((visibility("default"))) KavriScreen* get_screen(
    KavriController* controller) {
  if (controller == nullptr) return nullptr;
  return new SmartViewerScreen(controller);
}

extern "C" __attribute__((visibility("default"))) void ReleaseToolScreen(KavriScreen* screen) {
  delete screen;
}
