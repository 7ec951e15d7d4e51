#pragma once

#include <QString>
#include <functional>

#include "core/KavriGuiExport.h"

class QWidget;

namespace mordu_service {
class InputRequest;
}

// The two windows an export opens: the save-file chooser and the result message. Each is
// one process-wide hook, so that tests answer them without a modal loop.
class KAVRI_GUI_EXPORT ReportDialogs {
 public:
  // Answers the chosen file name ("" = cancelled); writes the chosen filter through
  // selected_filter when it is not null.
  using SaveFileChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& default_name,
                            const QString& filter, QString* selected_filter)>;
  // Shows the request modally and writes the answer into it.
  using ResultDialog = std::function<void(QWidget* parent, mordu_service::InputRequest& request)>;

  // An empty function goes back to the real window.
  static void SetSaveFileChooserForTesting(SaveFileChooser chooser);
  static void SetResultDialogForTesting(ResultDialog dialog);

  static QString ChooseSaveFile(QWidget* parent, const QString& caption,
                                const QString& default_name, const QString& filter,
                                QString* selected_filter);
  static void ShowResult(QWidget* parent, mordu_service::InputRequest& request);
  // The window the export windows belong to (the active main window when there is one).
  static QWidget* DialogParent();
};
