#pragma once

#include <functional>

#include "core/KavriGuiExport.h"

class QDialog;

// The one place where tests answer the program's modal dialogs (KavriDialog and
// KavriBootableDialog) without blocking: while a hook is set, exec() hands the built dialog
// to it instead of running a modal loop, and returns once the hook is done. The hook answers
// as a user would (clicking a button, the close button, or Esc); what it leaves unanswered
// keeps the answer of a dialog closed without a button. GUI thread only.
namespace KavriDialogSeam {

using Hook = std::function<void(QDialog* dialog)>;

// An empty hook goes back to real modal dialogs.
KAVRI_GUI_EXPORT void SetHookForTesting(Hook hook);
KAVRI_GUI_EXPORT bool HasHook();
// Runs the hook on `dialog` when one is set; false when none is.
KAVRI_GUI_EXPORT bool Answer(QDialog* dialog);

}  // namespace KavriDialogSeam
