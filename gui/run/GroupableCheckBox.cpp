/*
 * Keeps a parent box's mark and its children's marks in step through Qt signals running both ways.
 * A child's stateChanged makes the parent recompute its mark, and a change or click of the parent
 * sets its children; a child that heads a group of its own hands the change on through its own
 * signals. Each direction cuts the opposite connection while it writes and then restores it, so a
 * change does not echo back. The label is elided separately, on a resize or before a changed text
 * is painted.
 */
#include "GroupableCheckBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
const char* const kDefaultStyle = "font-size: 8pt;font-weight: bold";
}

GroupableCheckBox::GroupableCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(QLatin1String(kDefaultStyle));
}

GroupableCheckBox::GroupableCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
  setStyleSheet(QLatin1String(kDefaultStyle));
}

GroupableCheckBox::~GroupableCheckBox() = default;

bool GroupableCheckBox::AddChild(GroupableCheckBox* child) {
  if (child == nullptr || children_.contains(child)) return false;
  if (children_.isEmpty()) {
    // Unique connections: a group that is emptied and refilled keeps one set of them.
    connect(this, &QAbstractButton::clicked, this, &GroupableCheckBox::OnParentClicked,
            Qt::UniqueConnection);
    // Slots run in the order they were connected, so on a click OnParentClicked settles a partial
    // mark before OnParentChanged hands the state down.
    connect(this, &QAbstractButton::clicked, this, &GroupableCheckBox::OnParentChanged,
            Qt::UniqueConnection);
    connect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnParentChanged,
            Qt::UniqueConnection);
    connect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnStateChanged,
            Qt::UniqueConnection);
  }
  children_.append(child);
  connect(child, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnChildChanged);
  // A new child can change the group's mark at once: an unchecked box added beside a checked one
  // makes the group partial.
  UpdateCheckState();
  return true;
}

bool GroupableCheckBox::RemoveChild(GroupableCheckBox* child) {
  const int index = children_.indexOf(child);
  const bool removed = index >= 0;
  if (removed) {
    children_.removeAt(index);
    // A box added twice is refused, so one connection is all there is.
    if (!children_.contains(child)) {
      disconnect(child, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnChildChanged);
    }
  }
  UpdateCheckState();
  return removed;
}

void GroupableCheckBox::RemoveAll() {
  for (GroupableCheckBox* child : children_) {
    disconnect(child, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnChildChanged);
  }
  children_.clear();
  UpdateCheckState();
}

// One checked or partial child is enough for a partial mark, while a full mark needs all of them:
// checked and unchecked give partial, two unchecked give unchecked. With no children all_checked
// keeps its initial value and the result is Checked.
Qt::CheckState GroupableCheckBox::GroupState() const {
  bool all_checked = true;
  bool any_marked = false;
  for (GroupableCheckBox* child : children_) {
    const Qt::CheckState state = child->checkState();
    if (state != Qt::Checked) all_checked = false;
    if (state != Qt::Unchecked) any_marked = true;
  }
  if (all_checked) return Qt::Checked;
  return any_marked ? Qt::PartiallyChecked : Qt::Unchecked;
}

void GroupableCheckBox::UpdateCheckState() {
  const QSignalBlocker blocker(this);
  setCheckState(GroupState());
}

bool GroupableCheckBox::HasChildren() { return !children_.isEmpty(); }

QList<GroupableCheckBox*> GroupableCheckBox::Children() const { return children_; }

bool GroupableCheckBox::AllChecked() { return checkState() == Qt::Checked; }

// True for a full mark as well, so it tells whether the box is marked at all.
bool GroupableCheckBox::PartiallyChecked() {
  return checkState() == Qt::Checked || checkState() == Qt::PartiallyChecked;
}

void GroupableCheckBox::OnChildChanged() {
  const Qt::CheckState state = GroupState();
  // Upwards only: the children must not hear of their own change again.
  disconnect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnParentChanged);
  setCheckState(state);
  connect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnParentChanged,
          Qt::UniqueConnection);
}

void GroupableCheckBox::OnParentChanged() {
  // A partial mark counts as checked here, so the children are given a full mark or none.
  const bool checked = checkState() != Qt::Unchecked;
  for (GroupableCheckBox* child : children_) {
    // Downwards only: this box must not recompute itself from the half-updated children.
    disconnect(child, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnChildChanged);
    child->setChecked(checked);
    child->repaint();
    connect(child, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnChildChanged);
  }
}

// A click can step a tri-state box from unchecked to partial, but a partial mark is there to sum
// up the children, so it becomes checked. OnParentChanged, also connected to the click, then
// passes this on, which is why the stateChanged link can be cut meanwhile.
void GroupableCheckBox::OnParentClicked() {
  if (checkState() != Qt::PartiallyChecked) return;
  disconnect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnParentChanged);
  setCheckState(Qt::Checked);
  connect(this, &QCheckBox::stateChanged, this, &GroupableCheckBox::OnParentChanged,
          Qt::UniqueConnection);
}

void GroupableCheckBox::OnStateChanged() {
  emit HasAtLeastOneChecked(AllChecked() || PartiallyChecked());
}

void GroupableCheckBox::resizeEvent(QResizeEvent*) { ElideText(); }

void GroupableCheckBox::ElideText() {
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style adds the indicator's room to the contents it is given, so asking with next to no
  // contents yields the width the label cannot use.
  const int indicator =
      style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(-1, -1), this).width();
  const int room = width() - indicator;
  elided_from_ = text();
  elided_text_ = fontMetrics().elidedText(elided_from_, Qt::ElideRight, room);
}

void GroupableCheckBox::paintEvent(QPaintEvent*) {
  if (elided_from_ != text()) ElideText();
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // initStyleOption fills in the full label, so the elided one has to replace it before drawing.
  option.text = elided_text_;
  style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
}
