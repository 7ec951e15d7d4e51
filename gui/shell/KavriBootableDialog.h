#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QPoint>
#include <QString>

#include "DialogFrame.h"
#include "KavriLook.h"
#include "core/KavriGuiExport.h"

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The widgets of KavriBootableDialog below its header, by object name.
struct KavriBootableDialogForm : KavriDialogHeaderForm {
  QWidget* content_widget;
  QFormLayout* formLayout;
  QLabel* logNameLabel;
  QLineEdit* logNameField;
  QLabel* descriptionLabel;
  QWidget* buttons_widget;
};

// Asks a tool plug-in's user for the name of the log file to write, in the look of the
// message dialog. OK gives OK_BUTTON; CANCEL, the close button and Esc leave CANCEL_BUTTON.
class KAVRI_GUI_EXPORT KavriBootableDialog : public QDialog {
  Q_OBJECT

 public:
  enum InputButtonsId { CANCEL_BUTTON = 0, OK_BUTTON = 1 };

  explicit KavriBootableDialog(QWidget* parent = nullptr,
                               QString name = QStringLiteral("harvel_diagnostics_log.html"));
  ~KavriBootableDialog() override;

  // Runs the test hook of KavriDialogSeam instead of a modal loop while one is set.
  int exec() override;

  QString getText();
  InputButtonsId getResult();
  KavriBootableDialogForm* form() const { return form_; }
  QAbstractButton* answer_button(int id) const;

 private slots:
  void SetupButtons();
  void OnAnswer(int id);
  void OnClose();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  void SetupForm();
  void RetranslateForm();

  InputButtonsId result_;
  KavriBootableDialogForm* form_;
  DialogFrame frame_;
  QButtonGroup button_group_;
};
