/*
 * Builds one row of a check box tree and keeps its state in step with the rows above and below it.
 * A change of the box runs down through SetChildrenCheckState, which sets the children's boxes,
 * and up through the stateChanged signal, which AddChild ties to the parent's UpdateCheckState.
 * UpdateCheckState cuts the downward link while it sets the box, so the two directions do not feed
 * each other. A click on the label's text reaches the box through an event filter.
 */
#include "CustomTemplateCheckBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>
#include <cmath>

#include "core/KavriTranslator.h"

void CustomTemplateCheckBoxForm::Setup(QWidget* row) {
  if (row->objectName().isEmpty()) row->setObjectName(QStringLiteral("CustomTemplateCheckBox"));
  row->resize(72, 20);
  horizontalLayout = new QHBoxLayout(row);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(2);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  checkBox = new QCheckBox(row);
  checkBox->setObjectName(QStringLiteral("checkBox"));
  checkBox->setStyleSheet(QStringLiteral("spacing: 0px;"));
  horizontalLayout->addWidget(checkBox);
  label = new QLabel(row);
  label->setObjectName(QStringLiteral("label"));
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Names come from modules and template files: shown as they are, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(QStringLiteral("TextLabel"));
  horizontalLayout->addWidget(label, 1);
  horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

CustomTemplateCheckBox::CustomTemplateCheckBox(std::string name, bool check_box_hidden,
                                               QWidget* parent)
    : QWidget(parent),
      ui_(new CustomTemplateCheckBoxForm()),
      name_(std::move(name)),
      check_box_hidden_(check_box_hidden),
      label_pressed_(false) {
  Build(!check_box_hidden_);
  // The label exists only once Build has run; name_ keeps the untranslated name.
  SetText(KavriTranslate(name_));
}

CustomTemplateCheckBox::CustomTemplateCheckBox(QWidget* parent)
    : QWidget(parent),
      ui_(new CustomTemplateCheckBoxForm()),
      check_box_hidden_(false),
      label_pressed_(false) {
  Build(true);
}

// Frees only the struct of pointers; the widgets it points to are Qt children of this row.
CustomTemplateCheckBox::~CustomTemplateCheckBox() { delete ui_; }

void CustomTemplateCheckBox::Build(bool connect_box) {
  ui_->Setup(this);
  ui_->label->installEventFilter(this);
  ui_->label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
  if (!connect_box) {
    ui_->checkBox->hide();
    return;
  }
  connect(ui_->checkBox, &QCheckBox::stateChanged, this,
          &CustomTemplateCheckBox::SetChildrenCheckState);
  connect(ui_->checkBox, &QCheckBox::stateChanged, this, &CustomTemplateCheckBox::stateChanged);
}

void CustomTemplateCheckBox::SetText(QString text) {
  ui_->label->setText(text);
  ui_->label->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
}

void CustomTemplateCheckBox::AddChild(CustomTemplateCheckBox* child) {
  // The row's own state is not recomputed here, only when the child next changes.
  children_.append(child);
  connect(child, &CustomTemplateCheckBox::stateChanged, this,
          &CustomTemplateCheckBox::UpdateCheckState);
}

void CustomTemplateCheckBox::ClearChildren() {
  // The children are disconnected through their pointers, so they must still exist at this point.
  // With none left, UpdateCheckState sets the row to unchecked.
  for (CustomTemplateCheckBox* child : children_) {
    disconnect(child, &CustomTemplateCheckBox::stateChanged, this,
               &CustomTemplateCheckBox::UpdateCheckState);
  }
  children_.clear();
  UpdateCheckState();
}

Qt::CheckState CustomTemplateCheckBox::checkState() const { return ui_->checkBox->checkState(); }

void CustomTemplateCheckBox::SetChildrenCheckState(int state) {
  if (state == Qt::PartiallyChecked) {
    // A click on a partly checked row checks it; that change comes back here as Checked.
    ui_->checkBox->setCheckState(Qt::Checked);
    return;
  }
  for (CustomTemplateCheckBox* child : children_) {
    // The child's own change signal carries the state on to its children, so one call reaches the
    // deeper levels too.
    child->ui_->checkBox->setCheckState(static_cast<Qt::CheckState>(state));
  }
}

void CustomTemplateCheckBox::UpdateCheckState() {
  // With the link in place, unchecking one of two children would make this row partly checked,
  // SetChildrenCheckState would turn that into checked, and the child would be checked again.
  disconnect(ui_->checkBox, &QCheckBox::stateChanged, this,
             &CustomTemplateCheckBox::SetChildrenCheckState);
  // Unchecked counts 0, partly checked 1 and checked 2. Three children with 2, 1 and 0 give 3,
  // which is neither 0 nor 6, so the row becomes partly checked.
  int sum = 0;
  for (CustomTemplateCheckBox* child : children_) sum += child->checkState();
  Qt::CheckState state = Qt::PartiallyChecked;
  if (children_.isEmpty() || sum == 0) {
    state = Qt::Unchecked;
  } else if (sum == 2 * children_.size()) {
    state = Qt::Checked;
  }
  ui_->checkBox->setCheckState(state);
  // Build gives a read-only row no downward link, so it must not gain one here.
  if (!check_box_hidden_) {
    connect(ui_->checkBox, &QCheckBox::stateChanged, this,
            &CustomTemplateCheckBox::SetChildrenCheckState);
  }
}

bool CustomTemplateCheckBox::OnLabelText(const QPoint& position) const {
  const QLabel* label = ui_->label;
  const QFontMetrics metrics(label->font());
  const QRect bounds = metrics.boundingRect(label->text());
  // An empty text has no height; the minimum of 1 keeps the division below valid.
  const int line_height = qMax(1, bounds.height());
  // A size hint 45 high with lines of 16 gives 2.8, rounded up to 3 lines, so y from 0 to 47 is
  // accepted.
  const int lines =
      static_cast<int>(std::ceil(static_cast<double>(label->sizeHint().height()) / line_height));
  const int left = -ui_->checkBox->width();
  const int right = left + bounds.width() + metrics.horizontalAdvance(QLatin1Char('X'));
  return position.x() >= left && position.x() <= right && position.y() >= 0 &&
         position.y() <= lines * line_height - 1;
}

bool CustomTemplateCheckBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui_->label) return QWidget::eventFilter(watched, event);
  // Press and release are both consumed, so the label never handles them itself. The toggle waits
  // for a release on the text, and the box then emits stateChanged as it does for a direct click.
  if (event->type() == QEvent::MouseButtonPress) {
    label_pressed_ = true;
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
    if (label_pressed_ && !check_box_hidden_ && OnLabelText(mouse->pos())) {
      ui_->checkBox->setChecked(!ui_->checkBox->isChecked());
    } else {
      label_pressed_ = false;
    }
    return true;
  }
  return false;
}
