// One module's devices read for the system information: one scan taken, labels per device,
// the selected device's name and report.
#include <QResource>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "HistoryTestSupport.h"
#include "core/KavriMetaTypes.h"
#include "core/KavriTranslator.h"
#include "history/ClickableLabel.h"
#include "history/ClickableLabelGroup.h"
#include "history/ModuleInformation.h"

namespace {

using history_test::ManualScanController;
using history_test::ScannedModule;
using mordu_service::ModuleInterfaceView;

// Drives one ModuleInformation through a fake module and a scan controller whose scans the tests
// end themselves with Finish, so results can be checked right after that call without waiting.
// SetUp gives module_ two devices; Start on reader_ asks for a scan or joins a running one, and
// Finish(&module_) leads to the labels and the AllDevicesRead signals. Selecting a label then
// decides what the name and HTML calls return. The last test stands outside the fixture because it
// loads real translation resources.
class ModuleInformationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKavriMetaTypes();
    disk_ = module_.AddDevice("<Disk & Co>");
    module_.AddDevice("USB_DRIVE");
    // Both the name and this value hold markup characters, so escaped and raw output can be told
    // apart in the HTML.
    disk_->information_.details = {{"MODEL", "X<1>"}};
  }
  void TearDown() override {
    // The labels belong to whoever lays them out; here, to the test.
    for (int i = 0; i < reader_.DevicesRead()->LabelCount(); ++i) {
      delete reader_.DevicesRead()->Label(i);
    }
  }

  ScannedModule module_{"STORAGE"};
  ScannedModule other_{"MEMORY"};
  harvel_test::FakeDevice* disk_ = nullptr;
  ManualScanController controller_;
  // Takes pointers to module_ and controller_, so it is declared after them: members are built in
  // this order and destroyed in reverse. The 4 is the index that AllDevicesRead(int) must carry.
  ModuleInformation reader_{&module_, &controller_, 4};
};

TEST_F(ModuleInformationTest, TakesTheFirstScanOfItsModuleOnlyAndReportsItsIndex) {
  QSignalSpy by_index(&reader_, qOverload<int>(&ModuleInformation::AllDevicesRead));
  QSignalSpy by_module(&reader_,
                       qOverload<ModuleInterfaceView*>(&ModuleInformation::AllDevicesRead));
  reader_.Start();
  EXPECT_EQ(controller_.requests_, QList<ModuleInterfaceView*>{&module_});

  // The controller's reports cover all modules, so the reader has to pick out its own: this one
  // must leave the count at 0.
  controller_.Finish(&other_);
  EXPECT_EQ(by_index.count(), 0);
  controller_.Finish(&module_);
  ASSERT_EQ(by_index.count(), 1);
  EXPECT_EQ(by_index[0].at(0).toInt(), 4);
  ASSERT_EQ(by_module.count(), 1);
  EXPECT_EQ(by_module[0].at(0).value<ModuleInterfaceView*>(), &module_);

  ClickableLabelGroup* group = reader_.DevicesRead();
  ASSERT_EQ(group->LabelCount(), 2);
  EXPECT_EQ(reader_.HowManyComponents(), 2u);
  // Device names are shown as text, and untranslated names as they are.
  EXPECT_EQ(group->Label(0)->text(), "<Disk & Co>");
  // QLabel guesses the format by default and may take tag-like text for rich text. text() returns
  // the same string either way, so the format is checked on its own.
  EXPECT_EQ(group->Label(0)->textFormat(), Qt::PlainText);
  EXPECT_EQ(group->Label(1)->text(), "USB_DRIVE");
  EXPECT_EQ(reader_.Component(0), disk_);

  // A second scan of the module is not taken: no duplicate labels.
  controller_.Finish(&module_);
  EXPECT_EQ(by_index.count(), 1);
  EXPECT_EQ(group->LabelCount(), 2);
}

TEST_F(ModuleInformationTest, WaitsForAScanThatRunsAlreadyInsteadOfAskingAgain) {
  // Marked as running before Start, so no request may go out, yet the finish must still be heard.
  controller_.scanning_.append(&module_);
  QSignalSpy done(&reader_, qOverload<int>(&ModuleInformation::AllDevicesRead));
  reader_.Start();
  EXPECT_TRUE(controller_.requests_.isEmpty());
  controller_.Finish(&module_);
  EXPECT_EQ(done.count(), 1);
}

TEST_F(ModuleInformationTest, FailedScanGivesNoLabelsAndStillReports) {
  // The two devices from SetUp are still in the module, so zero labels show that the scan's
  // outcome counts and not the device list.
  module_.scanned_ = false;
  QSignalSpy done(&reader_, qOverload<int>(&ModuleInformation::AllDevicesRead));
  reader_.Start();
  controller_.Finish(&module_);
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(reader_.DevicesRead()->LabelCount(), 0);
  EXPECT_EQ(reader_.HowManyComponents(), 0u);
}

TEST_F(ModuleInformationTest, SelectedDeviceNameAndReport) {
  EXPECT_EQ(reader_.DisplayName(), "STORAGE");
  reader_.Start();
  controller_.Finish(&module_);
  // A finished scan selects nothing: the name is empty and the report is a fixed text.
  EXPECT_EQ(reader_.SelectedDeviceName(), "");
  EXPECT_EQ(reader_.ComponentHtml(true), "ERROR: Invalid Me");

  reader_.DevicesRead()->ProcessBehaviorAt(0);
  EXPECT_EQ(reader_.SelectedDeviceName(), "<Disk & Co>");
  const QString with_header = reader_.ComponentHtml(true);
  const QString without = reader_.ComponentHtml(false);
  EXPECT_TRUE(with_header.contains("<b>&lt;Disk &amp; Co&gt;</b>"));
  // The flag drops only the header with the device name; the detail rows stay, and their values
  // are escaped too.
  EXPECT_FALSE(without.contains("Disk"));
  EXPECT_TRUE(without.contains("X&lt;1&gt;"));
  EXPECT_FALSE(without.contains("X<1>"));
}

TEST_F(ModuleInformationTest, ComponentOutsideTheListThrowsTheKnownText) {
  reader_.Start();
  controller_.Finish(&module_);
  // Two devices make 0 and 1 valid, so -1 and 2 lie just outside each end.
  for (int index : {-1, 2}) {
    try {
      reader_.Component(index);
      ADD_FAILURE() << index;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
  }
}

// The demo storage module's translations call its "MEMORY" resource a memory range; the
// memory module still shows under its own name, whichever context is searched first.
TEST(ModuleInformation, DisplayNameComesFromTheModulesOwnTranslationsFirst) {
  for (const char* module : {"memory", "storage"}) {
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/%1.rcc").arg(module)));
  }
  ASSERT_TRUE(KavriTranslator::LoadTranslator("MEMORY"));
  ASSERT_TRUE(KavriTranslator::LoadTranslator("STORAGE"));
  KavriTranslator::InstallTranslator("MEMORY");
  KavriTranslator::InstallTranslator("STORAGE");  // searched first
  // Proves the setup: a plain lookup finds the storage module's text, so "Memory" below can only
  // come from a lookup in the memory module's own translations.
  ASSERT_EQ(KavriTranslate("MEMORY"), "Memory range");
  ScannedModule memory("MEMORY");
  ScannedModule unknown("NO_TEXT");
  ManualScanController controller;
  EXPECT_EQ(ModuleInformation(&memory, &controller, 0).DisplayName(), "Memory");
  EXPECT_EQ(ModuleInformation(&unknown, &controller, 1).DisplayName(), "NO_TEXT");
  // Installed translators are shared by the whole process, and other tests expect untranslated
  // names such as "STORAGE".
  KavriTranslator::ClearTranslators();
}

}  // namespace
