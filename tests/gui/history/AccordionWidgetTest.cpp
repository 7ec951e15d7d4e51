// The accordion's opening rule in each mode, its sections' headers, loading and hiding.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/KavriDpi.h"
#include "history/AccordionWidget.h"
#include "shell/ElidedLabel.h"

namespace {

// Which sections are open, as "013"; "-" for none.
std::string Open(const AccordionWidget& accordion) {
  std::string open;
  for (int i = 0; i < accordion.SectionCount(); ++i) {
    // Indexes are added in ascending order whatever the order of opening, so sections 2 and 0 give
    // "02". It reads clearly for up to ten sections.
    if (accordion.Section(i)->content_shown()) open += std::to_string(i);
  }
  return open.empty() ? "-" : open;
}

// Sends a real mouse click to the header, so the header's own event handling is tested along with
// the opening rule. QTest delivers it to the widget directly, so the accordion need not be shown.
void ClickHeader(AccordionWidget& accordion, int index) {
  ButtonFrame* header = accordion.Section(index)->header();
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(5, 5));
}

// A header click on section i is written i, ShowSection(i) as s<i>; each case lists the open
// sections and the current one after every step.
TEST(AccordionWidget, OpeningRuleOfEachMode) {
  struct Step {
    std::string action;
    std::string open;
    // The expected current section, -1 when there is none. It is not the same as the open one: a
    // section can be open without being current.
    int current;
  };
  struct Case {
    int mode;
    std::vector<Step> steps;
  };
  // With one open, a click on section 2 closes 0, and a second click on 2 closes it and leaves
  // none current. In the independent mode a click opens or closes just its own section, and none
  // ever becomes current.
  const Case cases[] = {
      {ACCORDION_ONE_OPEN, {{"0", "0", 0}, {"2", "2", 2}, {"2", "-", -1}, {"s1", "1", 1}}},
      // Clicking the open section keeps it open; it is only no longer the current one.
      {ACCORDION_KEEP_OPEN, {{"0", "0", 0}, {"2", "2", 2}, {"s2", "2", 2}, {"2", "2", -1}}},
      {ACCORDION_INDEPENDENT, {{"0", "0", -1}, {"2", "02", -1}, {"0", "2", -1}}},
      // Every section is fixed open: header clicks do nothing.
      {ACCORDION_ALL_OPEN, {{"0", "012", -1}, {"s1", "012", 1}}},
  };
  for (const Case& c : cases) {
    // Each mode gets a new accordion, but the steps within a mode build on each other, so their
    // order matters.
    AccordionWidget accordion(nullptr, c.mode);
    for (const char* title : {"A", "B", "C"}) accordion.AddSection(title, false);
    for (const Step& step : c.steps) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + ", step " + step.action);
      // Turns the digit character into an index: "s1" takes the second character and gives '1' -
      // '0' = 1, "2" gives 2. Only single digits can be written this way.
      if (step.action[0] == 's') {
        EXPECT_TRUE(accordion.ShowSection(step.action[1] - '0'));
      } else {
        ClickHeader(accordion, step.action[0] - '0');
      }
      EXPECT_EQ(Open(accordion), step.open);
      EXPECT_EQ(accordion.current(), step.current);
    }
  }
}

TEST(AccordionWidget, ShowingTheCurrentSectionReopensItAndReportsAgain) {
  AccordionWidget accordion(nullptr, ACCORDION_ONE_OPEN);
  accordion.AddSection("A", false);
  accordion.AddSection("B", false);
  QSignalSpy changed(&accordion, &AccordionWidget::ChangedCurrentTab);
  EXPECT_TRUE(accordion.ShowSection(1));
  // Asking for the section that is already current does not close it, unlike a second click on its
  // header, and the signal is sent again, so the count is 2.
  EXPECT_TRUE(accordion.ShowSection(1));
  EXPECT_EQ(Open(accordion), "1");
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.last().at(0).toInt(), 1);

  // With two sections the valid indexes are 0 and 1. One past the end and -1 are refused without a
  // signal and without changing what is open.
  EXPECT_FALSE(accordion.ShowSection(2));
  EXPECT_FALSE(accordion.ShowSection(-1));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(Open(accordion), "1");

  // The keyboard opens too.
  accordion.Section(0)->header()->setFocus();
  // The header acts on the release of the key. Opening section 0 this way also closes section 1,
  // as a click would.
  QTest::keyRelease(accordion.Section(0)->header(), Qt::Key_Space);
  EXPECT_EQ(Open(accordion), "0");
  // Other keys are ignored; had this one counted as a second click, the section would have closed
  // and the result would be "-".
  QTest::keyRelease(accordion.Section(0)->header(), Qt::Key_A);
  EXPECT_EQ(Open(accordion), "0");
}

TEST(AccordionWidget, WidgetsGoToTheNamedOrTheLastSectionAndNowhereWithoutOne) {
  AccordionWidget accordion(nullptr, ACCORDION_ONE_OPEN);
  // On the stack on purpose: a refused widget must be left without a parent, as a parent would
  // later try to delete it.
  QLabel orphan;
  EXPECT_EQ(accordion.AddWidget(&orphan, 0), -1);
  EXPECT_EQ(orphan.parent(), nullptr);
  accordion.AddSection("A", false);
  accordion.AddSection("B", false);
  // -1 is refused even when there are sections, while an index past the end, such as 7, goes to
  // the last section. The return value is the index of the section used, or -1.
  EXPECT_EQ(accordion.AddWidget(new QLabel("x"), -1), -1);
  EXPECT_EQ(accordion.AddWidget(new QLabel("a"), 0), 0);
  EXPECT_EQ(accordion.AddWidget(new QLabel("b"), 7), 1);
  // One widget in each section also shows that the refused label did not end up in either of them.
  EXPECT_EQ(accordion.Section(0)->BodyWidgetCount(), 1);
  EXPECT_EQ(accordion.Section(1)->BodyWidgetCount(), 1);
}

TEST(AccordionWidget, FixedOpenSectionIgnoresItsHeader) {
  // Stands alone, without an accordion, so the signal shows what the section itself asks for.
  SubAccordionWidget section(0, SECTION_FIXED_OPEN, nullptr);
  section.SetCheckableHeader(false);
  section.SetTitle("T");
  QSignalSpy request(&section, &SubAccordionWidget::RequestShowStatusChange);
  QTest::mouseClick(section.header(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyRelease(section.header(), Qt::Key_Return);
  EXPECT_EQ(request.count(), 0);
  EXPECT_TRUE(section.content_shown());

  SubAccordionWidget collapsible(3, SECTION_COLLAPSIBLE, nullptr);
  QSignalSpy asked(&collapsible, &SubAccordionWidget::RequestShowStatusChange);
  // The signal carries the index given to the constructor, here 3, and the state asked for, here
  // true for showing the content.
  QTest::keyRelease(collapsible.header(), Qt::Key_Enter);
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked[0].at(0).toInt(), 3);
  EXPECT_TRUE(asked[0].at(1).toBool());
}

TEST(AccordionWidget, LoadingHidingAndHeaderButtons) {
  AccordionWidget accordion(nullptr, ACCORDION_ONE_OPEN);
  accordion.AddSection("System", false);
  // Called between the first and the second section, so it has to reach the header that already
  // exists as well as those added later.
  accordion.SetHeaderButtonsHidden(true);
  accordion.AddSection("Storage", false);
  accordion.AddSection("Memory", false);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(accordion.Section(i)->header()->button()->isHidden()) << i;

  accordion.SetSectionLoading(0, true);  // the first section never loads
  EXPECT_TRUE(accordion.Section(0)->isEnabled());
  EXPECT_TRUE(accordion.Section(0)->loading_label()->isHidden());
  // Loading disables the section and shows its label. The checks use isHidden because the
  // accordion is never put on screen, where isVisible would be false for every widget.
  accordion.SetSectionLoading(1, true);
  EXPECT_FALSE(accordion.Section(1)->isEnabled());
  EXPECT_FALSE(accordion.Section(1)->loading_label()->isHidden());
  accordion.SetSectionLoading(1, false);
  EXPECT_TRUE(accordion.Section(1)->isEnabled());
  EXPECT_TRUE(accordion.Section(1)->loading_label()->isHidden());

  // The line before a hidden section goes with it, so no two lines meet.
  QFrame* column = accordion.findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(column, nullptr);
  QList<QFrame*> separators;
  for (QFrame* frame : column->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Sections, labels and other widgets may be frames too, so only the shape tells a separator
    // line.
    if (frame->frameShape() == QFrame::HLine) separators.append(frame);
  }
  // Three sections have two lines, found in the order they were added: separators[0] stands before
  // section 1 and separators[1] before section 2. Hiding section 2 must therefore hide
  // separators[1] alone.
  ASSERT_EQ(separators.size(), 2);
  accordion.SetSectionHidden(2, true);
  EXPECT_TRUE(accordion.Section(2)->isHidden());
  EXPECT_FALSE(separators[0]->isHidden());
  EXPECT_TRUE(separators[1]->isHidden());
  accordion.SetSectionHidden(2, false);
  EXPECT_FALSE(accordion.Section(2)->isHidden());
  EXPECT_FALSE(separators[1]->isHidden());
}

TEST(AccordionWidget, ClearEmptiesItForARebuild) {
  AccordionWidget accordion(nullptr, ACCORDION_ONE_OPEN);
  for (const char* title : {"A", "B", "C"}) accordion.AddSection(title, false);
  accordion.ShowSection(2);
  accordion.Clear();
  EXPECT_EQ(accordion.SectionCount(), 0);
  EXPECT_EQ(accordion.current(), -1);
  // The old sections must be gone as soon as Clear returns. If they were only marked for later
  // deletion and kept their parent, they would still be found here.
  EXPECT_TRUE(accordion.findChildren<SubAccordionWidget*>().isEmpty());
  // Numbering starts at 0 again, and the section's own index must agree with its place in the
  // accordion.
  EXPECT_EQ(accordion.AddSection("again", false), 0);
  EXPECT_EQ(accordion.Section(0)->index(), 0);
}

TEST(SubAccordionWidget, HeaderIsATitleOrAMasterCheckBox) {
  SubAccordionWidget section(0, SECTION_COLLAPSIBLE, nullptr);
  section.SetTitle("Disks");
  // A section has a check box in its header unless told otherwise, and the title is the text of
  // that box.
  ASSERT_NE(section.master_check(), nullptr);
  EXPECT_EQ(section.master_check()->text(), "Disks");
  EXPECT_EQ(section.header()->content(), section.master_check());
  // No child check boxes: the master is checked, and no longer tristate.
  section.master_check()->setTristate(true);
  // The box was made tristate by hand just before, so that the call has something to undo.
  section.ChangeMasterCheckBoxState();
  EXPECT_EQ(section.master_check()->checkState(), Qt::Checked);
  EXPECT_FALSE(section.master_check()->isTristate());

  // Switching to a plain title replaces the check box by a label and takes the text over, so the
  // title need not be set again. Pointers to the old check box must not be used after this.
  EXPECT_TRUE(section.SetCheckableHeader(false));
  EXPECT_EQ(section.master_check(), nullptr);
  ElidedLabel* title = qobject_cast<ElidedLabel*>(section.header_content());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Disks");
  EXPECT_EQ(section.header()->content(), title);
  // The loading image stays in front of the title, the push button behind it.
  QLayout* bar = section.header()->layout();
  // Exactly three items: a check box left behind in the layout, or a title added at the end
  // instead of in the old place, would fail here.
  ASSERT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->itemAt(0)->widget(), section.loading_label());
  EXPECT_EQ(bar->itemAt(1)->widget(), title);
  EXPECT_EQ(bar->itemAt(2)->widget(), section.header()->button());
}

// A section's header bar keeps room above and below its title at every bucket: the title's
// font follows the bucket, and so does the bar.
TEST(AccordionWidget, HeaderBarLeavesRoomAroundItsTitleAtEveryBucket) {
  for (double dpi : {96.0, 192.0}) {
    SCOPED_TRACE(dpi);
    // Set before the accordion is built, so that its fonts and sizes are worked out for this
    // resolution.
    KavriDpi::SetPhysicalDpiForTesting(dpi);
    AccordionWidget accordion(nullptr, ACCORDION_ONE_OPEN);
    accordion.AddSection(QStringLiteral("Processor"), false);
    auto* title = accordion.Section(0)->header()->findChild<ElidedLabel*>();
    ASSERT_NE(title, nullptr);
    const int line = QFontMetrics(title->font(), title).height();
    // Asks for a bar twice as high as a line of its title. With a line of 16 pixels the bar needs
    // 32, which leaves 8 above and 8 below a centred title.
    EXPECT_GE(accordion.Section(0)->header()->height(), 2 * line) << line;
  }
  // Takes the 192 of the last round away again, as the setting would otherwise carry over to later
  // tests in the same process.
  KavriDpi::SetPhysicalDpiForTesting(0);
}

}  // namespace
