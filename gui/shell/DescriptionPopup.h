#pragma once

#include <QFrame>
#include <QString>

#include "core/KavriGuiExport.h"

class ElidedLabel;
class QGridLayout;
class QPushButton;
class QTextBrowser;

// A framed box with a one-line bold title, a rich-text body and a small close button, shown
// on the overlay. While it is shown and no press outside it happened, keyboard focus that
// leaves it is pulled back, so Tab moves between its close button and its body.
class KAVRI_GUI_EXPORT DescriptionPopup : public QFrame {
  Q_OBJECT

 public:
  explicit DescriptionPopup(QWidget* parent);
  ~DescriptionPopup() override;

  void SetTitle(const QString& title);
  void SetText(QString text);
  void FitText();
  void SetSize(int width, int height);

  bool active() const { return active_; }
  ElidedLabel* title_label() const;
  QPushButton* close_button() const;
  QTextBrowser* text_browser() const;

  static const QString POPUP_STYLE;

 signals:
  void CloseClicked();

 public slots:
  void focusChanged(QWidget* from, QWidget* to);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Form {
    QGridLayout* gridLayout;
    ElidedLabel* frame;
    QPushButton* pushButton;
    QTextBrowser* textBrowser;
  };

  bool Contains(QObject* object) const;

  bool active_;
  Form* form_;
};
