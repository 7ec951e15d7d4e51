// A PDF of one entry is written while the window keeps painting: its event loop runs, a modal
// progress window counts the pages, and input meant for anything else starts nothing.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "PdfTools.h"
#include "ProgressLine.h"
#include "app/KavriStartup.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/export/PdfExport.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "logs/reading/LogGroup.h"
#include "logs/reading/LogStatusBit.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriProgressDialog.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

// Failures show the texts themselves.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

using logtest::EntryWithMessages;

// What a poppler tool prints for `pdf`: pdftotext its text, pdfimages its list of pictures.
QString PdfTool(const QString& tool, const QString& pdf) {
  return QString::fromUtf8(logtest::PdfToolOutput(
      tool, tool == QStringLiteral("pdftotext") ? QStringList{pdf, QStringLiteral("-")}
                                                : QStringList{QStringLiteral("-list"), pdf}));
}

// The program's window while a PDF is written: it counts what reaches it.
class MainWindow : public QWidget {
 public:
  MainWindow() {
    setObjectName(QStringLiteral("main_window"));
    auto* layout = new QVBoxLayout(this);
    button_ = new QPushButton(QStringLiteral("Export"), this);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { ++clicks_; });
    resize(400, 300);
  }
  QPushButton* button_;
  int clicks_ = 0;
  int keys_ = 0;
  int closes_ = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++keys_;
    event->accept();
  }
  void closeEvent(QCloseEvent* event) override {
    ++closes_;
    event->ignore();
  }
};

// What the progress window showed: each value of its bar with its end and its text, and how
// long the window's event loop waited at most while it was up.
struct Seen {
  struct Step {
    int value;
    int maximum;
    QString text;
    bool visible;
  };
  std::vector<Step> steps;
  bool modal = false;
  qint64 longest_wait_ms = 0;
  int ticks = 0;
};

// Holds the printing thread at `stage` until released, or for a minute at most.
class HeldGate {
 public:
  explicit HeldGate(pdf_export::PrintingStage stage) {
    pdf_export::SetPrintingGateForTesting([this, stage](pdf_export::PrintingStage at, int) {
      if (at != stage) return;
      std::unique_lock<std::mutex> hold(lock_);
      reached_ = true;
      changed_.wait_for(hold, std::chrono::seconds(60), [&] { return released_; });
    });
  }
  // The printing ends before the gate goes.
  ~HeldGate() {
    Release();
    pdf_export::WaitForPrintingsLetGo();
    pdf_export::SetPrintingGateForTesting(nullptr);
  }
  HeldGate(const HeldGate&) = delete;
  HeldGate& operator=(const HeldGate&) = delete;

  bool Reached() {
    const std::lock_guard<std::mutex> hold(lock_);
    return reached_;
  }
  // Lets the printing go on; true when it was held still.
  bool Release() {
    bool held = false;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      held = reached_ && !released_;
      released_ = true;
    }
    changed_.notify_all();
    return held;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

class PdfExportProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own texts, so that the window's are seen as the user reads them.
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
          if (selected != nullptr)
            *selected = KavriTranslate(TranslationKeys::PDF_FILES) + "(*.pdf)";
          return path_;
        });
    ReportDialogs::SetResultDialogForTesting(
        [this](QWidget*, mordu_service::InputRequest& request) {
          results_ += QString::fromStdString(request.title_ + "/" + request.text_ + " ");
          request.answer_ = mordu_service::ANSWER_OK;
        });
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
  }
  void TearDown() override {
    // A printing let go ends before the next test.
    pdf_export::WaitForPrintingsLetGo();
    pdf_export::SetLayoutLimitsForTesting(0, 0);
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  // Exports `entry` as PDF as a log screen does; `on_page` runs on the window's thread each
  // time the progress window's bar moves, with the window.
  Seen Export(HtmlLogEntry entry,
              const std::function<void(KavriProgressDialog*, int value)>& on_page = nullptr) {
    Seen seen;
    QPointer<KavriProgressDialog> window;
    QElapsedTimer clock;
    clock.start();
    qint64 last_tick = -1;
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      if (window != nullptr && window->isVisible()) {
        if (last_tick >= 0) seen.longest_wait_ms = std::max(seen.longest_wait_ms, now - last_tick);
        ++seen.ticks;
      }
      last_tick = now;
    });
    // The window is found when it shows, before the first page can be counted.
    ShowWatch watch([&](KavriProgressDialog* shown) {
      if (window != nullptr) return;
      window = shown;
      QObject::connect(shown->progress_bar(), &QProgressBar::valueChanged, shown,
                       [&, shown](int value) {
                         if (seen.steps.empty()) {
                           // It takes the program's input: a click elsewhere does nothing.
                           const int clicks = main_.clicks_;
                           QTest::mouseClick(main_.button_, Qt::LeftButton);
                           seen.modal = main_.clicks_ == clicks;
                         }
                         seen.steps.push_back({value, shown->progress_bar()->maximum(),
                                               logtest::WithoutUpTime(shown->text_label()->text()),
                                               shown->isVisible()});
                         if (on_page) on_page(shown, value);
                       });
    });
    qApp->installEventFilter(&watch);
    ticks.start();
    HtmlGenerator generator;
    generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the progress window closed";
    return seen;
  }

  // Exports `entry` and closes the program (its loops told to end) once `now` holds for the
  // progress window, looked at every 5 ms, as a session's end or a closed window does; then
  // lets this thread's loops run again. The ms from the close to the export's end, or -1
  // when it never closed.
  qint64 ExportClosedOnce(const HtmlLogEntry& entry,
                          const std::function<bool(KavriProgressDialog* window)>& now) {
    QElapsedTimer since;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
      KavriProgressDialog* window = nullptr;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* shown = qobject_cast<KavriProgressDialog*>(widget);
        if (shown != nullptr && shown->isVisible()) window = shown;
      }
      if (since.isValid() || window == nullptr || !now(window)) return;
      since.start();
      QCoreApplication::quit();
    });
    look.start();
    Export(entry);
    const qint64 stopped_ms = since.isValid() ? since.elapsed() : -1;
    look.stop();
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return stopped_ms;
  }

  // An earlier file of the chosen name in `dir`, which an export that fails must keep.
  static void WriteEarlierFile(const QString& dir) {
    QFile earlier(dir + QStringLiteral("/entry.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  // The earlier file is as it was, and nothing else is in `dir`.
  static void ExpectOnlyTheEarlierFile(const QString& dir) {
    QFile pdf(dir + QStringLiteral("/entry.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("entry.pdf")});
  }

  // Calls back with each progress window that shows.
  class ShowWatch : public QObject {
   public:
    explicit ShowWatch(std::function<void(KavriProgressDialog*)> shown)
        : shown_(std::move(shown)) {}
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() == QEvent::Show) {
        if (auto* window = qobject_cast<KavriProgressDialog*>(object)) shown_(window);
      }
      return false;
    }

   private:
    std::function<void(KavriProgressDialog*)> shown_;
  };

  harvel_test::TempFolder temp_;
  const QString dir_ = QString::fromStdString(temp_.path());
  QString path_ = dir_ + QStringLiteral("/entry.pdf");
  QString results_;
  MainWindow main_;
};

// Several seconds of printing: the window's timer keeps firing; the bar tells in
// ten-thousandths how far the whole export has got and only ever moves on, while the text tells
// the step: how far the layout has got in percent, then the pages counted against the PDF's
// own total, up to the last. The PDF holds every message in order with the status pictures.
TEST_F(PdfExportProgressTest, WindowPaintsAndCountsThePagesWhileThePdfIsWritten) {
  const int messages = 10000;
  const Seen seen = Export(EntryWithMessages(messages));
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_TRUE(seen.modal);
  EXPECT_GT(seen.ticks, 10);
  // Generous, for a loaded machine and the sanitizers: without the printing thread the
  // loop waits the whole export.
  EXPECT_LT(seen.longest_wait_ms, 1500);

  const QString text = PdfTool(QStringLiteral("pdftotext"), path_);
  const int pages = text.count(QLatin1Char('\f'));
  ASSERT_GT(pages, 5);
  ASSERT_FALSE(seen.steps.empty());
  for (size_t n = 0; n < seen.steps.size(); ++n) {
    EXPECT_EQ(seen.steps[n].maximum, 10000) << "the bar is the whole export's";
    if (n > 0) {
      EXPECT_GT(seen.steps[n].value, seen.steps[n - 1].value) << seen.steps[n].text.toStdString();
    }
  }
  EXPECT_EQ(seen.steps.back().value, 10000);
  EXPECT_TRUE(seen.steps.back().visible);
  const QRegularExpression laying_out(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(KavriTranslate(TranslationKeys::PDF_LAYING_OUT)) +
      QStringLiteral("( (\\d+)%)?")));
  const QRegularExpression counting(QRegularExpression::anchoredPattern(
      KavriTranslate(TranslationKeys::PDF_PAGES_WRITTEN)
          .arg(QStringLiteral("(\\d+)"), QString::number(pages))));
  size_t n = 0;
  int reading = 0;
  for (int percent = 0; n < seen.steps.size(); ++n) {
    const QRegularExpressionMatch match = laying_out.match(seen.steps[n].text);
    if (!match.hasMatch()) break;
    if (match.captured(2).isEmpty()) continue;
    EXPECT_GE(match.captured(2).toInt(), percent);
    percent = match.captured(2).toInt();
    // The read of the text is the layout's first tenth.
    if (percent < 10) ++reading;
  }
  const size_t counted = n;
  EXPECT_GT(counted, 2u) << "the layout shows how far it has got";
  EXPECT_GE(reading, 2) << "the read shows how far it has got";
  EXPECT_LT(counted, seen.steps.size());
  for (int printed = 0; n < seen.steps.size(); ++n) {
    const QRegularExpressionMatch match = counting.match(seen.steps[n].text);
    ASSERT_TRUE(match.hasMatch()) << "every total shown is the PDF's: "
                                  << seen.steps[n].text.toStdString();
    EXPECT_GT(match.captured(1).toInt(), printed);
    printed = match.captured(1).toInt();
  }
  EXPECT_EQ(seen.steps.back().text,
            KavriTranslate(TranslationKeys::PDF_PAGES_WRITTEN).arg(pages).arg(pages));

  int at = 0;
  for (int i = 0; i < messages; i += 997) {
    const int found = text.indexOf(QStringLiteral("Mismatch at A%1 ").arg(i), at);
    ASSERT_GE(found, at) << i;
    at = found;
  }
  EXPECT_GT(text.indexOf(QStringLiteral("MEMORY_WALKING_ONES"), at), at);
  // The status pictures print from the printing thread too: the entry's big one and the
  // small ones of its rows.
  const QStringList images =
      PdfTool(QStringLiteral("pdfimages"), path_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_GE(images.size() - 2, 2) << images.join(QLatin1Char('\n')).toStdString();
}

// A step that tells nothing for a while (the read of the text, held here at a gate) still
// shows the window changing: its line counts the time it has been up, on the window's own
// timer, while the text before it and the bar stay where the step left them.
TEST_F(PdfExportProgressTest, WindowCountsItsTimeWhileAStepTellsNothing) {
  // What the read shows as it starts, before it has read anything.
  const QString step = KavriTranslate(TranslationKeys::PDF_LAYING_OUT) + QStringLiteral(" 0%");
  QStringList lines;
  std::vector<int> bars;
  {
    HeldGate gate(pdf_export::PrintingStage::kReading);
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!gate.Reached() || lines.size() >= 3) return;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<KavriProgressDialog*>(widget);
        if (window == nullptr || !window->isVisible()) continue;
        const QString line = window->text_label()->text();
        if (logtest::WithoutUpTime(line) != step && lines.isEmpty()) continue;
        if (!lines.isEmpty() && lines.back() == line) continue;
        lines.append(line);
        bars.push_back(window->progress_bar()->value());
      }
      // Two changes of the time seen: the printing goes on.
      if (lines.size() >= 3) gate.Release();
    });
    look.start();
    Export(EntryWithMessages(200));
  }
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  ASSERT_GE(lines.size(), 3) << lines.join(" | ").toStdString();
  for (int n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(lines[n].toStdString());
    EXPECT_EQ(logtest::WithoutUpTime(lines[n]), step);
    EXPECT_FALSE(logtest::UpTimeOf(lines[n]).isEmpty());
    EXPECT_EQ(bars[n], bars.front());
    if (n > 0) {
      EXPECT_GT(logtest::UpTimeOf(lines[n]), logtest::UpTimeOf(lines[n - 1]));
    }
  }
}

// While the PDF is written, a key and a click on the program's window do nothing, and its
// close request reaches it (the program asks before it closes): the export ends as it would
// have. (An Esc held back from the window stops the export, as the progress window's does.)
TEST_F(PdfExportProgressTest, InputAndCloseRequestsMeanwhileStartNothing) {
  bool sent = false;
  bool stayed = false;
  const Seen seen = Export(EntryWithMessages(1500), [&](KavriProgressDialog* window, int) {
    if (sent) return;
    sent = true;
    QTest::keyClick(main_.windowHandle(), Qt::Key_Return);
    QTest::mouseClick(main_.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      main_.button_->geometry().center());
    // A close request as the desktop makes one.
    main_.windowHandle()->close();
    QCoreApplication::processEvents();
    stayed = window->isVisible();
  });
  ASSERT_TRUE(sent);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(main_.keys_, 0);
  EXPECT_EQ(main_.clicks_, 0);
  EXPECT_EQ(main_.closes_, 1);
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  ASSERT_FALSE(seen.steps.empty());
  EXPECT_EQ(seen.steps.back().value, seen.steps.back().maximum);
  QFile pdf(path_);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
}

// The program closing while a PDF is written (its loops told to end) stops it soon, whether
// its parts are being laid out and printed or its last pages counted: the file of that name
// stays as it was, nothing else is left, and the export says it failed.
TEST_F(PdfExportProgressTest, ProgramClosingMeanwhileKeepsTheEarlierFile) {
  const HtmlLogEntry entry = EntryWithMessages(20000);
  const QRegularExpression laying_out(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(KavriTranslate(TranslationKeys::PDF_LAYING_OUT)) +
      QStringLiteral(" (\\d+)%")));
  const QRegularExpression counting(QRegularExpression::anchoredPattern(
      KavriTranslate(TranslationKeys::PDF_PAGES_WRITTEN)
          .arg(QStringLiteral("(\\d+)"), QStringLiteral("(\\d+)"))));
  // The pages are counted once the last part is laid out: in one part, from the first page.
  const struct {
    const char* what;
    qreal part_height;
    std::function<bool(const QString& text)> now;
  } cases[] = {
      // Past the read and the arrangement (the first fifth), into the layout.
      {"laying out", 0,
       [&](const QString& text) {
         const QRegularExpressionMatch at = laying_out.match(text);
         return at.hasMatch() && at.captured(1).toInt() >= 30;
       }},
      // Half the pages still to print: the window shows the last count after the work ends,
      // and a quit seen then comes too late to stop anything.
      {"counting the pages", 1e7,
       [&](const QString& text) {
         const QRegularExpressionMatch at = counting.match(text);
         return at.hasMatch() && at.captured(1).toInt() < at.captured(2).toInt() / 2;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pdf_export::SetLayoutLimitsForTesting(c.part_height, 0);
    results_.clear();
    WriteEarlierFile(dir_);
    // The window's line, looked at often.
    const qint64 stopped_ms = ExportClosedOnce(entry, [&](KavriProgressDialog* window) {
      return c.now(logtest::WithoutUpTime(window->text_label()->text()));
    });
    ASSERT_GE(stopped_ms, 0) << "the window never showed it";
    // Generous, for a loaded machine and the sanitizers: a stop only between the long steps
    // waits for a whole layout. bench/pdf_export_bench measures it.
    EXPECT_LT(stopped_ms, 5000);
    EXPECT_EQ(results_, "ERROR/LOG_SAVE_FAILED ");
    ExpectOnlyTheEarlierFile(dir_);
  }
}

// The read of the text into the printer's document is one step that cannot stop, and takes
// most of a minute for the longest entries (here it waits at a gate): a quit meanwhile ends
// the export at once, and the read, left to end on its own thread, writes nothing after.
TEST_F(PdfExportProgressTest, ProgramClosingWhileTheTextIsReadEndsTheExportAtOnce) {
  WriteEarlierFile(dir_);
  bool still_reading = false;
  qint64 stopped_ms = -1;
  {
    HeldGate gate(pdf_export::PrintingStage::kReading);
    stopped_ms = ExportClosedOnce(EntryWithMessages(200),
                                  [&](KavriProgressDialog*) { return gate.Reached(); });
    still_reading = gate.Release();
  }
  ASSERT_GE(stopped_ms, 0) << "the text was never read";
  EXPECT_TRUE(still_reading);
  // The read waits at the gate until it is released: any bound tells "at once" from waiting
  // for it, so this one is as generous as above, for a loaded machine and the sanitizers.
  EXPECT_LT(stopped_ms, 5000);
  EXPECT_EQ(results_, "ERROR/LOG_SAVE_FAILED ");
  ExpectOnlyTheEarlierFile(dir_);
}

// The folder ProgramEndChild exports into, set by the test that runs it.
constexpr char kEndFolder[] = "HARVEL_PDF_END_FOLDER";

// Run by ProgramEndsSoonAfterAnExportClosedInItsRead in a process of its own: a PDF export
// closed while its page is read (held at a gate that never opens), then the program's end.
TEST_F(PdfExportProgressTest, ProgramEndChild) {
  if (qEnvironmentVariableIsEmpty(kEndFolder)) GTEST_SKIP() << "run by ProgramEndsSoon...";
  path_ = qEnvironmentVariable(kEndFolder) + QStringLiteral("/entry.pdf");
  std::atomic<bool> reading{false};
  pdf_export::SetPrintingGateForTesting([&reading](pdf_export::PrintingStage stage, int) {
    if (stage != pdf_export::PrintingStage::kReading) return;
    reading = true;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  });
  const qint64 stopped_ms = ExportClosedOnce(EntryWithMessages(200),
                                             [&](KavriProgressDialog*) { return reading.load(); });
  std::printf("export ended %lld ms after the close: %s\n", static_cast<long long>(stopped_ms),
              results_.toUtf8().constData());
  EndKavri(7);
  ADD_FAILURE() << "the program's end waited for the read";
}

// The program's end after a PDF export closed in its read does not wait for the read: the
// export ends at once, the process soon after with the program's result, and the folder
// holds only the earlier file.
TEST_F(PdfExportProgressTest, ProgramEndsSoonAfterAnExportClosedInItsRead) {
  harvel_test::TempFolder folder;
  const QString dir = QString::fromStdString(folder.path());
  WriteEarlierFile(dir);
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kEndFolder, dir);
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=PdfExportProgressTest.ProgramEndChild")});
  ASSERT_TRUE(child.waitForFinished(60000)) << "the program waited for the read";
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 7) << out.toStdString();
  const QRegularExpressionMatch ended =
      QRegularExpression(QStringLiteral("export ended (-?\\d+) ms after the close: (.*)\n"))
          .match(out);
  ASSERT_TRUE(ended.hasMatch()) << out.toStdString();
  EXPECT_GE(ended.captured(1).toInt(), 0);
  EXPECT_LT(ended.captured(1).toInt(), 1000);
  EXPECT_EQ(ended.captured(2), QStringLiteral("ERROR/LOG_SAVE_FAILED "));
  ExpectOnlyTheEarlierFile(dir);
}

// While a PDF is printed, a page the window lays out takes the screen's layout, as tall as it
// is without an export, and so after it: the PDF's 96 DPI is the printing's own.
TEST_F(PdfExportProgressTest, WindowsPagesKeepTheScreensLayoutMeanwhile) {
  if (qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) == 96) {
    GTEST_SKIP() << "a screen of 96 DPI lays out as the PDF does";
  }
  const HtmlLogEntry shown = EntryWithMessages(300);
  const auto height = [&] {
    QTextEdit page;
    page.setHtml(shown.html_);
    page.document()->setTextWidth(400);
    return page.document()->size().height();
  };
  const qreal alone = height();
  // The printing waits, its first page laid out, until the window has laid its page out.
  qreal meanwhile = -1;
  bool measured = false;
  {
    HeldGate gate(pdf_export::PrintingStage::kFirstPageLaidOut);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (measured || !gate.Reached()) return;
      meanwhile = height();
      measured = true;
      gate.Release();
    });
    poll.start();
    Export(EntryWithMessages(1500));
  }
  EXPECT_EQ(results_, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  ASSERT_TRUE(measured);
  EXPECT_EQ(meanwhile, alone);
  EXPECT_EQ(height(), alone);
}

}  // namespace
