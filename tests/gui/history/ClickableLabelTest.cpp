// Clickable labels, their groups and sub-groups, the link label and text eliding.
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/KavriDpi.h"
#include "history/ClickableLabel.h"
#include "history/ClickableLabelGroup.h"

namespace {

// Records the look it is told to take, and the order of its signals.
class RecordingLabel : public ClickableLabel {
 public:
  RecordingLabel() : ClickableLabel(nullptr) {
    resize(100, 20);
    connect(this, &ClickableLabel::Clicked, [this] { events += "clicked "; });
    connect(this, &ClickableLabel::ClickedOnMe,
            [this](ClickableLabel* label) { events += label == this ? "me " : "other "; });
    connect(this, &ClickableLabel::Toggled, [this](bool on) { events += on ? "on " : "off "; });
  }
  void ChangeVisualState(int state) override { states.push_back(state); }

  std::string events;
  std::vector<int> states;
};

void Press(QWidget* w, QPoint at = QPoint(5, 5)) { QTest::mousePress(w, Qt::LeftButton, {}, at); }
void Release(QWidget* w, QPoint at = QPoint(5, 5)) {
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}
void Click(QWidget* w) {
  Press(w);
  Release(w);
}

TEST(ClickableLabel, ClicksByMouseAndKeysAndTheLookTheyLeave) {
  RecordingLabel label;
  EXPECT_EQ(label.focusPolicy(), Qt::StrongFocus);

  // Released outside: no click, a flash of the pressed look.
  Press(&label);
  Release(&label, QPoint(150, 5));
  EXPECT_EQ(label.events, "");
  EXPECT_EQ(label.states, (std::vector<int>{1, 2}));

  label.SetCheckable(true);
  Click(&label);
  EXPECT_EQ(label.events, "clicked me on ");
  EXPECT_TRUE(label.IsChecked());
  label.states.clear();
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyRelease(&label, key);
  }
  EXPECT_EQ(label.events, "clicked me on clicked me off clicked me on clicked me off ");
  EXPECT_EQ(label.states, (std::vector<int>{2, 1, 2}));
  const std::string before = label.events;
  QTest::keyRelease(&label, Qt::Key_A);
  EXPECT_EQ(label.events, before);
  EXPECT_EQ(label.states, (std::vector<int>{2, 1, 2, 2}));  // refreshed all the same

  // Turning checkable off clears the selection; SetChecked emits nothing.
  label.SetCheckable(false);
  EXPECT_FALSE(label.IsChecked());
  EXPECT_EQ(label.states.back(), 2);
  label.events.clear();
  label.SetChecked(true);
  EXPECT_EQ(label.states.back(), 1);
  EXPECT_EQ(label.events, "");
  Click(&label);  // not checkable: no toggle, and the selection stays
  EXPECT_EQ(label.events, "clicked me ");
  EXPECT_TRUE(label.IsChecked());
}

// Three labels in a group; each case clicks labels by index and lists which are checked
// afterwards ("-" for none), the selected id and how many status signals came.
TEST(ClickableLabelGroup, ClickSequencesOfEachBehavior) {
  struct Case {
    int behavior;
    std::vector<int> clicks;
    std::string checked;
    int selected_id;
    int status_signals;
  };
  const Case cases[] = {
      {GROUP_EXCLUSIVE, {0, 2}, "2", 2, 2},
      {GROUP_EXCLUSIVE, {1, 1}, "-", -1, 2},  // clicking the selected one clears it
      {GROUP_EXCLUSIVE_STICKY, {1, 1}, "1", 1, 2},
      {GROUP_EXCLUSIVE_STICKY, {0, 1, 2, 0}, "0", 0, 4},
      // Passive: no signal, no selection; a checkable label toggles itself.
      {GROUP_PASSIVE, {0, 1}, "1", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "behavior " << c.behavior << ", " << c.clicks.size() << " clicks");
    RecordingLabel labels[3];
    ClickableLabelGroup group(c.behavior);
    for (RecordingLabel& label : labels) group.AddLabel(&label);
    if (c.behavior == GROUP_PASSIVE) labels[1].SetCheckable(true);  // a passive group keeps it
    QSignalSpy status(&group, &ClickableLabelGroup::GroupStatusChanged);
    for (int index : c.clicks) Click(&labels[index]);
    std::string checked;
    for (int i = 0; i < 3; ++i) {
      if (labels[i].IsChecked()) checked += std::to_string(i);
    }
    EXPECT_EQ(checked.empty() ? "-" : checked, c.checked);
    EXPECT_EQ(group.SelectedId(false), c.selected_id);
    EXPECT_EQ(group.SelectedValue(), -1);  // labels added directly carry no value
    EXPECT_EQ(status.count(), c.status_signals);
  }
}

TEST(ClickableLabelGroup, StickyClickOnTheSelectedLabelKeepsItAndStillReports) {
  RecordingLabel a, b;
  ClickableLabelGroup group(GROUP_EXCLUSIVE_STICKY);
  EXPECT_EQ(group.AddLabel(&a), 0);
  EXPECT_EQ(group.AddLabel(&b), 1);
  group.ProcessBehaviorAt(1);
  QSignalSpy status(&group, &ClickableLabelGroup::GroupStatusChanged);
  Click(&b);
  EXPECT_EQ(group.SelectedId(false), 1);
  EXPECT_TRUE(b.IsChecked());
  EXPECT_FALSE(a.IsChecked());
  EXPECT_EQ(status.count(), 1);
}

TEST(ClickableLabelGroup, TakenOverSubGroupsFollowTheSelectionAndKeepTheirOwnIds) {
  RecordingLabel general, disk0, disk1, dimm0;
  ClickableLabelGroup general_group(GROUP_EXCLUSIVE_STICKY);
  ClickableLabelGroup storage(GROUP_EXCLUSIVE_STICKY);
  ClickableLabelGroup memory(GROUP_EXCLUSIVE_STICKY);
  general_group.AddLabel(&general);
  storage.AddLabel(&disk0);
  storage.AddLabel(&disk1);
  memory.AddLabel(&dimm0);
  ClickableLabelGroup all(GROUP_EXCLUSIVE_STICKY);
  EXPECT_EQ(all.AddGroup(&general_group, -1), 0);
  EXPECT_EQ(all.AddGroup(&storage, 1), 1);
  EXPECT_EQ(all.AddGroup(&memory, 2), 2);
  EXPECT_EQ(all.LabelCount(), 4);
  EXPECT_FALSE(storage.active());

  QSignalSpy storage_status(&storage, &ClickableLabelGroup::GroupStatusChanged);
  Click(&disk1);  // reaches the taking group only
  EXPECT_EQ(storage_status.count(), 0);
  EXPECT_EQ(all.SelectedValue(), 1);
  EXPECT_EQ(all.SelectedId(false), 2);
  EXPECT_EQ(all.SelectedId(true), 1);  // disk1 is the storage group's id 1
  EXPECT_EQ(storage.SelectedId(false), 1);

  Click(&dimm0);
  EXPECT_FALSE(disk1.IsChecked());
  EXPECT_EQ(storage.SelectedId(false), -1);
  EXPECT_EQ(memory.SelectedId(false), 0);
  EXPECT_EQ(all.SelectedId(true), 0);
  EXPECT_EQ(all.SelectedId(false), 3);

  // Taken over with -1: both answers are the taking group's id.
  all.ProcessBehaviorAt(0);
  EXPECT_TRUE(general.IsChecked());
  EXPECT_EQ(all.SelectedValue(), -1);
  EXPECT_EQ(all.SelectedId(true), 0);
  EXPECT_EQ(all.SelectedId(false), 0);
  EXPECT_EQ(memory.SelectedId(false), -1);

  all.Reset();
  EXPECT_EQ(all.LabelCount(), 0);
  EXPECT_EQ(all.SelectedId(false), -1);
  EXPECT_FALSE(storage.active());  // stays taken over
}

TEST(LinkLabel, TextSizeFollowsTheDpiBucketAndSelectionChangesTheColours) {
  for (auto [dpi, pixels] : std::vector<std::pair<double, int>>{{96, 12}, {120, 15}, {144, 18}}) {
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    LinkLabel label(nullptr);
    EXPECT_TRUE(
        label.styleSheet().startsWith(QStringLiteral(".LinkLabel{font-size: %1px;}\n").arg(pixels)))
        << dpi;
  }
  KavriDpi::SetPhysicalDpiForTesting(0);
  LinkLabel label(nullptr);
  EXPECT_EQ(label.text(), "Untitled");
  EXPECT_TRUE(label.styleSheet().contains("color: rgb(0, 0, 0)"));
  label.SetChecked(true);
  EXPECT_TRUE(label.styleSheet().contains("color: rgb(88, 157, 14)"));
  label.SetChecked(false);
  EXPECT_FALSE(label.styleSheet().contains("88, 157, 14"));
}

// A text of exactly `width` pixels in the label's font, or empty when none was found.
QString TextOfWidth(const QFont& font, int width) {
  const QFontMetrics metrics(font);
  for (QChar c : QStringLiteral("xnmoaeiw")) {
    for (QChar d : QStringLiteral(" xnmoaeiw.")) {
      QString text;
      while (metrics.boundingRect(text).width() < width) text += c;
      for (int k = 0; k < 12; ++k) {
        if (metrics.boundingRect(text).width() == width) return text;
        text.chop(1);
        text += d;
      }
    }
  }
  return QString();
}

TEST(SetElidedText, TheThresholdIs200PixelsAndALongerTextEndsInDots) {
  QLabel label;
  label.setToolTip("before");
  const QString fits = TextOfWidth(label.font(), 200);
  const QString over = TextOfWidth(label.font(), 201);
  if (fits.isEmpty() || over.isEmpty()) GTEST_SKIP() << "no text of 200 and 201 px in this font";
  SetElidedText(&label, fits);
  EXPECT_EQ(label.text(), fits);
  EXPECT_EQ(label.toolTip(), "before");

  SetElidedText(&label, over);
  EXPECT_EQ(label.toolTip(), over);
  ASSERT_TRUE(label.text().endsWith("..."));
  const QString kept = label.text().chopped(3);
  EXPECT_TRUE(over.startsWith(kept));
  const QFontMetrics metrics(label.font());
  const int budget = 188 - 3 * metrics.boundingRect(QLatin1Char('.')).width();
  EXPECT_LE(metrics.boundingRect(kept).width(), budget);
  EXPECT_GT(metrics.boundingRect(over.left(kept.size() + 1)).width(), budget);
}

TEST(SetElidedText, AFontTooLargeForTheBudgetLeavesOnlyTheDots) {
  QLabel label;
  QFont huge = label.font();
  // Large enough that three dots take more than the whole budget: even the empty text is
  // then too wide, and only its end stops the shortening.
  for (int pixels = 100; pixels <= 3000; pixels += 100) {
    huge.setPixelSize(pixels);
    if (3 * QFontMetrics(huge).boundingRect(QLatin1Char('.')).width() > 188) break;
  }
  ASSERT_GT(3 * QFontMetrics(huge).boundingRect(QLatin1Char('.')).width(), 188);
  label.setFont(huge);
  SetElidedText(&label, QStringLiteral("Storage"));
  EXPECT_EQ(label.text(), "...");
  EXPECT_EQ(label.toolTip(), "Storage");
}

}  // namespace
