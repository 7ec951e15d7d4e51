#pragma once

#include <QPointer>

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;

// The log history screen. Until the search and paging land it shows its title and a back button that returns to the parked flow screen.
class KAVRI_GUI_EXPORT LogsScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit LogsScreen(KavriController* controller);
  ~LogsScreen() override;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* title_label_;
  QLabel* description_label_;
  // Lives in the controller's action bar while the screen is shown.
  QPointer<QPushButton> back_button_;
};
