/*
 * Builds a vertical stack of titled sections and keeps the rule for which bodies are open. A
 * collapsible section does not act on a header click itself: the header's signal becomes a request
 * carrying the section's index, and the accordion answers by showing or hiding bodies according to
 * its mode. Those requests work only while each section's stored index equals its place in the
 * accordion's list. Separators are kept in step too, one fewer than the sections. Widgets are tied
 * together through Qt parents, which is why the destructors have nothing to do.
 */
#include "AccordionWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/KavriDpi.h"
#include "shell/ElidedLabel.h"

namespace {

const QString kLoadingAnimation =
    QStringLiteral(":/kavri/Resources/Images/General/smallLoading.gif");

QFrame* NewSeparator(QWidget* parent) {
  QFrame* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

ButtonFrame::ButtonFrame() : QFrame(nullptr), button_(nullptr), content_(nullptr) {
  // The leading dot in each selector limits the rule to ButtonFrame itself, so the title and the
  // button inside the bar keep their own look.
  setStyleSheet(QStringLiteral(
      ".ButtonFrame{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0.46 #ffffff, stop:0.47 #c0c2c4, stop:0.67 #e7e8e9);}\n"
      ".ButtonFrame:hover{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0.46 #e6e6e6, stop:0.47 #babcbe, stop:0.67 #d1d3d4);}\n"
      ".ButtonFrame:focus{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0.46 #e6e6e6, stop:0.47 #babcbe, stop:0.67 #d1d3d4);}\n"
      ".ButtonFrame::pressed{border-color: #737373; background-color: qlineargradient(spread:pad, "
      "x1:0, y1:0, x2:0, y2:1,stop:0.47 #c0c2c4,stop:0.67 #e7e8e9);}\n"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setFrameShadow(QFrame::Sunken);
  setCursor(Qt::PointingHandCursor);
  // The bar holds a title whose font follows the DPI bucket; its height does too.
  const int height = qRound(36 * KavriDpi::ScaleFactor());
  // Equal minimum and maximum fix the height: a scale factor of 1 gives 36 px, and 1.25 gives 45.
  setMinimumHeight(height);
  setMaximumHeight(height);
  setFixedWidth(250);
  QHBoxLayout* layout = new QHBoxLayout(this);
  button_ = new QPushButton(this);
  layout->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, &ButtonFrame::BypassClickSignal);
}

ButtonFrame::~ButtonFrame() = default;

// Taking the button out and appending it again after the title keeps it last in the bar. If the
// former title has already been deleted, the guarded pointer reads null and its removal is
// skipped.
void ButtonFrame::SetContent(QWidget* widget) {
  QLayout* bar = layout();
  bar->removeWidget(button_);
  if (content_ != nullptr) bar->removeWidget(content_);
  bar->setContentsMargins(15, 4, 15, 4);
  bar->addWidget(widget);
  bar->addWidget(button_);
  content_ = widget;
}

void ButtonFrame::SetButtonHidden(bool hidden) { button_->setHidden(hidden); }

void ButtonFrame::BypassClickSignal() { emit Clicked(); }

void ButtonFrame::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit Clicked();
      break;
    default:
      break;
  }
}

// The base handler is not called, so the press stays accepted and the matching release is
// delivered to this frame, which is where the click is decided.
void ButtonFrame::mousePressEvent(QMouseEvent*) { setFocus(Qt::OtherFocusReason); }

void ButtonFrame::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the bar before letting go cancels the click.
  if (rect().contains(event->pos())) emit Clicked();
}

// The header has no title widget until SetTitle or SetCheckableHeader runs, so header_content_ and
// master_check_ stay null until then.
SubAccordionWidget::SubAccordionWidget(int index, int mode, QWidget* parent)
    : QWidget(parent),
      loading_label_(new QLabel()),
      header_content_(nullptr),
      master_check_(nullptr),
      header_(nullptr),
      body_(nullptr),
      contents_(nullptr),
      scroll_area_(nullptr),
      line_(nullptr),
      mode_(mode),
      checkable_header_(true),
      shown_(mode == SECTION_FIXED_OPEN),
      index_(index) {
  QMovie* movie = new QMovie(kLoadingAnimation, QByteArray(), loading_label_);
  // Loads the first frame so that currentPixmap has a size to fix the label to; otherwise the
  // label would be sized before any frame was read.
  movie->jumpToFrame(0);
  loading_label_->setMovie(movie);
  loading_label_->setFixedSize(movie->currentPixmap().size());
  loading_label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  line_ = NewSeparator(nullptr);
  line_->setFocusPolicy(Qt::NoFocus);

  header_ = new ButtonFrame();
  // Added before the first SetContent call, which moves the button behind the title; the final
  // order is animation, title, button.
  header_->layout()->addWidget(loading_label_);
  loading_label_->hide();

  body_ = new QFrame();
  body_->setAccessibleName(QStringLiteral("sub_accordeon_widget_body"));
  body_->setMinimumHeight(0);
  body_->setStyleSheet(QStringLiteral(".QFrame{background-color: rgb(0xF5,0xF5,0xF5);}"));
  body_->setFrameShape(QFrame::NoFrame);
  body_->setFocusPolicy(Qt::NoFocus);
  body_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
  QVBoxLayout* body_layout = new QVBoxLayout(body_);
  body_layout->setSpacing(0);
  body_layout->setContentsMargins(10, 10, 10, 10);
  // Makes the body's maximum follow its layout: with the scroll area capped at 120 px, the 10 px
  // margins above and below let the body reach 140 and no more.
  body_layout->setSizeConstraint(QLayout::SetMaximumSize);

  scroll_area_ = new QScrollArea(body_);
  scroll_area_->setMinimumHeight(0);
  scroll_area_->setWidgetResizable(true);
  scroll_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_area_->setFrameShape(QFrame::NoFrame);
  scroll_area_->setStyleSheet(QStringLiteral(".QScrollArea{background-color: rgba(0,0,0,0);}"));
  scroll_area_->verticalScrollBar()->setAccessibleName(QStringLiteral("rounded_black_scrollbar"));
  contents_ = new QWidget();
  contents_->setStyleSheet(QStringLiteral(".QWidget{background-color: rgba(0,0,0,0);}"));
  // The layout has to be in place before setWidget is called, as QScrollArea requires; a layout
  // added later could leave the contents invisible.
  QVBoxLayout* contents_layout = new QVBoxLayout(contents_);
  contents_layout->setContentsMargins(0, 0, 0, 0);
  scroll_area_->setWidget(contents_);
  body_layout->addWidget(scroll_area_);

  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setAlignment(Qt::AlignTop);
  layout->addWidget(header_);
  layout->addWidget(line_);
  layout->addWidget(body_);
  // Only once they have a parent: a shown widget without one would be a window.
  line_->setVisible(shown_);
  body_->setVisible(shown_);

  connect(header_, &ButtonFrame::Clicked, this, &SubAccordionWidget::TryToShowContent);
}

SubAccordionWidget::~SubAccordionWidget() = default;

// Deletes the former title widget, so pointers taken earlier from header_content() or
// master_check() dangle after this call. A new check box starts unchecked, whatever the former one
// showed.
void SubAccordionWidget::SetTitle(QString text) {
  if (header_content_ != nullptr) {
    header_->layout()->removeWidget(header_content_);
    delete header_content_;
    header_content_ = nullptr;
    master_check_ = nullptr;
  }
  title_ = text;
  if (checkable_header_) {
    QCheckBox* check = new QCheckBox();
    check->setCheckable(true);
    check->setText(title_);
    check->setStyleSheet(QStringLiteral(".QCheckBox{font-weight: bold; font-size: 9pt;}"));
    header_content_ = check;
    master_check_ = check;
    // Slots run in the order they were connected, so the tristate flag is settled before
    // HeaderCheckState reaches listeners.
    connect(check, &QCheckBox::stateChanged, this, &SubAccordionWidget::CorrectMasterCheckState);
    connect(check, &QCheckBox::stateChanged, this, &SubAccordionWidget::ByPassCheckableHeaderState);
  } else {
    ElidedLabel* label = new ElidedLabel(text, nullptr);
    label->setStyleSheet(QStringLiteral(".ElidedLabel{font-weight: bold; font-size: 9pt;}"));
    label->set_alignment(ElidedLabel::AlignVCenter);
    header_content_ = label;
  }
  header_->SetContent(header_content_);
}

// Rebuilds the title widget even when the value is unchanged, with the same loss of check state as
// SetTitle.
bool SubAccordionWidget::SetCheckableHeader(bool on) {
  const bool former = checkable_header_;
  checkable_header_ = on;
  SetTitle(title_);
  return former;
}

int SubAccordionWidget::AddBodyWidget(QWidget* widget) {
  body_widgets_.append(widget);
  QLayout* column = contents_->layout();
  column->addWidget(widget);
  column->setAlignment(Qt::AlignTop);
  // Caps the scroll area at the height its contents ask for, so a short section leaves no empty
  // space below them. The cap is computed again with each widget added here.
  scroll_area_->setMaximumHeight(contents_->sizeHint().height());
  return body_widgets_.size() - 1;
}

int SubAccordionWidget::SetIndex(int index) {
  const int former = index_;
  index_ = index;
  return former;
}

// shown_ records the wanted state separately from Qt's visibility, which also reads false while a
// parent is hidden. A repeated request therefore returns early without touching the widgets.
void SubAccordionWidget::SetContentShown(bool show) {
  if (show == shown_) return;
  shown_ = show;
  body_->setVisible(show);
  line_->setVisible(show);
}

void SubAccordionWidget::SetHeaderButtonHidden(bool hidden) { header_->SetButtonHidden(hidden); }

void SubAccordionWidget::ShowLoadingGif() {
  loading_label_->movie()->start();
  loading_label_->show();
}

void SubAccordionWidget::HideLoadingGif() {
  loading_label_->hide();
  loading_label_->movie()->stop();
}

// Only asks: shown_ changes later, if the accordion calls SetContentShown. A fixed-open section
// sends nothing.
void SubAccordionWidget::TryToShowContent() {
  if (mode_ == SECTION_COLLAPSIBLE) emit RequestShowStatusChange(index_, !shown_);
}

// Setting a check box to partially checked turns its tristate mode on. Once it reaches a full
// state the mode is switched off again, so that user clicks alternate between checked and
// unchecked.
void SubAccordionWidget::CorrectMasterCheckState(int state) {
  if (state != Qt::PartiallyChecked && master_check_ != nullptr) master_check_->setTristate(false);
}

void SubAccordionWidget::ByPassCheckableHeaderState(int state) { emit HeaderCheckState(state); }

void SubAccordionWidget::ChangeMasterCheckBoxState() {
  if (master_check_ == nullptr) return;
  int checked = 0;
  for (QAbstractButton* button : child_checks_) {
    if (button->isChecked()) ++checked;
  }
  if (checked == child_checks_.size()) {
    master_check_->setCheckState(Qt::Checked);
    master_check_->setTristate(false);
  } else {
    master_check_->setCheckState(checked > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
}

void SubAccordionWidget::RestoreDefaultMaxHeightBody() {
  scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  body_->show();
}

AccordionWidget::AccordionWidget(QWidget* parent, int mode)
    : QWidget(parent),
      current_(-1),
      mode_(mode),
      frame_(new QFrame(this)),
      header_buttons_hidden_(false) {
  frame_->setFrameShape(QFrame::Box);
  frame_->setFrameShadow(QFrame::Sunken);
  QVBoxLayout* column = new QVBoxLayout(frame_);
  column->setContentsMargins(0, 0, 1, 1);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignTop);
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignTop);
  layout->addWidget(frame_);
}

AccordionWidget::~AccordionWidget() = default;

SubAccordionWidget* AccordionWidget::Section(int index) const {
  return index >= 0 && index < sections_.size() ? sections_[index] : nullptr;
}

int AccordionWidget::AddSection(QString title, bool checkable) {
  const int index = sections_.size();
  // In the other three modes the sections start closed and answer clicks.
  const int section_mode = mode_ == ACCORDION_ALL_OPEN ? SECTION_FIXED_OPEN : SECTION_COLLAPSIBLE;
  SubAccordionWidget* section = new SubAccordionWidget(index, section_mode, nullptr);
  section->SetCheckableHeader(checkable);
  section->SetTitle(title);
  // Sections added after SetHeaderButtonsHidden pick up the remembered setting too.
  section->SetHeaderButtonHidden(header_buttons_hidden_);
  connect(section, &SubAccordionWidget::RequestShowStatusChange, this,
          &AccordionWidget::DealWithStatusChange);
  // Section 0 gets no separator, which is what makes separators_[index - 1] the line in front of a
  // later section.
  if (index > 0) {
    QFrame* separator = NewSeparator(frame_);
    frame_->layout()->addWidget(separator);
    separators_.append(separator);
  }
  sections_.append(section);
  frame_->layout()->addWidget(section);
  return index;
}

int AccordionWidget::AddWidget(QWidget* widget, int index) {
  if (sections_.isEmpty() || index < 0) return -1;
  // With three sections, an index of 7 lands in section 2.
  if (index >= sections_.size()) index = sections_.size() - 1;
  sections_[index]->AddBodyWidget(widget);
  return index;
}

bool AccordionWidget::ShowSection(int index) {
  if (index < 0 || index >= sections_.size()) return false;
  DealWithStatusChange(index, true);
  return true;
}

void AccordionWidget::SetSectionHidden(int index, bool hidden) {
  if (index < 0 || index >= sections_.size()) return;
  sections_[index]->setHidden(hidden);
  // The line in front goes with its section; section 0 has none.
  if (index > 0) separators_[index - 1]->setHidden(hidden);
}

void AccordionWidget::SetSectionLoading(int index, bool loading) {
  if (index < 1 || index >= sections_.size()) return;
  SubAccordionWidget* section = sections_[index];
  if (loading) {
    // A disabled section receives no mouse or keyboard input, so its header cannot ask to open or
    // close while loading.
    section->setEnabled(false);
    section->ShowLoadingGif();
  } else {
    section->HideLoadingGif();
    section->setEnabled(true);
  }
}

void AccordionWidget::SetHeaderButtonsHidden(bool hidden) {
  header_buttons_hidden_ = hidden;
  for (SubAccordionWidget* section : sections_) section->SetHeaderButtonHidden(hidden);
}

// Removes sections from the front, renumbering the rest and shifting current_ after each one so
// that both stay valid throughout. With three sections and current_ at 2, it passes through 1 and
// 0 and ends at -1.
void AccordionWidget::Clear() {
  // Taken beforehand because the list shrinks inside the loop.
  const int count = sections_.size();
  for (int i = 0; i < count; ++i) {
    // Tested before the section is removed: n sections own n - 1 separators, so the last one has
    // none left to take.
    if (sections_.size() >= 2) delete separators_.takeFirst();
    delete sections_.takeFirst();
    for (SubAccordionWidget* section : sections_) section->SetIndex(section->index() - 1);
    if (current_ == 0) {
      current_ = -1;
    } else if (current_ > 0) {
      --current_;
    }
  }
}

// Reached from header clicks and from ShowSection. In one-open mode with section 0 open, a click
// on header 2 arrives as (2, true): section 0 closes, current_ becomes 2, the signal goes out and
// section 2 opens.
void AccordionWidget::DealWithStatusChange(int index, bool show_content) {
  if (index < 0 || index >= sections_.size()) return;
  if (mode_ == ACCORDION_INDEPENDENT) {
    sections_[index]->SetContentShown(show_content);
    // Several sections may be open here, so no single one is current, and ChangedCurrentTab is not
    // emitted.
    current_ = -1;
    return;
  }
  if (current_ != -1 && current_ < sections_.size()) {
    // One-open closes the current section even when it is the one asked for; if the request is to
    // show it, it is opened again below.
    if (mode_ == ACCORDION_ONE_OPEN || (mode_ == ACCORDION_KEEP_OPEN && current_ != index)) {
      sections_[current_]->SetContentShown(false);
    }
  }
  if (show_content) {
    current_ = index;
    // Emitted after current_ is updated but before the body is shown, so a directly connected slot
    // may still find the section closed.
    emit ChangedCurrentTab(index);
    sections_[index]->SetContentShown(true);
  } else {
    current_ = -1;
  }
}
