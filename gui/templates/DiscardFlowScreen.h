#pragma once

#include "shell/KavriController.h"

// Takes a screen that a template flow screen owns out of the controller and deletes it:
// later from the event loop, since the click that leaves a flow may come from the very
// screen (or its button) that goes; at once when the owner itself is being destroyed. The
// pointer is null afterwards. Screens that own further screens discard those first, so that
// nothing of the flow stays in the controller while it waits for deletion.
template <class Screen>
void DiscardFlowScreen(KavriController* controller, Screen*& screen, bool later) {
  if (screen == nullptr) return;
  Screen* taken = screen;
  screen = nullptr;
  controller->RemoveFlowScreen(taken);
  if (later) {
    taken->deleteLater();
  } else {
    delete taken;
  }
}
