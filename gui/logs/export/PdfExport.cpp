// The PDF export of one entry: the page's text read in steps (PdfHtmlReading), arranged for
// print (PdfPageArrangement), laid out at 96 DPI (PdfLayoutDevice), in parts when it is taller than
// a layout measures (PdfParts), and printed (PdfPrinting) on a thread of its own under a progress
// window into a file without a name, which takes the chosen name only once checked whole
// (PdfPrintingFile).
#include "PdfExport.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFont>
#include <QPrinter>
#include <QSizeF>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ExportAside.h"
#include "PdfExportSeams.h"
#include "PdfHtmlReading.h"
#include "PdfLayoutDevice.h"
#include "PdfPageArrangement.h"
#include "PdfPrinting.h"
#include "PdfPrintingFile.h"
#include "core/AboutConstants.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/pages/HtmlGenerator.h"

// The DPI a text layout takes a pixel of its formats at: the screen's.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace pdf_export {
namespace {

// The seams of the tests, set before an export starts its printing thread.
struct TestSeams {
  std::mutex lock;
  std::function<int()> make_file;
  std::function<void(PrintingStage, int)> gate;
  qreal part_height = 0;
  qreal measurable = 0;
};
TestSeams& Seams() {
  static TestSeams seams;
  return seams;
}

}  // namespace

std::function<int()> PrintingFileForTesting() {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  return Seams().make_file;
}

void Gate(PrintingStage stage, int file) {
  std::function<void(PrintingStage, int)> gate;
  {
    const std::lock_guard<std::mutex> hold(Seams().lock);
    gate = Seams().gate;
  }
  if (gate) gate(stage, file);
}

qreal PartHeightForTesting() {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  return Seams().part_height;
}

qreal MeasurableForTesting() {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  return Seams().measurable;
}

namespace {

// The text of the progress window once `printed` of `pages` pages are printed.
QString PagesText(int printed, int pages) {
  const QString text = KavriTranslate(TranslationKeys::PDF_PAGES_WRITTEN);
  // A translation without its markers shows as it stands.
  return text.contains(QStringLiteral("%2")) ? text.arg(printed).arg(pages) : text;
}

// The text of the progress window while the pages are laid out: how far, once it is known.
QString LayingOutText(int done, int all) {
  const QString text = KavriTranslate(TranslationKeys::PDF_LAYING_OUT);
  if (all <= 0) return text;
  return text + QStringLiteral(" %1%").arg(static_cast<int>(qint64(done) * 100 / all));
}

// What the progress window shows of a PDF's export: the step under way and how far it has got
// in its text, and the whole export on its bar, of kBarWhole: the page's building up to
// kBarBuilt, the layout (the text read, arranged and laid out) up to kBarLaidOut, then the
// pages printed once all are counted, from wherever the bar stands by then. Each takes about
// that share of the time for the longest entries. The bar never goes back: each step starts
// where the one before ended.
constexpr int kBarWhole = 10000;
constexpr int kBarBuilt = 400;
constexpr int kBarLaidOut = 9950;
class PdfShown {
 public:
  // Set by the export's thread: the page is built, and the pages are all counted (how many).
  std::atomic<bool> built{false};
  std::atomic<int> pages{0};

  // On the window's thread.
  AsideShown Show(const AsideState& state) {
    QString text;
    qint64 bar = 0;
    const int all = pages;
    if (!built) {
      const AsideShown building = PageBuildingShown(state);
      text = building.text;
      if (building.maximum > 0) bar = qint64(kBarBuilt) * building.value / building.maximum;
    } else if (state.all > 0 && state.all == all) {
      const int printed = std::min(std::max(state.done, 0), all);
      if (counted_from_ < 0) {
        counted_from_ = printed;
        counted_bar_ = bar_;
      }
      text = PagesText(printed, all);
      const int left = all - counted_from_;
      bar = left > 0 ? counted_bar_ + qint64(kBarWhole - counted_bar_) *
                                          std::max(0, printed - counted_from_) / left
                     : kBarWhole;
    } else {
      text = LayingOutText(state.done, state.all);
      bar = kBarBuilt;
      if (state.all > 0) {
        bar += qint64(kBarLaidOut - kBarBuilt) * std::min(std::max(state.done, 0), state.all) /
               state.all;
      }
    }
    bar_ = std::max(bar_, static_cast<int>(std::min<qint64>(bar, kBarWhole)));
    return {text, bar_, kBarWhole};
  }

 private:
  int bar_ = 0;
  // The pages printed when they were first counted, and the bar then.
  int counted_from_ = -1;
  int counted_bar_ = 0;
};

// The texts at least this long are read with an estimate of how long the read takes, in
// characters; a shorter one reads in a fraction of a second.
constexpr int kEstimateAbove = 1 << 20;

// How long reading `text` into a document set up as `like` is likely to take, in ms: the
// time of a slice of its start, of at most kSampleLength characters, in proportion. The read
// is one step of Qt's, in proportion to the text; the slice, read under the same load, tells
// its pace. -1 for a text too short to need it.
constexpr int kSampleLength = 1 << 19;
// A whole text takes about this many times as long a character as a slice of it: 1.35 to
// 1.46 for entries of 50,000 to 500,000 messages, of 1,000 tests and of a device's messages.
constexpr double kWholePerSlice = 1.4;
qint64 ExpectedReadMs(const QString& text, const QTextDocument& like) {
  if (text.size() <= kEstimateAbove) return -1;
  const int cut = text.lastIndexOf(QLatin1Char('<'), std::min(kSampleLength, text.size() / 64));
  if (cut <= 0) return -1;
  QElapsedTimer clock;
  clock.start();
  {
    QTextDocument sample(nullptr);
    sample.setUndoRedoEnabled(false);
    sample.setDefaultFont(like.defaultFont());
    sample.setPageSize(QSizeF(0, 0));
    sample.setHtml(text.left(cut));
  }
  return std::max<qint64>(
      1, static_cast<qint64>(kWholePerSlice * clock.elapsed() * text.size() / cut));
}

// A printing on a thread of its own, and what it last told. The export's thread relays it to
// the window and lets it go when told to stop: the read of the text is one step of Qt's that
// cannot stop, and may take most of a minute for the longest entries, so the export does not
// wait for it. A printing let go stops at its next step and leaves nothing.
class PrintingJob {
 public:
  enum class Stage { kStarting, kReading, kArranging, kLayingOut, kPages, kPlacing, kEnded };
  struct News {
    Stage stage = Stage::kStarting;
    // Of the stage's thousandths: `done`, on the way to `then` over a step expected to take
    // `expected_ms` and under way for `step_ms`, which tells nothing until it ends.
    int done = 0;
    int then = 0;
    qint64 expected_ms = 0;
    qint64 step_ms = 0;
    int printed = 0;  // the pages printed, once all are counted
    int pages = 0;    // all the pages, once counted
    bool ok = false;
  };

  // Told by the printing; each is false once the printing is let go.
  bool Tell(Stage stage, int done = 0, int then = -1, qint64 expected_ms = 0) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (let_go_) return false;
    news_.stage = stage;
    news_.done = done;
    news_.then = then < 0 ? done : then;
    news_.expected_ms = expected_ms;
    if (expected_ms > 0) step_clock_.start();
    ++version_;
    told_.notify_all();
    return true;
  }
  bool Printed(int printed, int pages) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (let_go_) return false;
    news_.stage = Stage::kPages;
    news_.printed = printed;
    news_.pages = pages;
    ++version_;
    told_.notify_all();
    return true;
  }
  // Whether the printed file may take its name: never once let go, and the printing is not let
  // go after.
  bool MayPlace() { return Tell(Stage::kPlacing); }
  void End(bool ok) {
    const std::lock_guard<std::mutex> hold(lock_);
    news_.stage = Stage::kEnded;
    news_.ok = ok && !let_go_;
    told_.notify_all();
  }

  // The latest news, after waiting up to `ms` for a change.
  News Wait(int ms) {
    std::unique_lock<std::mutex> hold(lock_);
    told_.wait_for(hold, std::chrono::milliseconds(ms),
                   [&] { return version_ != seen_ || news_.stage == Stage::kEnded; });
    seen_ = version_;
    News news = news_;
    if (news.expected_ms > 0) news.step_ms = step_clock_.elapsed();
    return news;
  }
  // Lets the printing go, unless its file is taking its name: then it is waited for.
  bool LetGo() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (news_.stage == Stage::kPlacing || news_.stage == Stage::kEnded) return false;
    let_go_ = true;
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable told_;
  News news_;
  quint64 version_ = 0;
  quint64 seen_ = 0;
  bool let_go_ = false;
  QElapsedTimer step_clock_;
};

// How often the printing tells how far its arrangement has got, in ms.
constexpr qint64 kTellEvery = 50;

// `text` printed as a PDF to `path`, on a printing thread of its own that tells `job`. The
// text goes once it is read.
bool PrintPdf(QString text, const QString& path, PrintingJob& job) {
  PdfPrintingFile printing;
  if (!printing.Open()) return false;
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setResolution(kLayoutDpi);
  printer.setOutputFileName(printing.PrinterPath());
  printer.setOutputFormat(QPrinter::PdfFormat);
  PdfLayoutDevice device(printer, qt_defaultDpiY());
  QTextDocument document(nullptr);
  document.setUndoRedoEnabled(false);
  const QFont number_font = document.defaultFont();
  document.setDefaultFont(AtLayoutDpi(number_font, device.dpi()));
  // No page size: nothing is laid out until the document is whole and on the printer.
  document.setPageSize(QSizeF(0, 0));
  document.documentLayout()->setPaintDevice(&device);
  if (!job.Tell(PrintingJob::Stage::kReading)) return false;
  Gate(PrintingStage::kReading, -1);
  const auto share = [&text](qint64 characters) {
    return static_cast<int>(characters * kArrangedShares / std::max<qint64>(1, text.size()));
  };
  const ReadGoOn reading = [&](qint64 done, qint64 then, qint64, qint64 expected_ms) {
    return job.Tell(PrintingJob::Stage::kReading, share(done), share(then),
                    std::max<qint64>(0, expected_ms));
  };
  const ReadEstimate estimate = [&document](const QString& html) {
    return ExpectedReadMs(html, document);
  };
  bool stepped = false;
  const auto first_read = [&stepped](QTextDocument& first) {
    stepped = true;
    TakeLongTestsTablesOutEarly(first);
  };
  if (!ReadHtmlInSteps(document, text, kParagraphsPerStep, reading, estimate, first_read)) {
    return false;
  }
  text = QString();
  // What a read in steps and the page's text took and gave back goes back to the system before
  // the arrangement grows the document: else the peak is theirs and the document's at once. A
  // page read at once is left as it was: its memory comes back to its own layout.
  if (stepped) malloc_trim(0);
  // Told no more often than kTellEvery, but for a step that tells nothing until it ends.
  QElapsedTimer told;
  told.start();
  const GoOn go_on = [&](int done, int then, qint64 expected_ms) {
    if (expected_ms <= 0 && !told.hasExpired(kTellEvery)) return true;
    told.restart();
    return job.Tell(PrintingJob::Stage::kArranging, done, then, expected_ms);
  };
  if (!job.Tell(PrintingJob::Stage::kArranging) ||
      !ArrangeForPrint(document, printer.width(), go_on)) {
    return false;
  }
  if (stepped) malloc_trim(0);
  PrintingProgress progress;
  progress.laying_out = [&job](int done) { return job.Tell(PrintingJob::Stage::kLayingOut, done); };
  progress.pages = [&job](int printed, int pages) { return job.Printed(printed, pages); };
  bool whole = false;
  if (!PrintDocument(document, device, number_font, printer, progress, &whole)) return false;
  if (!whole || printer.printerState() == QPrinter::Aborted ||
      printer.printerState() == QPrinter::Error) {
    return false;
  }
  Gate(PrintingStage::kPrinted, printing.fd());
  return job.MayPlace() && printing.PutInPlace(path);
}

// The printings still running, let go or not, and the threads of those let go, for the
// program's end.
struct Printings {
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
  std::vector<QThread*> let_go;
};
Printings& RunningPrintings() {
  static Printings* printings = new Printings;  // used by threads that may outlive main
  return *printings;
}

// Takes the threads of the printings let go that have ended.
void TakeEndedThreads() {
  Printings& printings = RunningPrintings();
  std::vector<QThread*> ended;
  {
    const std::lock_guard<std::mutex> hold(printings.lock);
    const auto running = std::stable_partition(
        printings.let_go.begin(), printings.let_go.end(),
        [&](QThread* thread) { return printings.running > 0 && !thread->isFinished(); });
    ended.assign(running, printings.let_go.end());
    printings.let_go.erase(running, printings.let_go.end());
  }
  for (QThread* thread : ended) {
    thread->wait();
    delete thread;
  }
}

// The window's bar while the pages are not all known, of kLayoutShares: the read of the text,
// then its arrangement, each as long as the other for the longest entries, then the layout.
constexpr int kReadEnd = 100;
constexpr int kArrangedEnd = 200;

// How often the export's thread relays the printing's news, in ms.
constexpr int kRelayEveryMs = 20;

// Where a stage has got of its thousandths: within a step that tells nothing, as far as the
// time it has taken of the time expected, and short of its end however long it takes.
int StageDone(const PrintingJob::News& news) {
  if (news.then <= news.done || news.expected_ms <= 0) return news.done;
  const qint64 ms = std::min(news.step_ms, news.expected_ms);
  return news.done + static_cast<int>((news.then - news.done) * ms * 19 / 20 / news.expected_ms);
}

// `text` printed as a PDF to `path` on a thread of its own, `progress` told on this thread:
// the read, the arrangement and the layout as shares of kLayoutShares, then the pages.
bool PrintAside(QString text, const QString& path, const PrintingProgress& progress) {
  TakeEndedThreads();
  const auto job = std::make_shared<PrintingJob>();
  {
    const std::lock_guard<std::mutex> hold(RunningPrintings().lock);
    ++RunningPrintings().running;
  }
  std::unique_ptr<QThread> thread(QThread::create([job, text = std::move(text), path]() mutable {
    job->End(PrintPdf(std::move(text), path, *job));
    Printings& printings = RunningPrintings();
    const std::lock_guard<std::mutex> hold(printings.lock);
    --printings.running;
    printings.ended.notify_all();
  }));
  thread->start();
  // A printing let go leaves its thread to the program's end, or to the next printing.
  const auto let_go = [&thread] {
    const std::lock_guard<std::mutex> hold(RunningPrintings().lock);
    RunningPrintings().let_go.push_back(thread.release());
  };
  const auto between = [](int from, int to, int done) {
    return from + (to - from) * done / kArrangedShares;
  };
  for (;;) {
    const PrintingJob::News news = job->Wait(kRelayEveryMs);
    bool go_on = true;
    switch (news.stage) {
      case PrintingJob::Stage::kStarting:
        go_on = progress.arranging();
        break;
      case PrintingJob::Stage::kReading:
        go_on = progress.laying_out(between(0, kReadEnd, StageDone(news)));
        break;
      case PrintingJob::Stage::kArranging:
        go_on = progress.laying_out(between(kReadEnd, kArrangedEnd, StageDone(news)));
        break;
      case PrintingJob::Stage::kLayingOut:
        go_on = progress.laying_out(kArrangedEnd +
                                    (kLayoutShares - kArrangedEnd) * news.done / kLayoutShares);
        break;
      case PrintingJob::Stage::kPages:
      case PrintingJob::Stage::kPlacing:
        go_on = news.pages <= 0 || progress.pages(news.printed, news.pages);
        break;
      case PrintingJob::Stage::kEnded:
        thread->wait();
        // The last count, however soon after the one before it came.
        if (news.pages > 0) progress.pages(news.printed, news.pages);
        return news.ok;
    }
    if (!go_on && job->LetGo()) {
      let_go();
      return false;
    }
  }
}

}  // namespace

bool WaitForPrintingsLetGo(int ms) {
  Printings& printings = RunningPrintings();
  std::unique_lock<std::mutex> hold(printings.lock);
  const auto none = [&] { return printings.running == 0; };
  bool ended = true;
  if (ms < 0) {
    printings.ended.wait(hold, none);
  } else {
    ended = printings.ended.wait_for(hold, std::chrono::milliseconds(ms), none);
  }
  hold.unlock();
  TakeEndedThreads();
  return ended;
}

void SetPrintingFileForTesting(std::function<int()> make) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().make_file = std::move(make);
}

void SetPrintingGateForTesting(std::function<void(PrintingStage stage, int file)> gate) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().gate = std::move(gate);
}

void SetLayoutLimitsForTesting(double part_height, double measurable) {
  const std::lock_guard<std::mutex> hold(Seams().lock);
  Seams().part_height = part_height;
  Seams().measurable = measurable;
}

}  // namespace pdf_export

bool HtmlGenerator::SaveEntryAsPdf(HtmlLogEntry& entry, QString path) {
  return SaveEntryAsPdf([&entry] { return entry; }, path);
}

bool HtmlGenerator::SaveEntryAsPdf(const EntryBuilder& build, QString path) {
  // The window says how far the page's building has got until it is built, then how far its
  // layout has got, and counts the pages once they are all known.
  pdf_export::PdfShown shown;
  std::atomic<bool>& built = shown.built;
  std::atomic<int>& pages = shown.pages;
  return RunAside(
      KavriTranslate(TranslationKeys::SAVING_PDF),
      [&shown](const AsideState& state) { return shown.Show(state); },
      [&](const AsideProgress& told) {
        const QString head = QStringLiteral("<h1 style='font-family: ") + font_family_ +
                             QStringLiteral(";'>") + QStringLiteral("<style>body{font: 1em ") +
                             font_family_ + QStringLiteral(";}</style>") +
                             AboutConstants::PRODUCT_TITLE + QStringLiteral(" - Log</h1> <br>");
        // Built here, off the window's thread; the entry goes once its text is in this one.
        QString text = build().html_;
        // A build cut short by a stop is thrown away as it is.
        if (AsideStopping()) return false;
        // In the body's own buffer: for a long entry, copying it whole behind the head would
        // take as long as a stop may.
        text.prepend(head);
        built = true;
        pdf_export::PrintingProgress progress;
        progress.arranging = [&told] { return told(0, 0); };
        progress.laying_out = [&told](int done) { return told(done, pdf_export::kLayoutShares); };
        progress.pages = [&told, &pages](int printed, int all) {
          pages = all;
          return told(printed, all);
        };
        return told(0, 0) && pdf_export::PrintAside(std::move(text), path, progress);
      });
}
