/*
 * Drives a suite listener and a test listener from a second thread, as a service would, and checks
 * what arrives on the thread of the application object. Receiver connects to both through blocking
 * queued connections, so a callback that emits does not return before the slot has stored its
 * event in one shared list. The main thread therefore has to process events while the second
 * thread runs, and may join it only after the last callback. A second, smaller test calls the test
 * listener with nothing connected.
 */
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "core/KavriSuiteListener.h"
#include "core/KavriTestListener.h"
#include "support/WaitUntil.h"

namespace {

using harvel_test::WaitUntil;
using mordu_service::InputRequest;
using mordu_service::TestStatus;
using Strings = std::vector<std::string>;

// Receives the listeners' signals on the GUI thread, as the execution screen does.
class Receiver {
 public:
  // Must be built on the GUI thread, since context_ belongs to the thread that creates it and the
  // slots run there. The signals must then come from another thread: a blocking queued emission
  // from the receiver's own thread would deadlock.
  Receiver(KavriSuiteListener* suite, KavriTestListener* test) {
    const auto blocking = Qt::BlockingQueuedConnection;
    Connect(suite, &KavriSuiteListener::SuiteStarted, "suite started");
    Connect(suite, &KavriSuiteListener::SuiteFinished, "suite finished");
    Connect(suite, &KavriSuiteListener::SystemComponentStarted, "device started");
    Connect(suite, &KavriSuiteListener::DiagStarted, "diag started");
    Connect(suite, &KavriSuiteListener::DiagFinished, "diag finished");
    Connect(suite, &KavriSuiteListener::TestStarted, "test started");
    QObject::connect(
        suite, &KavriSuiteListener::TestFinished, &context_,
        [this](TestStatus* status) { Record("test finished " + std::to_string(*status)); },
        blocking);
    QObject::connect(
        suite, &KavriSuiteListener::SystemComponentFinished, &context_,
        [this](std::string* code) { Record("device finished " + *code); }, blocking);
    QObject::connect(
        test, &KavriTestListener::ProgressUpdated, &context_,
        [this](int progress, QString message) {
          Record("progress " + std::to_string(progress) + " " + message.toStdString());
        },
        blocking);
    // The slot writes into the sender's own request object. Because the emission blocks, the
    // answer is in place when OnInteraction returns, and the request on the service thread's stack
    // outlives the slot.
    QObject::connect(
        test, &KavriTestListener::TestInteracted, &context_,
        [this](InputRequest* request) {
          Record("question " + request->title());
          request->answer_ = mordu_service::ANSWER_YES;
        },
        blocking);
  }

  template <typename Signal>
  void Connect(KavriSuiteListener* suite, Signal signal, const char* name) {
    // The lambda takes no parameters, so Qt drops whatever the signal carries and one template
    // serves signals of different signatures. Only the pointer to the name is kept, so pass a
    // string literal.
    QObject::connect(
        suite, signal, &context_, [this, name] { Record(name); }, Qt::BlockingQueuedConnection);
  }

  void Record(const std::string& event) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) wrong_thread_ = true;
    events_.push_back(event);
    // Counted after the push, so a thread that reads n knows that n events are already stored. The
    // list itself has no lock: read it only after the service thread has been joined.
    ++count_;
  }

  QObject context_;  // lives on the GUI thread: the receivers run there
  Strings events_;
  std::atomic<int> count_{0};
  std::atomic<bool> wrong_thread_{false};
};

TEST(KavriListenersTest, EventsReachTheGuiThreadInOrderWhileTheServiceWaits) {
  KavriSuiteListener suite;
  KavriTestListener test;
  Receiver receiver(&suite, &test);

  std::atomic<bool> done{false};
  std::vector<int> seen_after_call;  // events handled when each callback returned
  int answer_read = -1;
  bool interactive = false;
  std::thread service([&] {
    auto after = [&] { seen_after_call.push_back(receiver.count_.load()); };
    EXPECT_TRUE(suite.OnSuiteStarted(nullptr, nullptr, 42));
    after();
    EXPECT_TRUE(suite.OnSystemComponentStarted());
    after();
    // Nothing is recorded for this call, so the count stays at 2, as it does later for
    // OnSuiteMessage and OnDiagSuiteFinished, which leave it at 9.
    EXPECT_TRUE(suite.OnDiagSuiteStarted(nullptr));
    after();
    EXPECT_TRUE(suite.OnDiagStarted(nullptr, nullptr, 0));
    after();
    EXPECT_TRUE(suite.OnTestStarted(nullptr, nullptr, nullptr));
    after();
    test.OnProgress(nullptr, nullptr, nullptr, 50, "HALF_WAY");
    after();
    interactive = test.IsInteractive();
    InputRequest request("QUESTION_TITLE", "IS_IT_OK", mordu_service::REQUEST_QUESTION,
                         mordu_service::BUTTONS_YES_NO);
    test.OnInteraction(&request);
    after();
    answer_read = request.answer_;  // read after the callback returned, as the service does
    suite.OnTestFinished(nullptr, nullptr, nullptr, mordu_service::TEST_WARNING);
    after();
    // A number cast into the enum must reach the slot unchanged, as "test finished 77", and not be
    // mapped to some known status.
    suite.OnTestFinished(nullptr, nullptr, nullptr, static_cast<TestStatus>(77));
    after();
    suite.OnDiagFinished();
    after();
    suite.OnSuiteMessage("not shown");
    after();
    suite.OnDiagSuiteFinished(nullptr, nullptr, "PASSED");
    after();
    suite.OnSystemComponentFinished(nullptr, "PASSED");
    after();
    suite.OnSuiteFinished();
    after();
    done = true;
  });
  // Joining straight away would deadlock: the service thread would wait for a slot on this thread,
  // and this thread for the service thread. The wait has to come first and let the slots run.
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  service.join();

  EXPECT_EQ(
      receiver.events_,
      (Strings{"suite started", "device started", "diag started", "test started",
               "progress 50 HALF_WAY", "question QUESTION_TITLE", "test finished 5",
               "test finished 77", "diag finished", "device finished PASSED", "suite finished"}));
  // Every event was handled before its callback returned; the silent ones added nothing.
  EXPECT_EQ(seen_after_call, (std::vector<int>{1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 10, 11}));
  EXPECT_FALSE(receiver.wrong_thread_.load());
  EXPECT_TRUE(interactive);
  EXPECT_EQ(answer_read, mordu_service::ANSWER_YES);
}

TEST(KavriListenersTest, TestListenerKeepsItsOwnRecordEmpty) {
  KavriTestListener test;
  EXPECT_EQ(test.progress(), 0);
  EXPECT_EQ(test.message(), "");
  test.OnProgress(nullptr, nullptr, nullptr, 30, "STEP");  // nobody connected: no effect
  // The 30 passed in is not kept, so progress() cannot be used to poll for the last step; the
  // values are to be had from the ProgressUpdated signal.
  EXPECT_EQ(test.progress(), 0);
}

}  // namespace
