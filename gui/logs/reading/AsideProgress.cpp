/*
 * Keeps one listener pointer per thread and hands progress and stop questions to it; a thread
 * without a listener is told to go on.
 */
#include "AsideProgress.h"

namespace {

thread_local AsideStepListener* t_listener = nullptr;

}  // namespace

void SetAsideStepListener(AsideStepListener* listener) { t_listener = listener; }

bool AsideStepProgress(qint64 part, qint64 parts) {
  AsideStepListener* listener = t_listener;
  return listener == nullptr || listener->Within(part, parts);
}

bool AsideStopping() {
  const AsideStepListener* listener = t_listener;
  return listener != nullptr && listener->Stopping();
}
