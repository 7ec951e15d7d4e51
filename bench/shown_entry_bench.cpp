// Opening a log entry whose device property holds one long unbroken value: for values of
// 100 KB, 300 KB, 1 MB and 3 MB it reports the time to build the shown page from the entry,
// to set it into a text view set up as the log history's entry view, to its first paint, and
// to the end of the page painted (scrolled to the bottom), so that the whole page is laid out.
//
//   shown_entry_bench [--as-logged] [--kb N[,N...]] [--width W] [--height H] [--dpi D]
//                     [--grab FOLDER]
//
// --as-logged sets the entry's HTML as it is logged, without the shown page's pass: what the
// screens did before long words were broken and very long values cut. The figures are wall
// time of one opening each in a fresh view. --dpi sets the physical DPI the bucket comes from
// (96 by default); --grab saves the top and the bottom of each page as PNG files in FOLDER.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/KavriDpi.h"
#include "logs/HtmlGenerator.h"
#include "logs/LogGroup.h"
#include "logs/LogStatusBit.h"
#include "support/BenchSupport.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kWaitMs = 3600000;

// The first paint of a widget after Arm, on the clock of the measurement.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, const QElapsedTimer* clock) : clock_(clock) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && armed_ && painted_ns_ < 0) {
      painted_ns_ = clock_->nsecsElapsed();
    }
    return false;
  }
  void Arm() {
    painted_ns_ = -1;
    armed_ = true;
  }
  // The time of that paint in ms, or -1 when none came within `timeout_ms`.
  double WaitPainted(int timeout_ms) {
    if (!harvel_test::WaitUntil([&] { return painted_ns_ >= 0; }, timeout_ms)) return -1;
    armed_ = false;
    return painted_ns_ / 1e6;
  }

 private:
  const QElapsedTimer* clock_;
  bool armed_ = false;
  qint64 painted_ns_ = -1;
};

// One module with one device whose second property is `length` characters without a blank,
// as a module or a damaged log may write a dump.
LogGroup GroupWithLongValue(int length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string value(static_cast<size_t>(length), '0');
  for (int i = 0; i < length; ++i) value[static_cast<size_t>(i)] = kDigits[i % 16];
  LogGroup group;
  group.number_ = 1714564800;
  LogModule module;
  module.name_ = "STORAGE";
  module.status_ = LOG_STATUS_SUCCESS;
  LogDevice device;
  device.display_name_ = "DISK";
  device.properties_ = {
      {"UDI", "disk0"}, {"DUMP", value}, {"Vendor", "ANGLE"}, {"Style", "font-size:10px"}};
  device.result_code_ = "0";
  device.status_ = module.status_;
  module.devices_.emplace_back("disk0", device);
  group.modules_.emplace_back("STORAGE", module);
  return group;
}

struct Figures {
  int html_chars = 0;    // of the shown page
  double build_ms = 0;   // the shown page from the entry's HTML
  double set_ms = 0;     // setHtml
  double first_ms = 0;   // to the first paint
  double bottom_ms = 0;  // to the bottom of the page painted
};

bool Open(const HtmlLogEntry& entry, bool as_logged, QSize size, const QString& grab,
          Figures* figures) {
  QTextEdit view;
  QFont font = view.font();
  font.setPointSize(8);
  view.setFont(font);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setReadOnly(true);
  view.resize(size);
  view.show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

  QElapsedTimer clock;
  PaintWatch watch(view.viewport(), &clock);
  clock.start();
  const QString html = as_logged
                           ? KavriDpi::ScaleHtmlFontSizes(entry.html_)
                           : KavriDpi::ScaleHtmlFontSizes(HtmlGenerator::ShownHtml(entry.html_));
  figures->html_chars = html.size();
  figures->build_ms = clock.nsecsElapsed() / 1e6;
  watch.Arm();
  view.setHtml(html);
  figures->set_ms = clock.nsecsElapsed() / 1e6;
  view.viewport()->update();
  figures->first_ms = watch.WaitPainted(kWaitMs);
  if (figures->first_ms < 0) return false;
  if (!grab.isEmpty()) view.grab().save(grab + QStringLiteral("_top.png"));
  watch.Arm();
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  view.viewport()->update();
  figures->bottom_ms = watch.WaitPainted(kWaitMs);
  if (!grab.isEmpty()) view.grab().save(grab + QStringLiteral("_bottom.png"));
  return figures->bottom_ms >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  bool as_logged = false;
  double dpi = 96;
  QString grab;
  std::vector<int> sizes_kb = {100, 300, 1024, 3072};
  QSize size(780, 430);  // the entry view of the 800 x 600 window
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--as-logged") == 0) {
      as_logged = true;
    } else if (std::strcmp(argv[i], "--kb") == 0 && i + 1 < argc) {
      sizes_kb.clear();
      for (const QString& kb : QString::fromUtf8(argv[++i]).split(QLatin1Char(','))) {
        sizes_kb.push_back(kb.toInt());
      }
    } else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
      size.setWidth(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc) {
      size.setHeight(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
      dpi = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc) {
      grab = QString::fromUtf8(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: shown_entry_bench [--as-logged] [--kb N[,N...]] [--width W] "
                   "[--height H] [--dpi D] [--grab FOLDER]\n");
      return 2;
    }
  }
  KavriDpi::SetPhysicalDpiForTesting(dpi);

  std::printf("%s, view %d x %d, %d DPI\n", as_logged ? "as logged" : "shown page", size.width(),
              size.height(), KavriDpi::Instance()->dpi());
  std::printf("%8s %12s %10s %10s %12s %12s\n", "value", "page chars", "build ms", "set ms",
              "painted ms", "bottom ms");
  for (int kb : sizes_kb) {
    HtmlGenerator generator;
    const LogGroup group = GroupWithLongValue(kb * 1024);
    QVector<HtmlLogEntry> entries;
    generator.ReadLogGroup(entries, &group, 0, QStringLiteral("ALL"));
    Figures figures;
    const QString grab_name =
        grab.isEmpty() ? QString() : grab + QStringLiteral("/entry_%1kb").arg(kb);
    if (entries.isEmpty() || !Open(entries[0], as_logged, size, grab_name, &figures)) {
      std::printf("%6d KB  not painted\n", kb);
      return 1;
    }
    std::printf("%6d KB %12d %10.1f %10.1f %12.1f %12.1f\n", kb, figures.html_chars,
                figures.build_ms, figures.set_ms, figures.first_ms, figures.bottom_ms);
    std::fflush(stdout);
  }
  return 0;
}
