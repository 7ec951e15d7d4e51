#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include "core/KavriGuiExport.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

// A header bar that acts as a button, for the mouse and the keyboard: a title widget
// followed by a push button of its own.
class KAVRI_GUI_EXPORT ButtonFrame : public QFrame {
  Q_OBJECT

 public:
  ButtonFrame();
  ~ButtonFrame() override;

  // Replaces the title widget (the former one is not deleted); widgets placed in the bar
  // before the first call stay in front of it.
  void SetContent(QWidget* widget);
  void SetButtonHidden(bool hidden);

  QPushButton* button() const { return button_; }
  QWidget* content() const { return content_; }

 signals:
  void Clicked();

 public slots:
  void BypassClickSignal();

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPushButton* button_;
  // Its owner may delete it before setting the next one.
  QPointer<QWidget> content_;
};

// How a section answers clicks on its header.
enum SectionMode {
  SECTION_COLLAPSIBLE = 0,  // the click asks the accordion to open or close the body
  SECTION_FIXED_OPEN = 1,   // open from the start; clicks do nothing
};

// One section of an accordion: a header (a bold title or a check box, and a small loading
// animation), a separator line and a body holding widgets in a scrollable column.
class KAVRI_GUI_EXPORT SubAccordionWidget : public QWidget {
  Q_OBJECT

 public:
  SubAccordionWidget(int index, int mode, QWidget* parent);
  ~SubAccordionWidget() override;

  // Rebuilds the header's title widget, of the kind SetCheckableHeader chose.
  void SetTitle(QString text);
  // The former value.
  bool SetCheckableHeader(bool on);
  // The widget's index among the body widgets.
  int AddBodyWidget(QWidget* widget);
  int BodyWidgetCount() const { return body_widgets_.size(); }
  int index() const { return index_; }
  // The former index.
  int SetIndex(int index);
  void SetContentShown(bool show);
  void SetHeaderButtonHidden(bool hidden);

  bool content_shown() const { return shown_; }
  int mode() const { return mode_; }
  QString title() const { return title_; }
  ButtonFrame* header() const { return header_; }
  QWidget* header_content() const { return header_content_; }
  QCheckBox* master_check() const { return master_check_; }
  QLabel* loading_label() const { return loading_label_; }
  QFrame* body() const { return body_; }
  QFrame* line() const { return line_; }

 signals:
  void RequestShowStatusChange(int index, bool show_content);
  void HeaderCheckState(int state);

 public slots:
  void ShowLoadingGif();
  void HideLoadingGif();
  void TryToShowContent();
  void CorrectMasterCheckState(int state);
  void ByPassCheckableHeaderState(int state);
  void ChangeMasterCheckBoxState();
  void RestoreDefaultMaxHeightBody();

 private:
  QLabel* loading_label_;
  QWidget* header_content_;
  QCheckBox* master_check_;
  QVector<QWidget*> body_widgets_;
  // Check boxes the master check box sums up.
  QVector<QAbstractButton*> child_checks_;
  ButtonFrame* header_;
  QFrame* body_;
  QWidget* contents_;
  QString title_;
  QScrollArea* scroll_area_;
  QFrame* line_;
  int mode_;
  bool checkable_header_;
  bool shown_;
  int index_;
};

// Which sections an accordion keeps open.
enum AccordionMode {
  ACCORDION_ONE_OPEN = 0,     // opening one closes the other; clicking the open one closes it
  ACCORDION_KEEP_OPEN = 1,    // as one-open, but opening the open one again keeps it open
  ACCORDION_INDEPENDENT = 2,  // each section opens and closes on its own
  ACCORDION_ALL_OPEN = 3,     // every section is fixed open
};

// A column of sections, with separator lines between them, and the rule of which are open.
class KAVRI_GUI_EXPORT AccordionWidget : public QWidget {
  Q_OBJECT

 public:
  AccordionWidget(QWidget* parent, int mode);
  ~AccordionWidget() override;

  // The new section's index.
  int AddSection(QString title, bool checkable);
  // The index used (an index past the last section means the last one); -1, and nothing
  // done, without sections or for a negative index.
  int AddWidget(QWidget* widget, int index);
  // False, and nothing done, for an index outside the sections.
  bool ShowSection(int index);
  void SetSectionHidden(int index, bool hidden);
  // Sections 1 and later only: a loading section is disabled and shows the animation.
  void SetSectionLoading(int index, bool loading);
  void SetHeaderButtonsHidden(bool hidden);
  // Removes and deletes every section and separator.
  void Clear();

  int SectionCount() const { return sections_.size(); }
  SubAccordionWidget* Section(int index) const;
  int current() const { return current_; }
  int mode() const { return mode_; }

 signals:
  void ChangedCurrentTab(int index);

 public slots:
  void DealWithStatusChange(int index, bool show_content);

 private:
  int current_;
  QVector<SubAccordionWidget*> sections_;
  // separators_[i - 1] precedes section i.
  QVector<QFrame*> separators_;
  int mode_;
  QFrame* frame_;
  bool header_buttons_hidden_;
};
