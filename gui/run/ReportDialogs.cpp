/*
 * Puts the save-file and result dialogs behind two replaceable functions, so that callers can run
 * without real windows. Each entry point uses the installed function if there is one and falls
 * back to the Qt dialog otherwise. DialogParent finds a window to put such a dialog over.
 */
#include "run/ReportDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include "mordu_service/InputRequest.h"
#include "shell/KavriTranslator.h"

namespace {

// The static is made on first use and starts empty, which the callers test for. Returning a
// reference lets the setter replace it in place.
ReportDialogs::SaveFileChooser& Chooser() {
  static ReportDialogs::SaveFileChooser chooser;
  return chooser;
}

ReportDialogs::ResultDialog& Dialog() {
  static ReportDialogs::ResultDialog dialog;
  return dialog;
}

// The request's text is a sequence of translation keys separated by single blanks.
QString TranslateWords(const std::string& text) {
  // Empty parts are kept so that the join restores the spacing: two blanks in a row give an empty
  // word between them and come out as two blanks again.
  QStringList words = QString::fromStdString(text).split(QLatin1Char(' '), Qt::KeepEmptyParts);
  for (QString& word : words) word = KavriTranslate(word.toStdString());
  return words.join(QLatin1Char(' '));
}

// Stand-in for the program's own message dialog until the shell provides it: a plain
// message box with the same texts, icon and OK button.
void ShowMessageBox(QWidget* parent, mordu_service::InputRequest& request) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (request.type_) {
    case mordu_service::REQUEST_QUESTION:
      icon = QMessageBox::Question;
      break;
    case mordu_service::REQUEST_WARNING:
      icon = QMessageBox::Warning;
      break;
    case mordu_service::REQUEST_ERROR:
      icon = QMessageBox::Critical;
      break;
    // Other request types keep the information icon chosen above.
    default:
      break;
  }
  QMessageBox box(icon, KavriTranslate(request.title_), TranslateWords(request.text_),
                  QMessageBox::Ok, parent);
  box.setButtonText(QMessageBox::Ok, KavriTranslate("OK"));
  // The outcome travels back inside the request, which is why it is passed by a non-const
  // reference.
  request.answer_ = box.exec() == QMessageBox::Ok ? mordu_service::ANSWER_OK
                                                  : mordu_service::ANSWER_NONE;
}

}  // namespace

// Passing an empty function brings the real file dialog back. The replacement holds for the whole
// process, not for one caller.
void ReportDialogs::SetSaveFileChooserForTesting(SaveFileChooser chooser) {
  Chooser() = std::move(chooser);
}

void ReportDialogs::SetResultDialogForTesting(ResultDialog dialog) { Dialog() = std::move(dialog); }

// With the Qt dialog, an empty string means that the user cancelled.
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
  ShowMessageBox(parent, request);
}

// Prefers the active window and then the first visible top-level widget without a parent. Null is
// a valid result and gives a dialog without a parent.
QWidget* ReportDialogs::DialogParent() {
  // The cast yields null both without an application object and with a plain QCoreApplication,
  // where there are no widgets to look for.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  QWidget* window = QApplication::activeWindow();
  if (window != nullptr) return window;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->parentWidget() == nullptr) return widget;
  }
  return nullptr;
}
