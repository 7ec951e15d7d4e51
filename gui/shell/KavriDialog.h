#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QPoint>
#include <QString>

#include "DialogFrame.h"
#include "KavriLook.h"
#include "core/KavriGuiExport.h"
#include "mordu_service/InputField.h"
#include "mordu_service/InputRequest.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QRegion;
class QPushButton;
class QVBoxLayout;

// The widgets of KavriDialog below its header, by the object names its style sheets use.
struct KavriDialogForm : KavriDialogHeaderForm {
  QWidget* content_widget;
  QVBoxLayout* verticalLayout;
  QLabel* message_label;
  QWidget* fields_widget;
  QVBoxLayout* verticalLayout_2;
  QWidget* buttons_widget;
  QHBoxLayout* buttons_layout;
};

// The program's message and question box. Shows an InputRequest (title, message, icon,
// extra lines, buttons) and writes the answer into it: the pressed button's id plus one, or
// ANSWER_NONE when it is closed without a button. Frameless, moved by its header, shaped by a
// mask so that its top corners are rounded. Callers build it on the stack, run exec() and
// read the request's answer_.
class KAVRI_GUI_EXPORT KavriDialog : public QDialog {
  Q_OBJECT

 public:
  KavriDialog(mordu_service::InputRequest* request, QWidget* parent);
  ~KavriDialog() override;

  // Runs the test hook of KavriDialogSeam instead of a modal loop while one is set.
  int exec() override;

  mordu_service::InputRequest* request() const { return request_; }
  KavriDialogForm* form() const { return form_; }
  // The answer button with this id, null when the dialog has none.
  QAbstractButton* answer_button(int id) const;

  static const QSize BASE_SIZE;
  static const QString MASK_IMAGE;
  static QString IconFor(int type);
  // The style of every button whose accessible name is "white_button", shared by both dialogs.
  static const QString WHITE_BUTTON_STYLE;
  // Translates a message word by word; empty words (two blanks in a row) are kept.
  static QString TranslateMessage(const std::string& text);
  // The dialog shape: the mask picture (stretched to the width when `scaled`) on top and the
  // full rectangle below it.
  static QRegion MaskRegion(const QString& image_path, int width, int height, bool scaled);

 public slots:
  void OnClose();

 private slots:
  void OnAnswer(int id);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  int metric(PaintDeviceMetric m) const override;

 private:
  void SetupForm();
  void SetupHeader();
  void SetupFields();
  void AddField(mordu_service::InputField* field);
  void SetupButtons();
  void AdjustSize();

  mordu_service::InputRequest* request_;
  QButtonGroup button_group_;
  KavriDialogForm* form_;
  DialogFrame frame_;
};
