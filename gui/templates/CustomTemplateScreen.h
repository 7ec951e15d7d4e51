#pragma once

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QLabel;
class QPushButton;

// The custom template entry screen with its create and execute buttons. Until the template
// flows land, the buttons are shown but lead nowhere, so they stay disabled.
class KAVRI_GUI_EXPORT CustomTemplateScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit CustomTemplateScreen(KavriController* controller);
  ~CustomTemplateScreen() override;

  QPushButton* create_button() const { return create_button_; }
  QPushButton* execute_button() const { return execute_button_; }

 public slots:
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private:
  QLabel* title_label_;
  QLabel* description_label_;
  QPushButton* create_button_;
  QPushButton* execute_button_;
};
