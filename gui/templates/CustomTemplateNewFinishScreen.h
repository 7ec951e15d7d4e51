#pragma once

#include <QString>

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The widgets of the generation's finish screen, by object name.
struct CustomTemplateNewFinishScreenForm {
  QVBoxLayout* verticalLayout = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QWidget* status_widget = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QLabel* status_label = nullptr;
  QLabel* status_message_label = nullptr;
  void Setup(QWidget* screen);
};

// The outcome of writing a template: status image, header and message, and the way back to
// the new-template screen.
class KAVRI_GUI_EXPORT CustomTemplateNewFinishScreen : public KavriScreen {
  Q_OBJECT

 public:
  CustomTemplateNewFinishScreen(KavriScreen* back_screen, int result, KavriController* controller);
  ~CustomTemplateNewFinishScreen() override;

  const CustomTemplateNewFinishScreenForm* form() const { return ui_; }
  QPushButton* back_button() const { return back_button_; }

  static const QString STATUS_IMAGE_STYLE;
  static const QString OK_IMAGE;
  static const QString ERROR_IMAGE;

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void GenerateAgain();

 private:
  void ShowResult(int result);
  void SetStatusImage(QString path);

  CustomTemplateNewFinishScreenForm* ui_;
  KavriScreen* back_screen_;
  QPushButton* back_button_;
};
