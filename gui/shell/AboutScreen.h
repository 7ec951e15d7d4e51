#pragma once

#include "SplashScreen.h"
#include "core/KavriGuiExport.h"

class GripHandler;
class QPushButton;

// The splash picture again, on request: modal, dragged anywhere, closed by its small close
// button or Escape. Closing only hides it; the same object is shown again next time.
class KAVRI_GUI_EXPORT AboutScreen : public SplashScreen {
  Q_OBJECT

 public:
  explicit AboutScreen(QWidget* parent);
  ~AboutScreen() override;

  void SetupCloseButton();
  QPushButton* close_button() const { return close_button_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  GripHandler* move_handler_;
  QPushButton* close_button_;
};
