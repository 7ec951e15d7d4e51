/*
 * Turns clicks on a set of labels into a single choice and remembers it as an index. Labels and
 * their entries are kept in two parallel lists, so one index serves both. A click reaches
 * ProcessBehavior, which clears the old selection before setting the new one, and SetSelected
 * passes each change down to the sub-group the label came from.
 */
#include "ClickableLabelGroup.h"

#include "ClickableLabel.h"

ClickableLabelGroup::ClickableLabelGroup(int behavior)
    : QObject(nullptr),
      behavior_(behavior),
      current_(-1),
      next_id_(0),
      group_count_(0),
      active_(true) {}

ClickableLabelGroup::~ClickableLabelGroup() = default;

int ClickableLabelGroup::AddLabel(ClickableLabel* label) {
  connect(label, &ClickableLabel::ClickedOnMe, this, &ClickableLabelGroup::ProcessBehavior);
  const int id = next_id_++;
  entries_.append(GroupEntry{-1, -1, id, nullptr});
  labels_.append(label);
  if (behavior_ != GROUP_PASSIVE) label->SetCheckable(false);
  return id;
}

int ClickableLabelGroup::AddGroup(ClickableLabelGroup* sub, int value) {
  for (int i = 0; i < sub->labels_.size(); ++i) {
    ClickableLabel* label = sub->labels_[i];
    // With two direct labels already added, a sub-group of three gets ids 2, 3, 4 and sub-indexes
    // 0, 1, 2.
    entries_.append(GroupEntry{value, i, next_id_++, sub});
    label->SetCheckable(false);
    labels_.append(label);
    if (behavior_ != GROUP_PASSIVE) {
      connect(label, &ClickableLabel::ClickedOnMe, this, &ClickableLabelGroup::ProcessBehavior);
    }
  }
  ++group_count_;
  // The labels stay connected to the sub-group too; without this, both groups would answer the
  // same click.
  sub->active_ = false;
  return group_count_ - 1;
}

void ClickableLabelGroup::Reset() {
  current_ = -1;
  next_id_ = 0;
  group_count_ = 0;
  labels_.clear();
  entries_.clear();
}

int ClickableLabelGroup::SelectedId(bool descend) const {
  if (current_ == -1) return -1;
  const GroupEntry& entry = entries_[current_];
  if (entry.value == -1 || !descend) return entry.id;
  return entry.sub_group->SelectedId(false);
}

int ClickableLabelGroup::SelectedValue() const {
  return current_ == -1 ? -1 : entries_[current_].value;
}

void ClickableLabelGroup::ProcessBehaviorAt(int index) { ProcessBehavior(labels_[index]); }

void ClickableLabelGroup::ProcessBehavior(ClickableLabel* label) {
  if (!active_ || behavior_ == GROUP_PASSIVE) return;
  // Read before the old selection is cleared below, which may uncheck this very label.
  bool target = !label->IsChecked();
  int checked = -1;
  int clicked = -1;
  for (int i = 0; i < labels_.size(); ++i) {
    if (labels_[i]->IsChecked()) checked = i;
    if (labels_[i] == label) clicked = i;
  }
  if (checked != -1) SetSelected(checked, false);
  // If label 2 is selected and clicked again, target is false and current_ ends at -1; a sticky
  // group selects 2 again.
  if (checked == clicked && behavior_ == GROUP_EXCLUSIVE_STICKY) target = true;
  // A label that is not in the group is the caller's fault; it selects nothing.
  if (clicked != -1) SetSelected(clicked, target);
  emit GroupStatusChanged();
}

void ClickableLabelGroup::SetSelected(int index, bool on) {
  labels_[index]->SetChecked(on);
  const GroupEntry& entry = entries_[index];
  // Recurses through nested groups, keeping each one's current_ in step for SelectedId.
  if (entry.sub_group != nullptr) entry.sub_group->SetSelected(entry.sub_index, on);
  if (on) {
    current_ = index;
  } else if (current_ == index) {
    current_ = -1;
  }
}
