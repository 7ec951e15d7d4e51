#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "core/KavriGuiExport.h"

class BreadcrumbWidget;
class KavriContext;
class KavriControllerForm;
class KavriScreen;
class OverlayForm;
class QKeyEvent;

// Fills the main window below its title bar: the stack of screens, the default screens
// (alive for the whole program) and the flow screens (the ordered steps of the flow in
// progress), the flow screen parked while a default screen is visited, stopping every screen
// before the program closes, and the shell around the screens (module name, breadcrumb,
// action bar, home button, overlay, global-button requests). Owns the execution context.
// Screens are never owned: taking one out of the controller clears its parent, and the
// screen's creator deletes it.
class KAVRI_GUI_EXPORT KavriController : public QWidget {
  Q_OBJECT

 public:
  explicit KavriController(QWidget* parent = nullptr);
  ~KavriController() override;

  KavriScreen* current_screen() const;
  KavriScreen* background_flow_screen() const;
  bool HasBackgroundFlowScreen() const;
  bool HasPreviousFlowScreen(KavriScreen* screen) const;
  // True also for the last flow screen, for an empty flow and for a screen outside it.
  bool HasNextFlowScreen(KavriScreen* screen) const;

  void AddDefaultScreen(KavriScreen* screen);
  void RemoveDefaultScreen(KavriScreen* screen);
  void ClearDefaultScreens();
  void AddFlowScreen(KavriScreen* screen, bool with_step);
  void AddFlowScreens(QList<KavriScreen*>& screens, bool with_step);
  void RemoveFlowScreen(KavriScreen* screen);
  void ClearFlowScreens();
  void ClearBackgroundFlowScreen();
  void ClearBreadcrumb();

  bool IsAnyScreenBusy();
  void CloseAfterExecution();
  QString busy_message() const;
  void StopOnError();

  KavriContext* execution_context() const;
  void ClearExecutionContext();
  void SetIniValuesToExeCtx(std::map<std::string, std::map<std::string, std::string>> values);

  void HideGlobalButtons();
  void ShowGlobalButtons();
  void ShowLogHistoryButton();
  void HideSystemInfoButton();
  void ShowCurrentBreadcrumbStepSubtext();
  void HideCurrentBreadcrumbStepSubtext();

  QList<KavriScreen*> default_screens() const { return default_screens_; }
  QList<KavriScreen*> flow_screens() const { return flow_screens_; }
  BreadcrumbWidget* breadcrumb() const { return breadcrumb_; }
  OverlayForm* overlay() const { return overlay_; }
  KavriControllerForm* form() const { return form_; }

 signals:
  void HomeClicked();
  void GlobalButtonsHidden();
  void GlobalButtonsShown();
  void LogHistoryButtonShown();
  void SystemInfoButtonHidden();
  void AllStopped();
  void OverlayClicked();
  void StopAndClose();

 public slots:
  void HandleKeyPress(QKeyEvent* e);
  void SetModuleName(QString text);
  void ShowModuleName();
  void HideModuleName();
  void ShowActionBar();
  void HideActionBar();
  void ShowBreadcrumb();
  void HideBreadcrumb();
  void ShowHomeButton();
  void HideHomeButton();
  void AddActionWidget(QWidget* widget);
  void AddAndShowActionWidget(QWidget* widget);
  void RemoveAndHideActionWidget(QWidget* widget);
  void ShowOverlay();
  void HideOverlay();
  void SetOverlayCentralWidget(QWidget* widget);
  void GoToNextScreen();
  void GoToPreviousScreen();
  void GoToBackgroundFlowScreen();
  void GoToScreen(KavriScreen* screen);
  void StopAll();
  void ScreenStop(KavriScreen* screen);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowCurrentScreen();
  void TakeOutOfStack(KavriScreen* screen);
  // Drops the mouse input that queued up while the screens changed, so that it does not
  // reach the screen just entered.
  void MouseFlush();

  BreadcrumbWidget* breadcrumb_;
  OverlayForm* overlay_;
  KavriControllerForm* form_;
  KavriScreen* current_screen_;
  KavriScreen* background_flow_screen_;
  QList<KavriScreen*> default_screens_;
  QList<KavriScreen*> flow_screens_;
  QList<KavriScreen*> stopping_screens_;
  KavriContext* execution_context_;
  QString busy_message_;
};
