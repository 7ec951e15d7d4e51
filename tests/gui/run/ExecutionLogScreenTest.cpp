// The log screen of a run over a service log that another program writes anew while the
// screen reads it: the note on the message page, the run whole when a reading could be made
// whole, and a later visit that reads again what the last one could not. The read runs aside
// while the window keeps answering, and every way out of that wait.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

#include "core/KavriContext.h"
#include "logs/pages/LogReadAside.h"
#include "logs/reading/LogFileParser.h"
#include "run/ExecutionLogScreen.h"
#include "shell/KavriController.h"
#include "support/Files.h"
#include "support/HeldRead.h"
#include "support/TestSettings.h"

namespace {

using harvel_test::HeldRead;

std::string Block(const std::string& udi, int64_t number) {
  return "+++ 20240501T120000+0000 ALPHA " + std::to_string(number) + "\nUDI: " + udi +
         "\nSTART TESTS\n20240501T120000+0000 START FIRST\n"
         "20240501T120000+0000 STOP FIRST SUCCESS 1 S\nSTOP TESTS 0\n--- ALPHA\n";
}

class ExecutionLogScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    context_ = controller_->execution_context();
    context_->run_times_ = 2;
    context_->iteration_start_times_ = {100, 200};
    context_->current_iteration_ = 0;
    log_ = Block("old-run", 50) + Block("dimm-100", 100) + Block("dimm-200", 200);
    other_ = Block("other-log", 7) + Block("other-log", 8) + Block("other-log", 9);
    screen_ = std::make_unique<ExecutionLogScreen>(controller_.get());
    controller_->AddFlowScreen(screen_.get(), false);
  }
  void TearDown() override {
    LogFileParser::SetReadHookForTesting(nullptr);
    controller_->RemoveFlowScreen(screen_.get());
    screen_.reset();
    controller_.reset();
  }

  void WriteLog(const std::string& text) { ASSERT_TRUE(harvel_test::WriteFile(path_, text)); }
  // The page shown: "message: TEXT", or the HTML page's text.
  std::string Shown() const {
    const ExecutionLogScreenForm* form = screen_->form();
    if (form->iterations_stack_->currentIndex() == 0) {
      return "message: " + form->log_status_label_->text().toStdString();
    }
    return std::to_string(screen_->entries().size()) + " entries";
  }
  // Back to the execution screen and View Log again.
  void VisitAgain() {
    screen_->OnExit();
    screen_->OnEnter();
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  const std::string path_ = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  std::unique_ptr<ExecutionLogScreen> screen_;
  std::string log_, other_;
};

// Written anew under every reading: the note, no pages and no export; quiet again, the next
// visit reads the log and shows the run. A read that could not find the log is read again
// on the next visit too.
TEST_F(ExecutionLogScreenTest, ALogThatKeepsChangingShowsTheNoteAndTheNextVisitReadsAgain) {
  WriteLog(log_);
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    harvel_test::WriteFile(path_, reads.fetch_add(1) % 2 == 0 ? other_ : log_);
  });
  controller_->GoToScreen(screen_.get());
  LogFileParser::SetReadHookForTesting(nullptr);
  EXPECT_EQ(Shown(), "message: LOG_FILE_CHANGED_VIEW_AGAIN");
  EXPECT_EQ(screen_->form()->iterations_stack_->count(), 1);
  EXPECT_TRUE(screen_->export_button()->isHidden());
  EXPECT_TRUE(screen_->form()->next_iteration_button_->isHidden());

  WriteLog(log_);
  VisitAgain();
  EXPECT_EQ(Shown(), "2 entries");
  EXPECT_NE(screen_->entries()[0].html_.indexOf(QStringLiteral("dimm-100")), -1);
  EXPECT_NE(screen_->entries()[1].html_.indexOf(QStringLiteral("dimm-200")), -1);
  EXPECT_EQ(screen_->form()->iterations_stack_->count(), 3);
  EXPECT_FALSE(screen_->export_button()->isHidden());
  EXPECT_EQ(screen_->form()->iterations_label_->text(), QStringLiteral("1 OF 2"));

  // What was read whole is kept: the log is not read on later visits.
  ASSERT_EQ(std::remove(path_.c_str()), 0);
  VisitAgain();
  EXPECT_EQ(Shown(), "2 entries");
  screen_->Unload();
  VisitAgain();
  EXPECT_EQ(Shown(), "message: LOG_FILE_NOT_FOUND");
  WriteLog(log_);
  VisitAgain();
  EXPECT_EQ(Shown(), "2 entries");
}

// Written anew once while it is read: read again, the page shows the run as the new log
// holds it, whole.
TEST_F(ExecutionLogScreenTest, ALogWrittenAnewOnceDuringTheReadShowsTheRunWhole) {
  WriteLog(other_);
  std::atomic<int> reads{0};
  LogFileParser::SetReadHookForTesting([&](uint64_t) {
    if (reads.fetch_add(1) == 0) harvel_test::WriteFile(path_, log_);
  });
  controller_->GoToScreen(screen_.get());
  LogFileParser::SetReadHookForTesting(nullptr);
  ASSERT_EQ(Shown(), "2 entries");
  EXPECT_NE(screen_->entries()[0].html_.indexOf(QStringLiteral("dimm-100")), -1);
  EXPECT_NE(screen_->entries()[1].html_.indexOf(QStringLiteral("dimm-200")), -1);
  EXPECT_EQ(screen_->entries()[0].html_.indexOf(QStringLiteral("other-log")), -1);
}

// Another program restores the log, a copy over it from its start, while the page reads it.
// Still being copied, the log grows under every reading: the note, not the run cut where the
// copy stood. Read while the copy stood still, the run shows incomplete; the copy done, the
// next visit shows it whole.
TEST_F(ExecutionLogScreenTest, ALogRestoredUnderTheReadNeverLeavesTheRunCut) {
  const std::string cut = log_.substr(0, log_.size() - 30);
  WriteLog(log_.substr(0, log_.size() - 60));
  LogFileParser::SetReadHookForTesting([&](uint64_t) { harvel_test::WriteFile(path_, cut); });
  controller_->GoToScreen(screen_.get());
  LogFileParser::SetReadHookForTesting(nullptr);
  EXPECT_EQ(Shown(), "message: LOG_FILE_CHANGED_VIEW_AGAIN");
  EXPECT_TRUE(screen_->export_button()->isHidden());

  WriteLog(cut);
  VisitAgain();
  ASSERT_EQ(Shown(), "2 entries");
  EXPECT_TRUE(screen_->entries()[1].broken_);
  WriteLog(log_);
  VisitAgain();
  ASSERT_EQ(Shown(), "2 entries");
  EXPECT_FALSE(screen_->entries()[1].broken_);
  EXPECT_NE(screen_->entries()[1].html_.indexOf(QStringLiteral("dimm-200")), -1);
  EXPECT_EQ(screen_->form()->iterations_stack_->count(), 3);
}

// The window keeps answering while the page reads: its timers run, the page shows the run
// once the read has ended, and the read waits for nothing of the window's.
TEST_F(ExecutionLogScreenTest, TheWindowKeepsAnsweringWhileThePageReads) {
  WriteLog(log_);
  // Without the read aside, the held read keeps the window's thread for the whole hold.
  HeldRead read(std::chrono::seconds(3));
  harvel_test::ReleasingTicker ticker(&read);
  controller_->GoToScreen(screen_.get());
  EXPECT_GE(ticker.ticks(), 3);
  EXPECT_TRUE(read.held());
  EXPECT_EQ(Shown(), "2 entries");
  EXPECT_EQ(screen_->form()->iterations_stack_->count(), 3);
  EXPECT_FALSE(screen_->export_button()->isHidden());
}

// What may happen while the page waits for its read, each while the read is held: a stop
// (the close) ends the read and says Stopped once; an unload lets the read write nothing into
// what it cleared; a second visit shows nothing twice. The next visit reads again what was not
// shown, and shows the run whole, once.
TEST_F(ExecutionLogScreenTest, EveryWayOutOfTheReadsWaitLeavesThePageWhole) {
  WriteLog(log_);
  struct Case {
    const char* name;
    std::function<void(ExecutionLogScreen*)> meanwhile;
    // An unload waits for the read, so the read is let go first.
    bool release_first;
    int pages;
    int stopped;
  };
  const Case cases[] = {
      {"stop", [](ExecutionLogScreen* screen) { screen->Stop(); }, false, 1, 1},
      {"unload", [](ExecutionLogScreen* screen) { screen->Unload(); }, true, 1, 0},
      {"second visit", [](ExecutionLogScreen* screen) { screen->OnEnter(); }, false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_->RemoveFlowScreen(screen_.get());
    screen_ = std::make_unique<ExecutionLogScreen>(controller_.get());
    controller_->AddFlowScreen(screen_.get(), false);
    int stopped = 0;
    QObject::connect(screen_.get(), &KavriScreen::Stopped, [&stopped] { ++stopped; });
    bool ran = false;
    {
      HeldRead read;
      QTimer::singleShot(0, [&] {
        if (c.release_first) read.Release();
        c.meanwhile(screen_.get());
        read.Release();
        ran = true;
      });
      screen_->OnEnter();
    }
    // Within the wait: the read was held until then.
    ASSERT_TRUE(ran);
    EXPECT_EQ(screen_->form()->iterations_stack_->count(), c.pages);
    EXPECT_EQ(screen_->export_button()->isHidden(), c.pages == 1);
    EXPECT_EQ(stopped, c.stopped);
    if (c.stopped > 0) continue;
    VisitAgain();
    EXPECT_EQ(Shown(), "2 entries");
    EXPECT_EQ(screen_->form()->iterations_stack_->count(), 3);
  }
}

// The program quits while the page reads (QCoreApplication::exit ends every event loop): the
// read is aborted and joined before the page's visit returns, nothing is shown, and the
// program's own loop ends too.
TEST_F(ExecutionLogScreenTest, TheProgramQuittingDuringTheReadEndsTheWaitAndTheRead) {
  WriteLog(log_);
  std::atomic<bool> read_left{false};
  LogReadAside::set_read_gate_for_testing([&read_left](const std::atomic<bool>& left) {
    while (!left) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    read_left = true;
  });
  bool returned = false;
  QTimer::singleShot(0, [&] {
    controller_->GoToScreen(screen_.get());
    returned = true;
  });
  QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
  EXPECT_EQ(QCoreApplication::exec(), 3);
  LogReadAside::set_read_gate_for_testing(nullptr);
  EXPECT_TRUE(returned);
  EXPECT_TRUE(read_left);
  EXPECT_EQ(screen_->form()->iterations_stack_->count(), 1);
  EXPECT_TRUE(screen_->export_button()->isHidden());
  VisitAgain();
  EXPECT_EQ(Shown(), "2 entries");
}

// The screen goes while it waits for its read (its owner deletes it): the read stops and is
// joined before the screen's fields go, and the visit returns without touching them.
TEST_F(ExecutionLogScreenTest, TheScreenDeletedDuringTheReadStopsTheReadFirst) {
  WriteLog(log_);
  ExecutionLogScreen* screen = screen_.get();
  HeldRead read;
  QTimer::singleShot(0, [&] {
    read.Release();
    controller_->RemoveFlowScreen(screen);
    screen_.reset();
  });
  screen->OnEnter();
  EXPECT_EQ(screen_, nullptr);
  screen_ = std::make_unique<ExecutionLogScreen>(controller_.get());
  controller_->AddFlowScreen(screen_.get(), false);
}

}  // namespace
