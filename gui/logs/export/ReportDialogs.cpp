/*
 * Sends each window call to a stored function when one is set, and otherwise opens the real modal
 * window. A stored function stays in force for later calls until it is replaced or emptied.
 */
#include "ReportDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include "mordu_service/InputRequest.h"
#include "shell/KavriDialog.h"

namespace {

// Built on the first call, so it is ready even for a caller that runs during static
// initialization; the reference lets the setter replace it.
ReportDialogs::SaveFileChooser& Chooser() {
  static ReportDialogs::SaveFileChooser chooser;
  return chooser;
}

ReportDialogs::ResultDialog& Dialog() {
  static ReportDialogs::ResultDialog dialog;
  return dialog;
}

}  // namespace

void ReportDialogs::SetSaveFileChooserForTesting(SaveFileChooser chooser) {
  Chooser() = std::move(chooser);
}

void ReportDialogs::SetResultDialogForTesting(ResultDialog dialog) { Dialog() = std::move(dialog); }

QString ReportDialogs::ChooseSaveFile(QWidget* parent, const QString& caption,
                                      const QString& default_name, const QString& filter,
                                      QString* selected_filter) {
  if (Chooser()) return Chooser()(parent, caption, default_name, filter, selected_filter);
  return QFileDialog::getSaveFileName(parent, caption, default_name, filter, selected_filter);
}

void ReportDialogs::ShowResult(QWidget* parent, mordu_service::InputRequest& request) {
  if (Dialog()) {
    Dialog()(parent, request);
    return;
  }
  KavriDialog dialog(&request, parent);
  dialog.exec();
}

QWidget* ReportDialogs::DialogParent() {
  // Without a QApplication, as in a console program, there are no widgets to ask for; a null
  // instance also casts to null.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  QWidget* window = QApplication::activeWindow();
  if (window != nullptr) return window;
  // No window of this program is active, for instance while another program has the focus: the
  // first visible one without a parent serves, and null leaves the dialog parentless.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->parentWidget() == nullptr) return widget;
  }
  return nullptr;
}
