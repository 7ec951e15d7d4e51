/*
 * Exercises a controller that runs checks and scans of modules one after another, with the work
 * held at will by gates in fake modules. A test closes a module's gate, makes requests while that
 * task is stuck, then opens the gate and waits for the controller to go idle. The order in which
 * tasks ran is read from the shared task log, and the order in which their ends arrived from the
 * fixture's own list. The two are kept apart because a task can have run before its end has been
 * delivered.
 */
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/SerialDevicesScanController.h"
#include "support/FakeModules.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::FakeModule;
using harvel_test::TaskLog;
using harvel_test::WaitUntil;
using Strings = std::vector<std::string>;

// Three modules in one array, so their pointer order is known: a < b < c.
class DevicesScanControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    modules_[0].Setup("a", &log_);
    modules_[1].Setup("b", &log_);
    modules_[2].Setup("c", &log_);
    controller_ = std::make_unique<SerialDevicesScanController>(&thread_, nullptr);
    QObject::connect(
        controller_.get(), &DevicesScanController::ScanFinished,
        [this](mordu_service::ModuleInterfaceView* m) { ends_.push_back("scan " + m->name()); });
    QObject::connect(controller_.get(), &DevicesScanController::CheckFinished,
                     [this](mordu_service::ModuleInterfaceView* m, bool available) {
                       // Only a failed check gets a suffix, so a module that answers gives "check
                       // a" and one that does not gives "check a unavailable".
                       ends_.push_back("check " + m->name() + (available ? "" : " unavailable"));
                     });
  }
  void TearDown() override {
    // Gates open before the wait, since a test may end with a task still held, and the controller
    // would then stay busy until the wait gives up.
    for (FakeModule& m : modules_) m.gate_.Open();
    ASSERT_TRUE(WaitUntil([this] { return !controller_->IsBusy(); }));
    // The thread has to be stopped before the fixture is destroyed, because Qt aborts the program
    // when a running QThread is destroyed.
    thread_.quit();
    thread_.wait();
    controller_.reset();
  }
  // The controller is idle and `ends` task ends have been delivered (an end reaches the
  // controller's own slot and its receivers as two separate queued events).
  bool Finished(size_t ends) {
    // The count is a lower bound, so a surplus end does not stall the wait but shows up when the
    // test compares the whole list.
    return WaitUntil([this, ends] { return !controller_->IsBusy() && ends_.size() >= ends; });
  }

  FakeModule* a() { return &modules_[0]; }
  FakeModule* b() { return &modules_[1]; }
  FakeModule* c() { return &modules_[2]; }

  FakeModule modules_[3];
  TaskLog log_;
  QThread thread_;
  std::unique_ptr<SerialDevicesScanController> controller_;
  // Declared after controller_ and therefore destroyed before it. TearDown resets the controller
  // first, while the list its lambdas append to still exists.
  Strings ends_;
};

TEST_F(DevicesScanControllerTest, QueuedTasksStartInModulePointerOrder) {
  // Holding b keeps c and a in the queue together. They are asked for as c, a but run as a, c,
  // while b stays first because it had already started.
  b()->gate_.Close();
  controller_->RequestCheck(b());
  controller_->RequestCheck(c());
  controller_->RequestCheck(a());
  ASSERT_TRUE(WaitUntil([this] { return b()->gate_.waiting(); }));
  EXPECT_TRUE(controller_->IsBusy());
  b()->gate_.Open();
  ASSERT_TRUE(Finished(3));
  EXPECT_EQ(log_.tasks(), (Strings{"check b", "check a", "check c"}));
  EXPECT_EQ(ends_, (Strings{"check b", "check a", "check c"}));
}

TEST_F(DevicesScanControllerTest, ScanAskedWhileTheModulesCheckIsQueuedIsKept) {
  c()->gate_.Close();
  controller_->RequestCheck(c());
  controller_->RequestCheck(a());
  controller_->RequestScan(a());
  // Same-kind repeats are dropped.
  controller_->RequestCheck(a());
  // Five requests have been made by now, but only three tasks run: the check of c, then one check
  // and one scan of a.
  controller_->RequestScan(a());
  c()->gate_.Open();
  ASSERT_TRUE(Finished(3));
  EXPECT_EQ(log_.tasks(), (Strings{"check c", "check a", "scan a"}));
  EXPECT_EQ(ends_, (Strings{"check c", "check a", "scan a"}));
}

TEST_F(DevicesScanControllerTest, ScanAskedWhileTheModulesCheckRunsIsKept) {
  a()->gate_.Close();
  controller_->RequestCheck(a());
  ASSERT_TRUE(WaitUntil([this] { return a()->gate_.waiting(); }));
  controller_->RequestScan(a());
  a()->gate_.Open();
  ASSERT_TRUE(Finished(2));
  EXPECT_EQ(log_.tasks(), (Strings{"check a", "scan a"}));
}

TEST_F(DevicesScanControllerTest, SameKindAskedWhileItRunsDoesNotRunTwice) {
  a()->gate_.Close();
  controller_->RequestScan(a());
  // Without this wait the second request could meet a task that is not yet running, which is a
  // different case from the one tested here.
  ASSERT_TRUE(WaitUntil([this] { return a()->gate_.waiting(); }));
  controller_->RequestScan(a());
  EXPECT_TRUE(controller_->IsBusy());
  a()->gate_.Open();
  ASSERT_TRUE(Finished(1));
  EXPECT_EQ(log_.tasks(), (Strings{"scan a"}));
  EXPECT_EQ(ends_, (Strings{"scan a"}));
}

TEST_F(DevicesScanControllerTest, QueriesTellWhichTaskRunsNow) {
  a()->gate_.Close();
  // Set before the request, so the task already finds the module unavailable when it runs.
  a()->available_ = false;
  controller_->RequestCheck(a());
  ASSERT_TRUE(WaitUntil([this] { return a()->gate_.waiting(); }));
  EXPECT_TRUE(controller_->IsChecking(a()));
  EXPECT_FALSE(controller_->IsScanning(a()));
  EXPECT_FALSE(controller_->IsChecking(b()));
  a()->gate_.Open();
  ASSERT_TRUE(Finished(1));
  EXPECT_FALSE(controller_->IsChecking(a()));
  EXPECT_EQ(ends_, (Strings{"check a unavailable"}));

  b()->gate_.Close();
  controller_->RequestScan(b());
  ASSERT_TRUE(WaitUntil([this] { return b()->gate_.waiting(); }));
  // The test ends with b still held at its gate, and TearDown lets it go.
  EXPECT_TRUE(controller_->IsScanning(b()));
  EXPECT_FALSE(controller_->IsChecking(b()));
  EXPECT_FALSE(controller_->IsScanning(a()));
}

TEST_F(DevicesScanControllerTest, NullModuleIsIgnored) {
  controller_->RequestScan(nullptr);
  controller_->RequestCheck(nullptr);
  EXPECT_FALSE(controller_->IsBusy());
  EXPECT_TRUE(log_.tasks().empty());
}

}  // namespace
