#pragma once

#include <QString>
#include <functional>

#include "core/KavriGuiExport.h"

class QWidget;

// The system windows the template screens open: choosing a template file, choosing a
// folder, and the overwrite question. Each is one process-wide hook, so that tests answer
// them without a modal loop. GUI thread only.
class KAVRI_GUI_EXPORT TemplateDialogs {
 public:
  // Answers the chosen path ("" = cancelled).
  using FileChooser = std::function<QString(const QString& caption, const QString& filter)>;
  using FolderChooser = std::function<QString(const QString& caption)>;
  // Answers true for Yes.
  using Question = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

  // An empty function goes back to the real window.
  static void SetFileChooserForTesting(FileChooser chooser);
  static void SetFolderChooserForTesting(FolderChooser chooser);
  static void SetQuestionForTesting(Question question);

  static QString ChooseOpenFile(const QString& caption, const QString& filter);
  static QString ChooseFolder(const QString& caption);
  // A standard Yes / No box without default button; closing it answers No.
  static bool AskYesNo(QWidget* parent, const QString& title, const QString& text);
};
