#pragma once

#include <QObject>
#include <QVector>
#include <cstdint>

#include "core/KavriGuiExport.h"

class ClickableLabel;
class ClickableLabelGroup;

// How a group answers a click.
enum GroupBehavior {
  GROUP_EXCLUSIVE = 0,         // at most one selected; clicking the selected one clears it
  GROUP_EXCLUSIVE_STICKY = 1,  // at most one selected; clicking the selected one keeps it
  GROUP_PASSIVE = 2,           // clicks change nothing
};

// One label of a group: where it came from and the id it was given.
struct KAVRI_GUI_EXPORT GroupEntry {
  int32_t value;      // -1 for a label added directly, else the value given with its sub-group
  int32_t sub_index;  // position in the sub-group's labels; -1 for a label added directly
  int32_t id;         // 0, 1, 2, ... in insertion order since the last Reset
  ClickableLabelGroup* sub_group;  // null for a label added directly
};

// Makes a set of labels one choice. A group can take over every label of another group
// (which stops reacting to clicks for good) and keeps that group's selection in step, so
// that each sub-group still knows which of its own labels is selected. Neither labels nor
// sub-groups are owned.
class KAVRI_GUI_EXPORT ClickableLabelGroup : public QObject {
  Q_OBJECT

 public:
  explicit ClickableLabelGroup(int behavior);
  ~ClickableLabelGroup() override;

  // The label's id. Unless the group is passive, the group decides its checked state.
  int AddLabel(ClickableLabel* label);
  // The sub-group's number (0 for the first one taken over).
  int AddGroup(ClickableLabelGroup* sub, int value);
  // Forgets every label and sub-group; a group taken over stays inactive.
  void Reset();

  int LabelCount() const { return labels_.size(); }
  // 0 <= index < LabelCount().
  ClickableLabel* Label(int index) const { return labels_[index]; }
  // The selected entry's id, or with `descend` its sub-group's own id for it (one level
  // down, and only for a sub-group taken over with a value other than -1); -1 when none.
  int SelectedId(bool descend) const;
  int SelectedValue() const;
  // 0 <= index < LabelCount().
  void ProcessBehaviorAt(int index);

  int behavior() const { return behavior_; }
  bool active() const { return active_; }

 signals:
  // After every processed click, also when nothing changed.
  void GroupStatusChanged();

 private slots:
  void ProcessBehavior(ClickableLabel* label);

 private:
  void SetSelected(int index, bool on);

  int behavior_;
  QVector<ClickableLabel*> labels_;
  QVector<GroupEntry> entries_;
  int current_;
  int next_id_;
  int group_count_;
  bool active_;
};
