#include "LogReadAside.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <system_error>
#include <utility>

#include "LogsReader.h"

namespace {

// What the wait's loop returns when the read's thread ended it.
constexpr int kReadEnded = 0x52454144;

std::function<void(const std::atomic<bool>&)>& ReadGate() {
  static std::function<void(const std::atomic<bool>&)> gate;
  return gate;
}

}  // namespace

void LogReadAside::set_read_gate_for_testing(
    std::function<void(const std::atomic<bool>&)> gate) {
  ReadGate() = std::move(gate);
}

LogReadAside::LogReadAside(LogsReader* reader) : reader_(reader) {}

LogReadAside::~LogReadAside() {
  if (thread_.joinable()) Abandon();
}

void LogReadAside::Join() {
  if (thread_.joinable()) thread_.join();
}

void LogReadAside::Abandon() {
  abandoned_ = true;
  left_ = true;
  if (reader_ != nullptr) reader_->AbortRead();
  if (loop_ != nullptr) loop_->quit();
  Join();
  // The caller may delete the reader now.
  reader_ = nullptr;
}

bool LogReadAside::Run(const std::function<void()>& start, const std::function<void()>& connect) {
  // Direct: these run on the read's thread and only note what was said.
  const auto note = [this](Said said) { return [this, said] { said_.push_back(said); }; };
  const QMetaObject::Connection noted[] = {
      QObject::connect(reader_, &LogsReader::LogFileNotFound, reader_,
                       note(Said::kLogFileNotFound), Qt::DirectConnection),
      QObject::connect(reader_, &LogsReader::NoLogsFoundOnInterval, reader_,
                       note(Said::kNoLogsFoundOnInterval), Qt::DirectConnection),
      QObject::connect(reader_, &LogsReader::LogResultsFound, reader_,
                       note(Said::kLogResultsFound), Qt::DirectConnection),
      QObject::connect(reader_, &LogsReader::ReadFinished, reader_, note(Said::kReadFinished),
                       Qt::DirectConnection),
      QObject::connect(reader_, &LogsReader::ReadAborted, reader_, note(Said::kReadAborted),
                       Qt::DirectConnection),
      QObject::connect(reader_, &LogsReader::LogFileChanged, reader_,
                       note(Said::kLogFileChanged), Qt::DirectConnection),
  };
  bool ended_outside = false;
  {
    QEventLoop loop;
    const std::function<void(const std::atomic<bool>&)> gate = ReadGate();
    try {
      thread_ = std::thread([this, &start, &loop, gate] {
        if (gate) gate(left_);
        start();
        done_ = true;
        // Posted, so that the wait ends on the caller's thread; a wait ended already drops
        // it with its loop.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.exit(kReadEnded); }, Qt::QueuedConnection);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the read runs here, as it would without one.
      start();
      done_ = true;
    }
    if (!done_) {
      loop_ = &loop;
      // Only the read's own end says it ended: QCoreApplication::exit may come first.
      ended_outside = loop.exec(QEventLoop::ExcludeUserInputEvents) != kReadEnded;
      loop_ = nullptr;
    }
    ended_outside = ended_outside || abandoned_;
    if (ended_outside) {
      left_ = true;
      if (reader_ != nullptr) reader_->AbortRead();
    }
    Join();
  }
  for (const QMetaObject::Connection& connection : noted) QObject::disconnect(connection);
  // The program is quitting, or the screen is going: its receivers are not to run now.
  if (ended_outside) return false;
  connect();
  for (const Said said : said_) {
    switch (said) {
      case Said::kLogFileNotFound: emit reader_->LogFileNotFound(); break;
      case Said::kNoLogsFoundOnInterval: emit reader_->NoLogsFoundOnInterval(); break;
      case Said::kLogResultsFound: emit reader_->LogResultsFound(); break;
      case Said::kReadFinished: emit reader_->ReadFinished(); break;
      case Said::kReadAborted: emit reader_->ReadAborted(); break;
      case Said::kLogFileChanged: emit reader_->LogFileChanged(); break;
    }
  }
  return true;
}
