#include "KavriDialogSeam.h"

#include <QDialog>

namespace {

KavriDialogSeam::Hook& CurrentHook() {
  static KavriDialogSeam::Hook hook;
  return hook;
}

}  // namespace

namespace KavriDialogSeam {

void SetHookForTesting(Hook hook) { CurrentHook() = std::move(hook); }

bool HasHook() { return static_cast<bool>(CurrentHook()); }

bool Answer(QDialog* dialog) {
  // A copy, so that a hook may replace itself while it runs.
  Hook hook = CurrentHook();
  if (!hook) return false;
  hook(dialog);
  return true;
}

}  // namespace KavriDialogSeam
