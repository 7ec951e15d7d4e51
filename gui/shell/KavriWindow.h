#pragma once

#include <QMainWindow>
#include <QRect>
#include <QRegion>
#include <QString>

#include "core/KavriGuiExport.h"

class GripHandler;
class KavriWindowForm;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSizeGrip;

// Which global buttons a slot acts on.
enum GlobalButton {
  LOG_HISTORY_BUTTON = 0,
  SYSTEM_INFORMATION_BUTTON = 1,
  CUSTOM_TEMPLATE_BUTTON = 2,
  ALL_GLOBAL_BUTTONS = 3,
};

// The one top-level window: frameless, with its own outline (rounded top-left corner, the
// logo above the top edge), title bar, window buttons, global buttons, help menu and the
// serial number bar. It turns clicks into signals and leaves navigation to the application;
// it is moved and resized through grips along its edges.
class KAVRI_GUI_EXPORT KavriWindow : public QMainWindow {
  Q_OBJECT

 public:
  // What a global-button slot does.
  enum GlobalButtonAction {
    HIDE_BUTTONS,
    SHOW_BUTTONS,
    SHOW_LOG_HISTORY_BUTTON,
    HIDE_SYSTEM_INFO_BUTTON,
    DISABLE_BUTTONS,
    ENABLE_BUTTONS,
  };
  // Bits of the buttons a slot touches.
  enum GlobalButtonBit { LOG_BIT = 1, SYSTEM_INFORMATION_BIT = 2, CUSTOM_TEMPLATE_BIT = 4 };

  KavriWindow(QString title, QWidget* parent);
  ~KavriWindow() override;

  void SetBiosSerial(QString serial);
  void AddScreenWidget(QWidget* widget);
  void ApplyWindowMask();
  QRegion WindowMaskRegion(QSize size) const;
  // The outline for a window size and a logo size.
  static QRegion MaskRegion(QSize size, QSize logo);
  void CenterOnScreen();
  // The buttons (GlobalButtonBit) that `action` touches for `button`.
  static int GlobalButtonsAffected(GlobalButtonAction action, GlobalButton button);

  bool maximized() const { return maximized_; }
  bool accepts_close() const { return accept_close_; }
  KavriWindowForm* form() const { return form_; }
  QMenu* help_menu() const { return help_menu_; }
  GripHandler* move_handler() const { return move_handler_; }
  QSizeGrip* size_grip() const { return size_grip_; }

 signals:
  void LogClicked();
  void SystemInfoClicked();
  void AboutClicked();
  void CloseClicked();
  void CustomTemplateClicked();
  void KeyPressed(QKeyEvent* e);

 public slots:
  void HideGlobalButtons(GlobalButton button);
  void HideGlobalButtons();
  void ShowGlobalButtons(GlobalButton button);
  void ShowGlobalButtons();
  void ShowLogHistoryButton(GlobalButton button);
  void ShowLogHistoryButton();
  void HideSystemInfoButton(GlobalButton button);
  void HideSystemInfoButton();
  void DisableGlobalButton(GlobalButton button);
  void DisableGlobalButton();
  void EnableGlobalButton(GlobalButton button);
  void EnableGlobalButton();
  void AcceptClose();
  void IgnoreClose();
  void onWorkAreaResized(int screen);

 private slots:
  void Maximize();
  void Restore();
  void MaximizeUiState();
  void RestoreUiState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void ApplyGlobalButtons(GlobalButtonAction action, GlobalButton button);
  void SetGripsEnabled(bool enabled);
  QRect WorkArea() const;
  static QRect PrimaryWorkArea();

  bool refit_pending_;
  bool maximized_;
  bool accept_close_;
  QSizeGrip* size_grip_;
  GripHandler* top_handler_;
  GripHandler* bottom_handler_;
  GripHandler* right_handler_;
  GripHandler* left_handler_;
  GripHandler* top_right_handler_;
  GripHandler* top_left_handler_;
  GripHandler* bottom_right_handler_;
  GripHandler* bottom_left_handler_;
  GripHandler* move_handler_;
  KavriWindowForm* form_;
  QRect restore_geometry_;
  QMenu* help_menu_;
};
