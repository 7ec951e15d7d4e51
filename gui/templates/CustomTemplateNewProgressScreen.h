#pragma once

#include <string>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

class CustomTemplateNewFinishScreen;
class CustomTemplateNewScreen;
class QHBoxLayout;
class QLabel;
class QMovie;
class QVBoxLayout;

// The widgets of the generation's progress screen, by object name.
struct CustomTemplateNewProgressScreenForm {
  QVBoxLayout* verticalLayout = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* movie_label = nullptr;
  QLabel* label = nullptr;
  void Setup(QWidget* screen);
};

// Writes the template when entered and moves on at once to the finish screen, which it
// owns.
class KAVRI_GUI_EXPORT CustomTemplateNewProgressScreen : public KavriScreen {
  Q_OBJECT

 public:
  CustomTemplateNewProgressScreen(CustomTemplateNewScreen* new_screen, std::string folder,
                                  std::string name, std::vector<TemplateEntry> entries,
                                  KavriController* controller);
  ~CustomTemplateNewProgressScreen() override;

  int result() const { return result_; }
  CustomTemplateNewFinishScreen* finish_screen() const { return finish_screen_; }
  // Takes the finish screen out of the controller; deleted later from the event loop.
  void DeleteFlowScreens(bool later = true);

 signals:
  void StartGenerating();
  void FinishedGenerating();

 public slots:
  void OnEnter() override;
  void OnExit() override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 private slots:
  void GoToNextScreen();
  void GenerateFile();

 private:
  CustomTemplateNewProgressScreenForm* ui_;
  CustomTemplateNewScreen* new_screen_;
  CustomTemplateNewFinishScreen* finish_screen_;
  QMovie* loading_movie_;
  std::vector<TemplateEntry> entries_;
  std::string folder_;
  std::string name_;
  int result_;
};
