#pragma once

#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include "core/KavriGuiExport.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

enum BreadcrumbStepState { STEP_DONE = 0, STEP_CURRENT = 1, STEP_NEXT = 2 };
enum BreadcrumbStepEdge { EDGE_FIRST = 0, EDGE_MIDDLE = 1, EDGE_LAST = 2 };

struct BreadcrumbStepWidgetForm;

// One box of the step bar: its number and name, and under a done step the option the user
// chose while it was current.
class KAVRI_GUI_EXPORT BreadcrumbStepWidget : public QWidget {
  Q_OBJECT

 public:
  BreadcrumbStepWidget(QString name, int number, int state, int edge, QWidget* parent);
  ~BreadcrumbStepWidget() override;

  void SetState(int state);
  void SetEdge(int edge);
  void SetName(QString name);
  void SetSubtext(QString text);
  void SetSubtextHidden(bool hidden);
  // The width `label` gets when the step is `step_width` wide: the step's edge margins, its
  // page's margins and the icon beside a name are taken off.
  int TextWidth(QLabel* label, int step_width) const;
  // The largest point size, at most `design`'s, at which the label's full text fits `width`.
  qreal FitFont(QLabel* label, const QFont& design, int width) const;
  // Takes the bar's shared fonts: full-page name, compact-page name, option text.
  void SetFonts(QList<QFont> fonts);
  // The widths the three labels get, in the order of SetFonts; a text wider than its width
  // is elided.
  void SetTextWidths(QList<int> widths);
  void ApplyFonts();

  int state() const { return state_; }
  int edge() const { return edge_; }
  int number() const { return number_; }
  QString name() const { return name_; }
  QString subtext() const { return subtext_; }
  bool subtext_hidden() const { return subtext_hidden_; }
  // The fonts of the three text labels, in the order of SetFonts.
  QList<QFont> label_fonts() const;
  QLabel* name_label() const;
  QLabel* compact_name_label() const;
  QLabel* subtext_label() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Shows `text` in `label`, elided to the label's width from the last fit.
  void ShowText(QLabel* label, const QString& text);

  bool subtext_hidden_;
  int state_;
  int edge_;
  int number_;
  QString name_;
  QString subtext_;
  QMap<QLabel*, QFont> label_fonts_;
  BreadcrumbStepWidgetForm* form_;
  QMap<QLabel*, int> text_widths_;
};

// The widgets of a step, by the object names the style sheets use.
struct BreadcrumbStepWidgetForm {
  void SetupUi(QWidget* step);
  void RetranslateUi(QWidget* step);

  QVBoxLayout* verticalLayout_2;
  QStackedWidget* content_stackedWidget;
  QWidget* full_content_page;
  QVBoxLayout* content_layout;
  QFrame* main_text_frame;
  QHBoxLayout* main_text_layout;
  QLabel* icon_label;
  QLabel* main_text_label;
  QFrame* sub_text_frame;
  QHBoxLayout* sub_text_frame_layout;
  QLabel* sub_text_label;
  QWidget* half_content_page;
  QVBoxLayout* verticalLayout;
  QFrame* main_text_frame_2;
  QHBoxLayout* main_text_layout_2;
  QLabel* icon_label_2;
  QLabel* main_text_label_2;
};
