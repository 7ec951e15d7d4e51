// Every export of entries and pages builds and writes off the window's thread: while it runs,
// the window's event loop keeps running under a modal progress window that says how far it has
// got, the files are the bytes the page layout gives, and the program closing meanwhile leaves
// the earlier file as it was.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "LogTestSupport.h"
#include "ProgressLine.h"
#include "core/FileBeside.h"
#include "core/KavriSession.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/export/ExportAside.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogGroup.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriProgressDialog.h"
#include "support/Files.h"
#include "support/QtFiles.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.left(300).toStdString() << (text.size() > 300 ? "...\"" : "\"");
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace {

using harvel_test::ReadText;

// Long enough that an export on the window's thread would stop its loop for longer than the
// tests allow.
constexpr unsigned long kSlowMs = 1800;
constexpr qint64 kLongestWaitMs = 1500;
const QString kPageEnd = QStringLiteral("</font></body></html>");

// The entry of a failed memory test of `messages` messages, as the log screens build it.
HtmlLogEntry EntryWithMessages(int messages) {
  LogTest failed;
  failed.name_ = "MEMORY_PATTERN_TEST";
  failed.status_ = "FAILED";
  failed.messages_ = logtest::MismatchMessages(messages, 0, 1714564800);
  const LogGroup group = logtest::FailedMemoryGroup({failed});
  HtmlGenerator generator;
  QVector<HtmlLogEntry> entries;
  generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
  return entries.value(0);
}

// `html` as an exported page holds it: pictures in the picture folder behind `prefix`, and the
// preformatted blocks as spans.
QString AsExported(QString html, const QString& prefix) {
  html.replace(STATUS_ICONS_FOLDER, prefix);
  html.replace(PRE_OPEN_TAG, SPAN_OPEN_TAG);
  html.replace(PRE_CLOSE_TAG, SPAN_CLOSE_TAG);
  return html;
}

// What the window's thread saw while an export ran.
struct Seen {
  qint64 longest_wait_ms = 0;
  int ticks = 0;
  // The progress window's texts, each once, in order, without the time at the line's end.
  QStringList texts;
  // Those times, each once, in order; and how many lines showed none.
  QStringList times;
  int untimed = 0;
  // Its texts with its bar ("text value/maximum"), each once, in order.
  QStringList states;
  // The program's input went to the progress window only: a click elsewhere did nothing.
  bool holds_input = true;
  bool shown = false;
};

class ExportAsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own texts, as the user reads them in the progress window.
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
          if (selected != nullptr) *selected = filter_;
          return path_;
        });
    ReportDialogs::SetResultDialogForTesting([this](QWidget*, mordu_service::InputRequest& r) {
      results_ += QString::fromStdString(r.title_ + "/" + r.text_ + " ");
      r.answer_ = mordu_service::ANSWER_OK;
    });
    html_filter_ = KavriTranslate(TranslationKeys::HTML_FILES) + "(*.html)";
    SlowWriting();
    main_.resize(400, 300);
    QObject::connect(&main_button_, &QPushButton::clicked, [this] { ++main_clicks_; });
    main_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
  }
  void TearDown() override {
    HtmlGenerator::SetExportStepHookForTesting(nullptr);
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    // The program's resources stay: its texts are installed once for all the tests.
  }

  // Runs `start` while a 20 ms timer ticks; `on_tick` runs at each tick with the progress
  // window shown, if any.
  Seen Watch(const std::function<void()>& start,
             const std::function<void(KavriProgressDialog*)>& on_tick = nullptr) {
    Seen seen;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      seen.longest_wait_ms = std::max(seen.longest_wait_ms, now - last);
      last = now;
      ++seen.ticks;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<KavriProgressDialog*>(widget);
        if (window == nullptr || !window->isVisible()) continue;
        seen.shown = true;
        const int clicks = main_clicks_;
        QTest::mouseClick(&main_button_, Qt::LeftButton);
        seen.holds_input = seen.holds_input && main_clicks_ == clicks;
        const QString line = window->text_label()->text();
        const QString time = logtest::UpTimeOf(line);
        if (time.isEmpty()) ++seen.untimed;
        if (seen.times.isEmpty() || seen.times.back() != time) seen.times.append(time);
        const QString text = logtest::WithoutUpTime(line);
        if (seen.texts.isEmpty() || seen.texts.back() != text) seen.texts.append(text);
        const QProgressBar* bar = window->progress_bar();
        const QString state =
            QStringLiteral("%1 %2/%3").arg(text).arg(bar->value()).arg(bar->maximum());
        if (seen.states.isEmpty() || seen.states.back() != state) seen.states.append(state);
        if (on_tick) on_tick(window);
      }
    });
    ticks.start();
    start();
    seen.longest_wait_ms = std::max(seen.longest_wait_ms, clock.elapsed() - last);
    return seen;
  }

  // Writing takes its time, as a long page's does, from its folders on.
  void SlowWriting() {
    HtmlGenerator::SetExportStepHookForTesting([this](HtmlGenerator::ExportStep step) {
      if (step != HtmlGenerator::EXPORT_IMAGES_FOLDER_READY) return;
      NoteThread();
      QThread::msleep(kSlowMs);
    });
  }

  // The work of a builder or a writing step ran off the window's thread.
  void NoteThread() {
    if (QThread::currentThread() == qApp->thread()) ++on_window_thread_;
  }

  // A builder of `entry` that takes its time, as a long entry does.
  HtmlGenerator::EntryBuilder SlowBuilder(const HtmlLogEntry& entry) {
    return [this, entry] {
      NoteThread();
      QThread::msleep(kSlowMs);
      return entry;
    };
  }

  void ExportEntry(const HtmlGenerator::EntryBuilder& build, const QString& filter) {
    filter_ = filter;
    HtmlGenerator generator;
    generator.ExportLogEntry(build, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  }

  // A page exported of an entry without HTML: what every entry page has around its HTML.
  QString EmptyPage() {
    const QString chosen = path_;
    path_ = dir_ + QStringLiteral("/empty.html");
    HtmlLogEntry empty = EntryWithMessages(0);
    empty.html_.clear();
    HtmlGenerator::SetExportStepHookForTesting(nullptr);
    ExportEntry([empty] { return empty; }, html_filter_);
    SlowWriting();
    path_ = chosen;
    results_.clear();
    const QString page = ReadText(dir_ + QStringLiteral("/empty.html"));
    QFile::remove(dir_ + QStringLiteral("/empty.html"));
    QDir(dir_ + QStringLiteral("/empty_files")).removeRecursively();
    return page;
  }

  QStringList Entries() const {
    return QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  harvel_test::TempFolder temp_;
  const QString dir_ = QString::fromStdString(temp_.path());
  QString html_filter_;
  QString path_ = dir_ + QStringLiteral("/x.html");
  QString filter_;
  QString results_;
  int on_window_thread_ = 0;
  QWidget main_;
  QPushButton main_button_{QStringLiteral("elsewhere"), &main_};
  int main_clicks_ = 0;
};

TEST_F(ExportAsideTest, OneEntryAsHtmlIsBuiltAndWrittenWhileTheWindowRuns) {
  const QString around = EmptyPage();
  const HtmlLogEntry entry = EntryWithMessages(20000);
  const Seen seen = Watch([&] { ExportEntry(SlowBuilder(entry), html_filter_); });
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(on_window_thread_, 0);
  EXPECT_LT(seen.longest_wait_ms, kLongestWaitMs);
  EXPECT_GT(seen.ticks, 50);
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.holds_input);
  // The writing tells its share of the work on the page, as the building does.
  const QString writing = KavriTranslate(TranslationKeys::EXPORT_WRITING_PAGE_SHARE);
  ASSERT_GE(seen.texts.size(), 2);
  EXPECT_LE(seen.texts.size(), 3);
  EXPECT_EQ(seen.texts.mid(0, 2),
            QStringList({KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE), writing.arg(90)}));
  if (seen.texts.size() == 3) {
    EXPECT_EQ(seen.texts[2], writing.arg(100));
  }
  // Each step tells nothing for seconds: meanwhile the window counts its time on its own.
  EXPECT_EQ(seen.untimed, 0);
  ASSERT_GE(seen.times.size(), 3) << seen.times.join(" ").toStdString();
  EXPECT_EQ(seen.times.front(), QStringLiteral(" (0:00)"));
  for (int n = 1; n < seen.times.size(); ++n) {
    EXPECT_GT(seen.times[n], seen.times[n - 1]) << "under a minute, on";
  }
  ASSERT_TRUE(around.endsWith(kPageEnd));
  EXPECT_EQ(ReadText(path_), around.left(around.size() - kPageEnd.size()) +
                                 AsExported(entry.html_, "./x_files/images/") + kPageEnd);
  EXPECT_EQ(Entries(), QStringList({"x.html", "x_files"}));
}

// A long page is encoded a slice at a time: a character beyond 16 bits keeps its two halves
// together wherever a slice ends, and the page is byte for byte what encoding it whole gives.
TEST_F(ExportAsideTest, ALongPageKeepsEveryCharacterBeyond16Bits) {
  const QString around = EmptyPage();
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  const QString face = QString::fromUcs4(U"\U0001F600");
  for (const QString& lead : {QString(), QStringLiteral("x")}) {
    SCOPED_TRACE(lead.isEmpty() ? "even" : "odd");
    HtmlLogEntry entry = EntryWithMessages(0);
    entry.html_ = lead + face.repeated(3 << 20);
    ExportEntry([entry] { return entry; }, html_filter_);
    EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
    results_.clear();
    QFile page(path_);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll() ==
                (around.left(around.size() - kPageEnd.size()) + entry.html_ + kPageEnd).toUtf8());
  }
}

// The window tells how far the page's building has got, as an HTML export's does; its bar is
// the whole export's, which moves on from the building to the layout and never goes back.
TEST_F(ExportAsideTest, OneEntryAsPdfIsBuiltOnThePrintingThread) {
  path_ = dir_ + QStringLiteral("/x.pdf");
  const HtmlLogEntry entry = EntryWithMessages(300);
  constexpr int kParts = 4;
  const Seen seen = Watch([&] {
    ExportEntry(
        [&] {
          NoteThread();
          // As the page builder tells an export of a long entry.
          for (int part = 0; part < kParts; ++part) {
            EXPECT_TRUE(AsideStepProgress(part, kParts));
            QThread::msleep(kSlowMs / kParts);
          }
          return entry;
        },
        KavriTranslate("PDF_FILES"));
  });
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(on_window_thread_, 0);
  EXPECT_LT(seen.longest_wait_ms, kLongestWaitMs);
  EXPECT_TRUE(seen.holds_input);
  ASSERT_GE(seen.texts.size(), 1);
  EXPECT_EQ(seen.texts.front(), KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE));
  const QString building = KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE_SHARE);
  for (int part = 0; part < kParts; ++part) {
    const QString text = building.arg(100 * part / kParts);
    EXPECT_TRUE(seen.texts.contains(text)) << text.toStdString();
  }
  const QRegularExpression bar(QStringLiteral(" (\\d+)/(\\d+)$"));
  int last = 0;
  int building_bar = -1;
  for (const QString& state : seen.states) {
    SCOPED_TRACE(state.toStdString());
    const QRegularExpressionMatch match = bar.match(state);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(2).toInt(), 10000);
    EXPECT_GE(match.captured(1).toInt(), last);
    last = match.captured(1).toInt();
    if (state.startsWith(building.arg(100 * (kParts - 1) / kParts))) building_bar = last;
  }
  EXPECT_GT(building_bar, 0) << "the building moves the bar";
  EXPECT_LT(building_bar, 5000) << "most of a PDF's work comes after its page is built";
  QFile pdf(path_);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
}

TEST_F(ExportAsideTest, AllEntriesCountTheirPagesWhileTheWindowRuns) {
  const QString around = EmptyPage();
  QVector<HtmlLogEntry> entries;
  for (int n = 0; n < 3; ++n) {
    HtmlLogEntry head = EntryWithMessages(2000 * (n + 1));
    head.id_ = QStringLiteral("run");
    entries.append(head);
  }
  const QVector<HtmlLogEntry> built = entries;
  for (HtmlLogEntry& entry : entries) entry.html_.clear();
  const Seen seen = Watch([&] {
    filter_ = html_filter_;
    HtmlGenerator generator;
    generator.ExportAllLogEntries(
        entries,
        [&](int n) {
          NoteThread();
          QThread::msleep(kSlowMs / 3);
          return built[n].html_;
        },
        "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  });
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(on_window_thread_, 0);
  EXPECT_LT(seen.longest_wait_ms, kLongestWaitMs);
  EXPECT_TRUE(seen.holds_input);
  const QString written = KavriTranslate(TranslationKeys::EXPORT_ENTRIES_WRITTEN);
  // Each count shows while its page is built (the last may pass between two ticks).
  QStringList counts;
  for (int n = 0; n <= 3; ++n) counts.append(written.arg(n).arg(3));
  EXPECT_GE(seen.texts.size(), 3);
  EXPECT_EQ(seen.texts, counts.mid(0, seen.texts.size()));
  // Each page is the entry's whole HTML between the links back to the index.
  const QString head = around.left(around.size() - kPageEnd.size());
  const QString back = "<a href='../x.html'>" + KavriTranslate("BACK_TO_RESULTS") + "</a>";
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadText(dir_ + QStringLiteral("/x_files/run%1.html").arg(n)),
              head + back + "<hr><br>" + AsExported(built[n].html_, "./images/") + "<hr>" + back +
                  kPageEnd);
  }
  EXPECT_TRUE(ReadText(path_).contains("<p>3 " + KavriTranslate("RESULT(S)") + "</p>"));
}

TEST_F(ExportAsideTest, ReadyBodyIsWrittenWhileTheWindowRuns) {
  QString body;
  for (int n = 0; n < 20000; ++n) {
    body += QStringLiteral("<p><img src='%1icn_OK16x16.png'><pre>row %2</pre></p>")
                .arg(STATUS_ICONS_FOLDER)
                .arg(n);
  }
  const auto export_body = [&](const QString& html) {
    HtmlGenerator generator;
    generator.ExportHtml(html, "x", "EXPORT_NOTICE_CAPTION", "EXPORT_SUCCESS_INFO",
                         "EXPORT_NOTICE_CAPTION", "EXPORT_FAILED_INFO",
                         "SYSTEM_INFORMATION_HEADER");
  };
  const Seen seen = Watch([&] { export_body(body); });
  EXPECT_EQ(results_, "EXPORT_NOTICE_CAPTION/EXPORT_SUCCESS_INFO ");
  EXPECT_EQ(on_window_thread_, 0);
  EXPECT_LT(seen.longest_wait_ms, kLongestWaitMs);
  EXPECT_TRUE(seen.holds_input);
  const QString writing = KavriTranslate(TranslationKeys::EXPORT_WRITING_PAGE_SHARE);
  EXPECT_TRUE(seen.texts.contains(writing.arg(50))) << seen.texts.join(" | ").toStdString();
  for (const QString& text : seen.texts) {
    EXPECT_TRUE(QStringList({writing.arg(0), writing.arg(50), writing.arg(100)}).contains(text))
        << text.toStdString();
  }
  const QString page = ReadText(path_);
  // The head of an empty body's page, before the body.
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  path_ = dir_ + QStringLiteral("/empty.html");
  export_body(QString());
  const QString empty = ReadText(path_);
  const QString end = QStringLiteral("</body></html>");
  ASSERT_TRUE(empty.endsWith(end));
  EXPECT_EQ(page,
            empty.left(empty.size() - end.size()) + AsExported(body, "./x_files/images/") + end);
}

// The program closing while an export runs stops it: the earlier page of the chosen name is
// left as it was, nothing else stays, and the export says it failed.
TEST_F(ExportAsideTest, ProgramClosingMeanwhileLeavesTheEarlierPage) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all entries" : "one entry");
    ASSERT_TRUE(harvel_test::WriteFile(temp_ / "x.html", "earlier"));
    results_.clear();
    QVector<HtmlLogEntry> entries(4, EntryWithMessages(50));
    bool quit = false;
    Watch(
        [&] {
          filter_ = html_filter_;
          HtmlGenerator generator;
          if (all) {
            generator.ExportAllLogEntries(
                entries,
                [&](int n) {
                  QThread::msleep(300);
                  return entries[n].html_;
                },
                "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
          } else {
            ExportEntry(SlowBuilder(entries[0]), html_filter_);
          }
        },
        [&](KavriProgressDialog*) {
          if (quit) return;
          quit = true;
          QCoreApplication::quit();
        });
    // Ready for what follows: the loops of this thread may run again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_TRUE(quit);
    EXPECT_EQ(results_, "ERROR/LOG_SAVE_FAILED ");
    EXPECT_EQ(ReadText(path_), "earlier");
    EXPECT_EQ(Entries(), QStringList({"x.html"}));
  }
}

// `seen` holds only states of `expected`, in its order.
bool InOrderOf(const QStringList& seen, const QStringList& expected) {
  int at = 0;
  for (const QString& state : seen) {
    while (at < expected.size() && expected[at] != state) ++at;
    if (at == expected.size()) return false;
  }
  return true;
}

// A long entry after quick ones: the window counts the quick ones, then says which entry it is
// building and how far it has got, however soon after the last count the long one starts.
TEST_F(ExportAsideTest, AllEntriesShowHowFarALongEntryAfterShortOnesHasGot) {
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  QVector<HtmlLogEntry> entries(4, EntryWithMessages(3));
  const QString html = entries[0].html_;
  // The long entry's page is long enough that its writing shows too.
  const QString long_html = html + QString(1 << 22, QLatin1Char(' '));
  constexpr int kParts = 4;
  const Seen seen = Watch([&] {
    filter_ = html_filter_;
    HtmlGenerator generator;
    generator.ExportAllLogEntries(
        entries,
        [&](int n) {
          // As the page builder tells an export of a long entry.
          for (int part = 0; n == 3 && part < kParts; ++part) {
            EXPECT_TRUE(AsideStepProgress(part, kParts));
            QThread::msleep(400);
          }
          return n == 3 ? long_html : html;
        },
        "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  });
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  const QString written = KavriTranslate(TranslationKeys::EXPORT_ENTRIES_WRITTEN);
  const QString building = KavriTranslate(TranslationKeys::EXPORT_ENTRY_BUILDING);
  // Entries of one size: each a quarter of the bar, in ten-thousandths.
  const auto state = [](const QString& text, int value) {
    return QStringLiteral("%1 %2/10000").arg(text).arg(value * 25);
  };
  // Each entry's count, then how far its page has got: built (the long one), then written
  // (the last tenth).
  QStringList expected;
  QStringList long_entry;
  for (int n = 0; n < 4; ++n) {
    expected << state(written.arg(n).arg(4), 100 * n);
    for (int part = 0; n == 3 && part < kParts; ++part) {
      const int percent = 100 * part / kParts;
      long_entry << state(building.arg(4).arg(4).arg(percent), 300 + percent);
    }
    expected << long_entry;
    // Joined, its pictures written, its spans put right, then encoded a slice at a time.
    for (const int percent : {90, 91, 93, 94, 95, 96, 97}) {
      if (n == 3) expected << state(building.arg(4).arg(4).arg(percent), 300 + percent);
    }
  }
  expected << state(written.arg(4).arg(4), 400);
  EXPECT_TRUE(InOrderOf(seen.states, expected)) << seen.states.join(" | ").toStdString();
  ASSERT_FALSE(seen.states.isEmpty());
  EXPECT_EQ(seen.states.front(), expected.front());
  // Each step of the long entry lasts longer than the window takes to show it.
  for (const QString& step : long_entry) {
    EXPECT_TRUE(seen.states.contains(step)) << step.toStdString();
  }
}

// Closed, or its session ending, while a long entry's page is being built, the program stops
// the export within the building: the page is never finished, the earlier page stays, and
// nothing else is left. The session's end is refused and the program stays, so its export ends
// as a cancelled one, without a dialog that would blame the folder.
TEST_F(ExportAsideTest, ProgramClosingStopsTheBuildingOfALongPage) {
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  constexpr int kMessages = 300000;
  LogTest failed;
  failed.name_ = "MEMORY_PATTERN_TEST";
  failed.status_ = "FAILED";
  failed.messages_ = logtest::MismatchMessages(kMessages, 0, 1714564800);
  const LogGroup group = logtest::FailedMemoryGroup({failed});
  for (const bool by_session : {false, true}) {
    SCOPED_TRACE(by_session ? "session ends" : "program closes");
    KavriSession session;
    ASSERT_TRUE(harvel_test::WriteFile(temp_ / "x.html", "earlier"));
    results_.clear();
    QString built;
    bool stopped = false;
    Watch(
        [&] {
          ExportEntry(
              [&] {
                HtmlGenerator generator;
                QVector<HtmlLogEntry> entries;
                generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
                built = entries.value(0).html_;
                return entries.value(0);
              },
              html_filter_);
        },
        [&](KavriProgressDialog* window) {
          // Once the window says how far the building has got.
          if (stopped || window->progress_bar()->maximum() == 0) return;
          stopped = true;
          if (by_session) {
            emit session.ShutdownDetected();
          } else {
            QCoreApplication::quit();
          }
        });
    if (!by_session) {
      QTimer::singleShot(0, [] { QCoreApplication::quit(); });
      QCoreApplication::exec();
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(results_, by_session ? "" : "ERROR/LOG_SAVE_FAILED ");
    EXPECT_FALSE(built.contains(QStringLiteral("Mismatch at A%1 ").arg(kMessages - 1)));
    EXPECT_EQ(ReadText(path_), "earlier");
    EXPECT_EQ(Entries(), QStringList({"x.html"}));
  }
}

// A step that takes its time as a long entry's reading or building does, telling how far it
// has got every 10 ms; it ends early once the export is to stop.
void StoppableStep(int tells) {
  for (int part = 0; part < tells && AsideStepProgress(part, tells); ++part) QThread::msleep(10);
}

// CANCEL, Esc, the window's own close or a query of the session's end (which the program
// refuses) stops whichever export runs, at whatever step, within a second: the earlier file of
// the chosen name stays as it was, nothing else is left, and no result dialog follows.
TEST_F(ExportAsideTest, CancelStopsTheExportAndSaysNothing) {
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  enum Kind { ONE_PAGE, ONE_PDF, ALL_ENTRIES, BODY };
  struct Way {
    const char* name;
    std::function<void(KavriProgressDialog*)> ask;
    bool on_the_window;
  };
  KavriSession session;
  const Way ways[] = {
      {"CANCEL", [](KavriProgressDialog* window) { window->cancel_button()->click(); }, true},
      {"Esc", [](KavriProgressDialog* window) { QTest::keyClick(window, Qt::Key_Escape); }, true},
      {"close", [](KavriProgressDialog* window) { window->close(); }, true},
      {"session end", [&session](KavriProgressDialog*) { emit session.ShutdownDetected(); }, false},
  };
  for (const Kind kind : {ONE_PAGE, ONE_PDF, ALL_ENTRIES, BODY}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + way.name);
      path_ = dir_ + (kind == ONE_PDF ? QStringLiteral("/x.pdf") : QStringLiteral("/x.html"));
      ASSERT_TRUE(harvel_test::WriteFile(path_.toStdString(), "earlier"));
      results_.clear();
      // The body's long step is its writing; an entry's is its building.
      HtmlGenerator::SetExportStepHookForTesting([kind](HtmlGenerator::ExportStep step) {
        if (kind == BODY && step == HtmlGenerator::EXPORT_IMAGES_FOLDER_READY) StoppableStep(1000);
      });
      const HtmlLogEntry entry = EntryWithMessages(20);
      QVector<HtmlLogEntry> entries(3, entry);
      QElapsedTimer since_asked;
      qint64 took_ms = -1;
      int ticks = 0;
      Watch(
          [&] {
            HtmlGenerator generator;
            const auto slow = [&entry] {
              StoppableStep(1000);
              return entry;
            };
            switch (kind) {
              case ONE_PAGE:
                ExportEntry(slow, html_filter_);
                break;
              case ONE_PDF:
                ExportEntry(slow, KavriTranslate("PDF_FILES"));
                break;
              case ALL_ENTRIES:
                filter_ = html_filter_;
                generator.ExportAllLogEntries(
                    entries, [&](int n) { return n == 1 ? slow().html_ : entry.html_; }, "x",
                    "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
                break;
              case BODY:
                generator.ExportHtml(entry.html_, "x", "EXPORT_NOTICE_CAPTION",
                                     "EXPORT_SUCCESS_INFO", "EXPORT_NOTICE_CAPTION",
                                     "EXPORT_FAILED_INFO", "SYSTEM_INFORMATION_HEADER");
                break;
            }
            if (since_asked.isValid()) took_ms = since_asked.elapsed();
          },
          [&](KavriProgressDialog* window) {
            // Well into the long step; once.
            if (++ticks != 10) return;
            since_asked.start();
            way.ask(window);
            if (way.on_the_window) {
              EXPECT_TRUE(window->cancel_requested());
              EXPECT_FALSE(window->cancel_button()->isEnabled());
            }
          });
      EXPECT_GE(ticks, 10);
      EXPECT_GE(took_ms, 0);
      EXPECT_LT(took_ms, 1000);
      EXPECT_EQ(results_, QString());
      EXPECT_EQ(ReadText(path_), "earlier");
      EXPECT_EQ(Entries(), QStringList({QFileInfo(path_).fileName()}));
      QFile::remove(path_);
    }
  }
  path_ = dir_ + QStringLiteral("/x.html");
}

// Export All's bar shows the share of the whole work: a long entry before thirty short ones
// takes almost all of it, and moves it as its page gets on.
TEST_F(ExportAsideTest, AllEntriesBarShowsTheShareOfTheWholeWork) {
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  constexpr int kEntries = 31;
  constexpr int kParts = 4;
  QVector<HtmlLogEntry> entries(kEntries, EntryWithMessages(3));
  QVector<qint64> sizes(kEntries, 300);
  sizes[0] = 40000000;
  const QString html = entries[0].html_;
  int highest_while_long = 0;
  const QString building = KavriTranslate(TranslationKeys::EXPORT_ENTRY_BUILDING);
  const Seen seen = Watch(
      [&] {
        filter_ = html_filter_;
        HtmlGenerator generator;
        generator.ExportAllLogEntries(
            entries,
            [&](int n) {
              for (int part = 0; n == 0 && part < kParts; ++part) {
                EXPECT_TRUE(AsideStepProgress(part, kParts));
                QThread::msleep(300);
              }
              return html;
            },
            sizes, "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
      },
      [&](KavriProgressDialog* window) {
        const QProgressBar* bar = window->progress_bar();
        if (logtest::WithoutUpTime(window->text_label()->text()) ==
            building.arg(1).arg(kEntries).arg(75)) {
          highest_while_long = std::max(highest_while_long, bar->value() * 100 / bar->maximum());
        }
      });
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  // Three quarters of the long entry are nearly three quarters of the whole; counted by
  // entries they would be under a fortieth.
  EXPECT_GE(highest_while_long, 70) << seen.states.join(" | ").toStdString();
  EXPECT_LE(highest_while_long, 75);
}

// The child's side of the next test: an export that is killed once it has made `kill_at`
// files, in the folder the parent names.
constexpr char kKilledFolder[] = "HARVEL_KILLED_EXPORT_FOLDER";
constexpr char kKilledCase[] = "HARVEL_KILLED_EXPORT_CASE";

TEST_F(ExportAsideTest, KilledExportChild) {
  if (qEnvironmentVariableIsEmpty(kKilledFolder)) GTEST_SKIP() << "run by KilledExport...";
  HtmlGenerator::SetExportStepHookForTesting(nullptr);
  path_ = qEnvironmentVariable(kKilledFolder) + QStringLiteral("/x.html");
  const bool all = qEnvironmentVariable(kKilledCase) == QStringLiteral("all");
  int made = 0;
  // After a picture or more, while the page or the pages are written.
  const int kill_at = all ? 5 : 2;
  SetFileBesideMadeHookForTesting([&](int) {
    if (++made == kill_at) raise(SIGKILL);
  });
  QVector<HtmlLogEntry> entries(6, EntryWithMessages(20));
  for (HtmlLogEntry& entry : entries) entry.id_ = QStringLiteral("run");
  filter_ = html_filter_;
  HtmlGenerator generator;
  if (all) {
    generator.ExportAllLogEntries(entries, "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR",
                                  "LOG_SAVE_FAILED");
  } else {
    generator.ExportLogEntry(entries[0], 0, "x", "LOG_SAVED_HEADER", "LOG_SAVED_OK", "ERROR",
                             "LOG_SAVE_FAILED");
  }
  ADD_FAILURE() << "not killed after " << made << " files";
}

// A program killed while it writes an export leaves none of the export's files: the chosen
// folder and the companion folder hold what they held.
TEST_F(ExportAsideTest, KilledExportLeavesOnlyTheEarlierFiles) {
  for (const char* what : {"one", "all"}) {
    SCOPED_TRACE(what);
    harvel_test::TempFolder folder;
    const QString dir = QString::fromStdString(folder.path());
    ASSERT_TRUE(harvel_test::WriteFile(folder / "x.html", "earlier"));
    ASSERT_TRUE(QDir().mkpath(dir + "/x_files/images"));
    ASSERT_TRUE(harvel_test::WriteFile(folder / "x_files/run0.html", "earlier page"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kKilledFolder, dir);
    environment.insert(kKilledCase, what);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExportAsideTest.KilledExportChild")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    QStringList left;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) left << QDir(dir).relativeFilePath(it.next());
    left.sort();
    EXPECT_EQ(left, QStringList({"x.html", "x_files", "x_files/images", "x_files/run0.html"}));
    EXPECT_EQ(ReadText(dir + "/x.html"), "earlier");
    EXPECT_EQ(ReadText(dir + "/x_files/run0.html"), "earlier page");
  }
}

}  // namespace
