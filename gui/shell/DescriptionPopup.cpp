/*
 * Shows a titled, scrollable text in a framed box and holds keyboard focus inside it while active_
 * is set. Showing the box installs an application-wide event filter, sets active_ and focuses the
 * close button; hiding it removes the filter and clears the flag. In between, a mouse press can
 * clear active_ through the filter, and focusChanged, connected for the object's whole life, acts
 * only while the flag is set. SetText passes through FitText, which measures the text against the
 * body. Closing is left to whoever receives CloseClicked.
 */
#include "DescriptionPopup.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

#include "ElidedLabel.h"
#include "core/KavriDpi.h"

// The first rule selects by accessible name, so the white background and border stay off the child
// widgets. The scroll bar rules select by type and reach the bars of the body; the zero-sized
// add-line and sub-line parts leave them without arrow buttons.
const QString DescriptionPopup::POPUP_STYLE = QStringLiteral(
    "QWidget[accessibleName=\"TestDescription\"]{\n"
    "\tbackground-color: rgb(255, 255, 255);\n"
    "\tborder: 1px solid rgb(166, 166, 166);\n"
    "}\n"
    "QScrollBar {\n"
    "\tqproperty-contextMenuPolicy: NoContextMenu;\n"
    "\tborder: 1px solid #b2b2b2;\n"
    "\tborder-radius: 5px;\n"
    "}\n"
    "QScrollBar:vertical {\n"
    "\twidth: 13px;\n"
    "\tmargin-left: 3px;\n"
    "\tbackground: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2a2a2a, stop:0.5 #333333, "
    "stop:1 #2a2a2a);\n"
    "}\n"
    "QScrollBar:horizontal {\n"
    "\theight: 13px;\n"
    "\tmargin-top: 3px;\n"
    "\tbackground: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a2a2a, stop:0.5 #333333, "
    "stop:1 #2a2a2a);\n"
    "}\n"
    "QScrollBar::handle {\n"
    "\tborder-radius: 4px;\n"
    "\tbackground: #e7e8e9;\n"
    "}\n"
    "QScrollBar::handle:vertical { min-height: 35px; }\n"
    "QScrollBar::handle:horizontal { min-width: 35px; }\n"
    "QScrollBar::add-page, QScrollBar::sub-page {\n"
    "\tbackground: none;\n"
    "\theight: 0px;\n"
    "\twidth: 0px;\n"
    "}\n"
    "QScrollBar::add-line, QScrollBar::sub-line {\n"
    "\theight: 0px;\n"
    "\twidth: 0px;\n"
    "}\n"
    "QAbstractScrollArea::corner { background: transparent; }\n");

DescriptionPopup::DescriptionPopup(QWidget* parent)
    : QFrame(parent), active_(false), form_(new Form) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("DescriptionPopup"));
  resize(400, 150);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMinimumSize(400, 150);
  setMaximumSize(400, 243);
  setWindowTitle(QStringLiteral("Frame"));
  // POPUP_STYLE matches on this exact name; changing it alone would lose the background and
  // border.
  setAccessibleName(QStringLiteral("TestDescription"));
  setAutoFillBackground(false);
  setStyleSheet(POPUP_STYLE);
  // The visible border comes from the style sheet, so the frame draws none of its own.
  setFrameShape(QFrame::NoFrame);
  setFrameShadow(QFrame::Plain);
  setLineWidth(0);

  form_->gridLayout = new QGridLayout(this);
  form_->gridLayout->setObjectName(QStringLiteral("gridLayout"));
  form_->gridLayout->setVerticalSpacing(4);
  form_->gridLayout->setContentsMargins(14, 7, 12, 20);

  form_->frame = new ElidedLabel(this);
  form_->frame->setObjectName(QStringLiteral("frame"));
  form_->frame->setMinimumHeight(25);
  // The line limit is set through the label's max_lines property from the sheet, so it takes
  // effect when the style is applied.
  form_->frame->setStyleSheet(QStringLiteral(
      ".ElidedLabel {\n\tfont-weight: bold; font-size: 11pt;\n\tqproperty-max_lines: 1;\n"
      "\tmargin-top: 7px;\n\tmargin-left: 4px;\n}"));
  form_->frame->setFrameShape(QFrame::NoFrame);
  form_->frame->setFrameShadow(QFrame::Plain);
  form_->frame->setLineWidth(0);
  form_->gridLayout->addWidget(form_->frame, 0, 0, 1, 2);

  form_->pushButton = new QPushButton(this);
  form_->pushButton->setObjectName(QStringLiteral("pushButton"));
  form_->pushButton->setFixedSize(15, 15);
  form_->pushButton->setFlat(true);
  // Focus uses the same picture as hover, which shows keyboard users where they are when showEvent
  // focuses this button.
  form_->pushButton->setStyleSheet(QStringLiteral(
      "QPushButton {\n\tbackground-color: transparent;\n"
      "\tbackground-image: url(:/kavri/Resources/Images/Buttons/btnTooltipClose_Normal.png);\n"
      "\tbackground-repeat: no-repeat;\n\twidth: 12;\n\theight: 11;\n\tborder-style: "
      "no-border;\n}\n\n"
      "QPushButton:hover {\n"
      "\tbackground-image: url(:/kavri/Resources/Images/Buttons/btnTooltipClose_Over.png);\n}\n\n"
      "QPushButton:focus {\n"
      "\tbackground-image: url(:/kavri/Resources/Images/Buttons/btnTooltipClose_Over.png);\n}"));
  form_->gridLayout->addWidget(form_->pushButton, 0, 2, 1, 1);

  form_->textBrowser = new QTextBrowser(this);
  form_->textBrowser->setObjectName(QStringLiteral("textBrowser"));
  form_->textBrowser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  form_->textBrowser->setFrameShape(QFrame::NoFrame);
  form_->textBrowser->setFrameShadow(QFrame::Plain);
  form_->textBrowser->setLineWidth(0);
  // Only a vertical bar can appear, so content too wide to wrap cannot be scrolled to with a bar.
  form_->textBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This covers the body itself; its scroll bars are separate widgets and get the same policy from
  // POPUP_STYLE.
  form_->textBrowser->setContextMenuPolicy(Qt::NoContextMenu);
  form_->gridLayout->addWidget(form_->textBrowser, 1, 0, 1, 3);

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(10);
  shadow->setOffset(3.0, 3.0);
  shadow->setColor(QColor(205, 205, 205, 255));
  // The widget takes ownership of the effect.
  setGraphicsEffect(shadow);

  connect(qApp, &QApplication::focusChanged, this, &DescriptionPopup::focusChanged);
  form_->textBrowser->setContextMenuPolicy(Qt::NoContextMenu);
  // The click is only forwarded as a signal; the popup does not hide itself.
  connect(form_->pushButton, &QPushButton::clicked, this, &DescriptionPopup::CloseClicked);
  // These limits replace the unscaled ones set at the top. Both take the same width, so only the
  // height has room to vary, from 150 to 243 before scaling.
  setMinimumSize(KavriDpi::ScaleSize(QSize(400, 150)));
  setMaximumSize(KavriDpi::ScaleSize(QSize(400, 243)));
}

DescriptionPopup::~DescriptionPopup() {
  // Covers destruction while still shown; removing a filter that is not installed does nothing.
  qApp->removeEventFilter(this);
  // Frees only the struct of pointers. The widgets are children of the popup and go with it.
  delete form_;
}

ElidedLabel* DescriptionPopup::title_label() const { return form_->frame; }
QPushButton* DescriptionPopup::close_button() const { return form_->pushButton; }
QTextBrowser* DescriptionPopup::text_browser() const { return form_->textBrowser; }

void DescriptionPopup::SetTitle(const QString& title) { form_->frame->set_text(title); }

// QTextBrowser detects whether the text is rich or plain. The fit has to follow, as it measures
// the new document.
void DescriptionPopup::SetText(QString text) {
  form_->textBrowser->setText(text);
  FitText();
}

void DescriptionPopup::FitText() {
  const qreal height = form_->textBrowser->document()->size().height();
  // A document that fits is left alone: 80 high in a body of 100 changes nothing, while 140
  // resizes both. A height of 0 gives nothing to compare, so it is adjusted too.
  if (height == 0 || height > form_->textBrowser->height()) {
    form_->textBrowser->adjustSize();
    form_->textBrowser->document()->adjustSize();
  }
}

void DescriptionPopup::SetSize(int width, int height) {
  // A fixed size sets both minimum and maximum, so the height range from the constructor no longer
  // applies. Callers pass unscaled values.
  setFixedSize(KavriDpi::ScaleSize(QSize(width, height)));
}

// Null and objects that are not widgets count as outside.
bool DescriptionPopup::Contains(QObject* object) const {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget != nullptr && (widget == this || isAncestorOf(widget));
}

void DescriptionPopup::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Installing it again on a repeated show event does not add a second entry, so one removal in
  // hideEvent is enough.
  qApp->installEventFilter(this);
  active_ = true;
  // focusChanged runs for this move as well, but returns at once because the target is inside.
  form_->pushButton->setFocus(Qt::OtherFocusReason);
}

void DescriptionPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  active_ = false;
  qApp->removeEventFilter(this);
}

bool DescriptionPopup::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the press is delivered, so a focus change caused by that press already
  // finds active_ cleared and is not pulled back. The flag stays cleared until the next show
  // event.
  if (event->type() == QEvent::MouseButtonPress && watched != this && !Contains(watched)) {
    active_ = false;
  }
  // The event is only observed, so the press still reaches its target.
  return false;
}

void DescriptionPopup::focusChanged(QWidget* from, QWidget* to) {
  // This also ends the chain: the setFocus calls below trigger the signal again, now with a target
  // inside. A null target, as when the application loses focus, counts as having left.
  if (!active_ || Contains(to)) return;
  // Focus leaving one of the two focusable widgets goes to the other one. No further Tab is
  // sent to it: that would move the focus on again, straight back out of the body.
  if (from == form_->pushButton) {
    form_->textBrowser->setFocus(Qt::TabFocusReason);
  } else if (from == form_->textBrowser) {
    form_->pushButton->setFocus(Qt::TabFocusReason);
  }
}
