#include "TemplateDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

TemplateDialogs::FileChooser& FileChooserHook() {
  static TemplateDialogs::FileChooser hook;
  return hook;
}

TemplateDialogs::FolderChooser& FolderChooserHook() {
  static TemplateDialogs::FolderChooser hook;
  return hook;
}

TemplateDialogs::Question& QuestionHook() {
  static TemplateDialogs::Question hook;
  return hook;
}

}  // namespace

void TemplateDialogs::SetFileChooserForTesting(FileChooser chooser) {
  FileChooserHook() = std::move(chooser);
}

void TemplateDialogs::SetFolderChooserForTesting(FolderChooser chooser) {
  FolderChooserHook() = std::move(chooser);
}

void TemplateDialogs::SetQuestionForTesting(Question question) {
  QuestionHook() = std::move(question);
}

QString TemplateDialogs::ChooseOpenFile(const QString& caption, const QString& filter) {
  if (FileChooserHook()) return FileChooserHook()(caption, filter);
  return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString TemplateDialogs::ChooseFolder(const QString& caption) {
  if (FolderChooserHook()) return FolderChooserHook()(caption);
  return QFileDialog::getExistingDirectory(nullptr, caption, QString(), QFileDialog::ShowDirsOnly);
}

bool TemplateDialogs::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  if (QuestionHook()) return QuestionHook()(parent, title, text);
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::NoButton) == QMessageBox::Yes;
}
