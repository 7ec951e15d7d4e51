// The GUI tests' entry point fails the running test when Qt reports a connection or an
// invocation by name that found nothing.
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// By-name calls that find nothing. The connections are written in the encoded form that
// the string macros produce ("2" marks a signal, "1" a slot): the tree itself has none left.
TEST(WiringWarnings, CallsByAWrongNameFailTheRunningTest) {
  struct Case {
    const char* expected;
    bool (*call)(QTimer*);
  };
  const Case cases[] = {
      {"No such signal",
       [](QTimer* timer) { return bool(QObject::connect(timer, "2Ticked()", timer, "1stop()")); }},
      {"No such slot",
       [](QTimer* timer) { return bool(QObject::connect(timer, "2timeout()", timer, "1Halt()")); }},
      {"QMetaObject::invokeMethod: No such method",
       [](QTimer* timer) { return QMetaObject::invokeMethod(timer, "Halt"); }},
      {"QMetaObject::invokeMethod: No such method",
       [](QTimer* timer) {
         return QMetaObject::invokeMethod(timer, "start", Q_ARG(QString, "x"));
       }},
  };
  for (const Case& c : cases) {
    QTimer timer;
    bool made = true;
    EXPECT_NONFATAL_FAILURE(made = c.call(&timer), c.expected);
    EXPECT_FALSE(made) << c.expected;
  }
}

TEST(WiringWarnings, AWrongNameOnAnotherThreadFailsTheRunningTest) {
  QTimer timer;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      std::thread([&timer] { QMetaObject::invokeMethod(&timer, "Halt"); }).join(),
      "No such method");
}

TEST(WiringWarnings, CallsThatFindTheirTargetAndOtherWarningsPass) {
  QTimer timer;
  EXPECT_TRUE(QObject::connect(&timer, "2timeout()", &timer, "1stop()"));
  EXPECT_TRUE(QMetaObject::invokeMethod(&timer, "start", Q_ARG(int, 1000)));
  EXPECT_TRUE(timer.isActive());
  EXPECT_TRUE(QMetaObject::invokeMethod(&timer, "stop"));
  qWarning("a warning about something else");
}

}  // namespace
