/*
 * Draws one step of the breadcrumb bar: a stacked widget with a two-line page for a done step and
 * a one-line page for the current and coming ones, inside borders that depend on the step's place
 * in the bar. The full name and option are kept as members, and the labels get copies cut to the
 * stored widths. Widths and fonts are first measured, then stored by SetTextWidths and SetFonts,
 * and reach the labels when ApplyFonts is called. State and edge are kept too, because painting
 * reads them.
 */
#include "BreadcrumbStepWidget.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The final slash is needed: StateStyle puts the file names straight after it.
const char kStepImages[] = ":/kavri/Resources/Images/General/";

// Every frame and label of a step is see-through; the stacked widget carries the colour.
const QString kCommonStyle = QStringLiteral(
    "QFrame, QLabel { background: transparent; }\n"
    "QStackedWidget#content_stackedWidget { border-color: rgb(255, 0, 0); %1 }\n");

// Builds the sheet for the stacked widget. Each arg call belongs to its own literal, so the %1 for
// the background and the %1 for the image folder never mix. Names ending in _2 are on the one-line
// page, the others on the two-line page, and each state styles only the page it shows.
QString StateStyle(int state) {
  const QString images = QString::fromLatin1(kStepImages);
  switch (state) {
    case STEP_DONE:
      return kCommonStyle.arg(QStringLiteral("background-color: rgb(238,238,238);")) +
             QStringLiteral(
                 "QLabel#main_text_label, QLabel#sub_text_label { color: rgb(84,84,84); }\n"
                 "QLabel#icon_label { image: url(%1icnSelected.png); color: white; }\n")
                 .arg(images);
    case STEP_CURRENT:
      return kCommonStyle.arg(QStringLiteral(
                 "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
                 "stop:0 rgba(237, 237, 237, 255), stop:1 rgba(217, 217, 217, 255));")) +
             QStringLiteral(
                 "QLabel#main_text_label_2 { color: rgb(30,115,220); }\n"
                 "QLabel#icon_label_2 { image: url(%1icnCurrentStep.png); color: white; }\n")
                 .arg(images);
    // Takes STEP_NEXT and any unknown value.
    default:
      return kCommonStyle.arg(QStringLiteral("background-color: rgb(238,238,238);")) +
             QStringLiteral(
                 "QLabel#main_text_label_2 { color: rgb(167,167,167); }\n"
                 "QLabel#icon_label_2 { image: url(%1icnNextStep.png); color: white; }\n")
                 .arg(images);
  }
}

QFrame* PlainFrame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Plain);
  frame->setLineWidth(0);
  return frame;
}

QLabel* IconLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  // The sheets from StateStyle find the labels by these names, so a name changed in SetupUi must
  // change there too.
  label->setObjectName(QString::fromLatin1(name));
  // TextWidth relies on both icons having this same width, as it reads only the first one's.
  label->setFixedSize(16, 16);
  label->setAlignment(Qt::AlignCenter);
  label->setMargin(1);
  label->setIndent(0);
  return label;
}

QLabel* NameLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  QFont font = label->font();
  font.setPointSize(10);
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("font-weight: bold;"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

}  // namespace

void BreadcrumbStepWidgetForm::SetupUi(QWidget* step) {
  if (step->objectName().isEmpty()) step->setObjectName(QStringLiteral("BreadcrumbStepWidget"));
  step->resize(219, 89);
  step->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

  verticalLayout_2 = new QVBoxLayout(step);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  content_stackedWidget = new QStackedWidget(step);
  content_stackedWidget->setObjectName(QStringLiteral("content_stackedWidget"));
  content_stackedWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
  content_stackedWidget->setFrameShape(QFrame::NoFrame);
  content_stackedWidget->setFrameShadow(QFrame::Plain);
  content_stackedWidget->setLineWidth(0);

  full_content_page = new QWidget();
  full_content_page->setObjectName(QStringLiteral("full_content_page"));
  content_layout = new QVBoxLayout(full_content_page);
  content_layout->setObjectName(QStringLiteral("content_layout"));
  content_layout->setSpacing(0);
  content_layout->setContentsMargins(10, 5, 10, 5);
  main_text_frame = PlainFrame(full_content_page, "main_text_frame");
  main_text_layout = new QHBoxLayout(main_text_frame);
  main_text_layout->setObjectName(QStringLiteral("main_text_layout"));
  main_text_layout->setSpacing(7);
  main_text_layout->setContentsMargins(0, 0, 0, 0);
  icon_label = IconLabel(main_text_frame, "icon_label");
  main_text_layout->addWidget(icon_label);
  main_text_label = NameLabel(main_text_frame, "main_text_label");
  main_text_layout->addWidget(main_text_label);
  content_layout->addWidget(main_text_frame);
  sub_text_frame = PlainFrame(full_content_page, "sub_text_frame");
  sub_text_frame_layout = new QHBoxLayout(sub_text_frame);
  sub_text_frame_layout->setObjectName(QStringLiteral("sub_text_frame_layout"));
  sub_text_frame_layout->setSpacing(0);
  // Indented past the icon, so the option stands under the name.
  sub_text_frame_layout->setContentsMargins(23, 0, 0, 0);
  sub_text_label = new QLabel(sub_text_frame);
  sub_text_label->setObjectName(QStringLiteral("sub_text_label"));
  QFont sub_font = sub_text_label->font();
  sub_font.setPointSize(9);
  sub_text_label->setFont(sub_font);
  sub_text_frame_layout->addWidget(sub_text_label);
  content_layout->addWidget(sub_text_frame);
  // Added first, which makes it page 0, the one SetState shows for a done step.
  content_stackedWidget->addWidget(full_content_page);

  half_content_page = new QWidget();
  half_content_page->setObjectName(QStringLiteral("half_content_page"));
  verticalLayout = new QVBoxLayout(half_content_page);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  main_text_frame_2 = PlainFrame(half_content_page, "main_text_frame_2");
  main_text_layout_2 = new QHBoxLayout(main_text_frame_2);
  main_text_layout_2->setObjectName(QStringLiteral("main_text_layout_2"));
  main_text_layout_2->setSpacing(7);
  main_text_layout_2->setContentsMargins(0, 0, 0, 0);
  icon_label_2 = IconLabel(main_text_frame_2, "icon_label_2");
  main_text_layout_2->addWidget(icon_label_2);
  main_text_label_2 = NameLabel(main_text_frame_2, "main_text_label_2");
  main_text_layout_2->addWidget(main_text_label_2);
  verticalLayout->addWidget(main_text_frame_2);
  // Becomes page 1, shared by the current and the coming steps.
  content_stackedWidget->addWidget(half_content_page);

  verticalLayout_2->addWidget(content_stackedWidget);
  RetranslateUi(step);
}

// Writes placeholder texts over the name and the option. SetupUi calls it before the constructor
// sets the real ones; a later call would need SetName and SetSubtext after it.
void BreadcrumbStepWidgetForm::RetranslateUi(QWidget*) {
  main_text_label->setText(QCoreApplication::translate("BreadcrumbStepWidget", "STEP_NAME"));
  sub_text_label->setText(QCoreApplication::translate("BreadcrumbStepWidget", "SELECTED_OPTION"));
  main_text_label_2->setText(QCoreApplication::translate("BreadcrumbStepWidget", "STEP_NAME"));
}

BreadcrumbStepWidget::BreadcrumbStepWidget(QString name, int number, int state, int edge,
                                           QWidget* parent)
    : QWidget(parent),
      subtext_hidden_(false),
      state_(state),
      edge_(edge),
      number_(number),
      form_(new BreadcrumbStepWidgetForm) {
  form_->SetupUi(this);
  form_->content_layout->setAlignment(Qt::AlignHCenter);
  form_->main_text_layout->setAlignment(Qt::AlignHCenter);
  form_->main_text_layout_2->setAlignment(Qt::AlignHCenter);
  // Removes the placeholder option. SetState touches this label only for a done step, so any other
  // step would otherwise keep it.
  form_->sub_text_label->setText(QStringLiteral(" "));
  // The bar gives the width; the texts shrink and elide to it, so they never set it.
  setMinimumWidth(1);
  SetName(std::move(name));
  number_ = number;
  SetState(state);
  SetEdge(edge);
  // Recorded once the sheets are in place; label_fonts() returns these until SetFonts replaces
  // them.
  label_fonts_.clear();
  label_fonts_.insert(form_->main_text_label, form_->main_text_label->font());
  label_fonts_.insert(form_->main_text_label_2, form_->main_text_label_2->font());
  label_fonts_.insert(form_->sub_text_label, form_->sub_text_label->font());
}

BreadcrumbStepWidget::~BreadcrumbStepWidget() { delete form_; }

// Fills the labels of both pages, so a later change of state can switch pages without setting the
// name again.
void BreadcrumbStepWidget::SetName(QString name) {
  name_ = std::move(name);
  ShowText(form_->main_text_label, name_);
  ShowText(form_->main_text_label_2, name_);
}

void BreadcrumbStepWidget::SetSubtext(QString text) {
  subtext_ = std::move(text);
  ShowText(form_->sub_text_label, subtext_);
}

void BreadcrumbStepWidget::SetSubtextHidden(bool hidden) {
  // Remembered as well as applied, because SetState sets the frame's visibility again from this
  // member.
  subtext_hidden_ = hidden;
  form_->sub_text_frame->setHidden(hidden);
}

void BreadcrumbStepWidget::SetState(int state) {
  if (state == STEP_DONE) {
    // A done step shows only its image, so the icon carries no number.
    form_->icon_label->setText(QString());
    form_->sub_text_frame->setHidden(subtext_hidden_);
    ShowText(form_->sub_text_label, subtext_);
    form_->content_stackedWidget->setCurrentIndex(0);
  } else if (state == STEP_CURRENT || state == STEP_NEXT) {
    // An unknown state enters neither branch: the page stays as it was, while the sheet below
    // falls back to the one for coming steps.
    form_->sub_text_frame->setHidden(subtext_hidden_);
    form_->content_stackedWidget->setCurrentIndex(1);
    form_->icon_label_2->setText(QString::number(number_));
    form_->icon_label_2->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 9px;"));
  }
  state_ = state;
  // Qt restyles the children of a sheet's widget only once that widget is polished; the
  // labels are polished early (their size is asked while the bar is laid out), so without
  // this they would keep the colours of the first state they were measured in.
  form_->content_stackedWidget->ensurePolished();
  form_->content_stackedWidget->setStyleSheet(StateStyle(state));
  update();
}

void BreadcrumbStepWidget::SetEdge(int edge) {
  edge_ = edge;
  // Left, top, right, bottom: room for the borders paintEvent draws.
  switch (edge) {
    case EDGE_FIRST:
      // The top keeps 2 pixels for the lines at y 0 and 1, and the bottom 1. Only the first step
      // needs a pixel at the left and only the last one at the right.
      form_->verticalLayout_2->setContentsMargins(1, 2, 0, 1);
      break;
    case EDGE_MIDDLE:
      form_->verticalLayout_2->setContentsMargins(0, 2, 0, 1);
      break;
    case EDGE_LAST:
      form_->verticalLayout_2->setContentsMargins(0, 2, 1, 1);
      break;
    // An unknown edge keeps the margins set before.
    default:
      break;
  }
  update();
}

// Gives the room left for a label's text in a step of the given width. For a middle step 219 wide,
// the full name gets 219 - 20 for the page margins - 23 for icon and spacing = 176; the compact
// name has no page margins and gets 196; the option loses 20 and its indent of 23, so 176. A first
// or last step has one pixel less.
int BreadcrumbStepWidget::TextWidth(QLabel* label, int step_width) const {
  const QMargins edge = form_->verticalLayout_2->contentsMargins();
  int width = step_width - edge.left() - edge.right();
  if (label == form_->main_text_label || label == form_->sub_text_label) {
    const QMargins page = form_->content_layout->contentsMargins();
    width -= page.left() + page.right();
  }
  if (label == form_->sub_text_label) {
    const QMargins indent = form_->sub_text_frame_layout->contentsMargins();
    width -= indent.left() + indent.right();
  } else {
    const QHBoxLayout* row =
        label == form_->main_text_label ? form_->main_text_layout : form_->main_text_layout_2;
    width -= form_->icon_label->width() + row->spacing();
  }
  // A very narrow step would give a negative room: at 30, the full name comes to 30 - 20 - 23 =
  // -13, returned as 0.
  return std::max(0, width);
}

// Returns the point size at which the whole, uncut text fits the width, never above the designed
// size. The design must carry a point size, since pointSizeF gives -1 for a font set in pixels.
qreal BreadcrumbStepWidget::FitFont(QLabel* label, const QFont& design, int width) const {
  const QString text = label == form_->sub_text_label ? subtext_ : name_;
  QFont font = design;
  // Measured as the label draws, at its own resolution; always from the designed size, so
  // that the same text at the same width always gets the same size.
  qreal advance = QFontMetricsF(font, label).horizontalAdvance(text);
  // An empty text has an advance of 0 and leaves here for any width from 0 up, so the division
  // below does not meet a zero.
  if (advance <= width) return design.pointSizeF();
  // At 10 points, an advance of 200 and a width of 150 give 7.5. If that is still too wide, the
  // loop tries 7.4, 7.3 and so on, for at most 40 tries. A width of 0 skips the loop and ends at
  // the floor of 1 point.
  qreal size = design.pointSizeF() * width / advance;
  // Hinting does not scale exactly: step down until it fits.
  for (int i = 0; i < 40 && size > 1.0; ++i) {
    font.setPointSizeF(size);
    if (QFontMetricsF(font, label).horizontalAdvance(text) <= width) break;
    size -= 0.1;
  }
  return std::max<qreal>(size, 1.0);
}

// Takes the widths in the order full name, compact name, option; a shorter list is ignored whole.
// The labels change only at their next ShowText, for instance through ApplyFonts.
void BreadcrumbStepWidget::SetTextWidths(QList<int> widths) {
  if (widths.size() < 3) return;
  text_widths_.insert(form_->main_text_label, widths.at(0));
  text_widths_.insert(form_->main_text_label_2, widths.at(1));
  text_widths_.insert(form_->sub_text_label, widths.at(2));
}

// Expects the full text, not what the label shows, or an already cut text would be cut again.
// Until a width is stored the text appears whole. The tooltip is set only when something was cut.
void BreadcrumbStepWidget::ShowText(QLabel* label, const QString& text) {
  const auto width = text_widths_.constFind(label);
  QString shown = text;
  if (width != text_widths_.constEnd()) {
    shown = QFontMetrics(label->font(), label).elidedText(text, Qt::ElideRight, width.value());
  }
  label->setText(shown);
  label->setToolTip(shown == text ? QString() : text);
}

QLabel* BreadcrumbStepWidget::name_label() const { return form_->main_text_label; }

QLabel* BreadcrumbStepWidget::compact_name_label() const { return form_->main_text_label_2; }

QLabel* BreadcrumbStepWidget::subtext_label() const { return form_->sub_text_label; }

// Uses the order SetFonts expects. After SetFonts it returns the fonts given there, so whoever
// wants to fit again from the designed ones must keep the first list.
QList<QFont> BreadcrumbStepWidget::label_fonts() const {
  return {label_fonts_.value(form_->main_text_label, form_->main_text_label->font()),
          label_fonts_.value(form_->main_text_label_2, form_->main_text_label_2->font()),
          label_fonts_.value(form_->sub_text_label, form_->sub_text_label->font())};
}

void BreadcrumbStepWidget::SetFonts(QList<QFont> fonts) {
  if (fonts.size() < 3) return;
  label_fonts_.insert(form_->main_text_label, fonts.at(0));
  label_fonts_.insert(form_->main_text_label_2, fonts.at(1));
  label_fonts_.insert(form_->sub_text_label, fonts.at(2));
}

void BreadcrumbStepWidget::ApplyFonts() {
  // Fonts go on before the texts are shown, because ShowText measures with the label's current
  // font and would otherwise cut for the old size.
  for (auto it = label_fonts_.constBegin(); it != label_fonts_.constEnd(); ++it) {
    it.key()->setFont(it.value());
  }
  ShowText(form_->main_text_label, name_);
  ShowText(form_->main_text_label_2, name_);
  // A step that is not done and has no option keeps the blank set by the constructor.
  if (state_ == STEP_DONE || !subtext_.isEmpty()) ShowText(form_->sub_text_label, subtext_);
  update();
}

void BreadcrumbStepWidget::paintEvent(QPaintEvent*) {
  const int w = width();
  const int h = height();
  const bool current = state_ == STEP_CURRENT;
  const QPen border(current ? QColor(188, 188, 188) : QColor(238, 238, 238));
  const QPen highlight(current ? QColor(Qt::white) : QColor(238, 238, 238));
  QPainter painter(this);
  // The highlight at y 1 comes first, so the border lines drawn later win where they cross it. For
  // a step that is not current, both pens have the same grey.
  painter.setPen(highlight);
  painter.drawLine(0, 1, w, 1);
  painter.setPen(border);
  painter.drawLine(0, 0, w, 0);
  painter.drawLine(0, h - 1, w, h - 1);
  if (edge_ == EDGE_FIRST) {
    painter.drawLine(0, 0, 0, h);
    // Colours the inner pixel of the rounded corner, the nearest one left once resizeEvent has
    // masked out the three around it.
    painter.drawPoint(1, 1);
  }
  if (edge_ == EDGE_LAST) painter.drawLine(w - 1, 0, w - 1, h);
}

void BreadcrumbStepWidget::resizeEvent(QResizeEvent*) {
  // The first step rounds its top-left corner; a mask once set stays.
  if (edge_ != EDGE_FIRST) return;
  // Starts again from the full rectangle at every resize, as the mask for the old size would clip
  // a step that has grown. Cutting (0,0), (0,1) and (1,0) leaves (1,1) as the corner.
  QRegion shape(rect());
  shape -= QRegion(0, 0, 1, 1);
  shape -= QRegion(0, 1, 1, 1);
  shape -= QRegion(1, 0, 1, 1);
  setMask(shape);
}
