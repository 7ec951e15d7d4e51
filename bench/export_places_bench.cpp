// Export All over an earlier export of the same name: how long the step lasts in which the new
// export takes the earlier one's place, the time in which a process that ends leaves some of
// the new files beside some of the earlier ones.
//
// N entries (one run's module each, as the log screens read them) are exported once as the
// earlier export, then again, with other contents, over it. While the second export runs, a
// thread reads the file system's notices of the chosen folder and of the earlier companion and
// picture folders: the step runs from the first name an export file (page, picture, folder)
// takes there to the index taking its own. Reported: that step, the whole export's time, and
// the notices seen in the step. Each notice is dated when read, so a step shorter than the
// reading thread's wake-up shows as that.
//
// With --fsize-kb K the second export runs under a file-size limit of K KB, which the page of
// its middle entry passes: reported is how many of the earlier pages it replaced, and whether
// the index is still the earlier one.
//
//   export_places_bench --entries N [--repeat R] [--fsize-kb K]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QResource>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "support/BenchSupport.h"
#include "support/TempFolder.h"

namespace {

const QString kStatuses = QStringLiteral(":/kavri/Resources/Images/Statuses/");

// Bytes of a middle entry that no small limit lets through.
constexpr int kLongEntry = 256 * 1024;

QVector<HtmlLogEntry> Entries(int count, bool earlier) {
  QVector<HtmlLogEntry> entries;
  for (int n = 0; n < count; ++n) {
    HtmlLogEntry entry;
    entry.id_ = QString::number(1714521600 + 600 * n);
    entry.title_ = QStringLiteral("Memory");
    entry.date_ = QStringLiteral("5/1/2024 12:00:00 PM");
    entry.status_ = earlier ? ENTRY_FAILED : ENTRY_SUCCESS;
    entry.html_ =
        "<img src='" + kStatuses + (earlier ? "icn_Error_big.png" : "icn_OK_big.png") + "'>";
    for (int row = 0; row < 40; ++row) {
      entry.html_ += QStringLiteral("<p>%1 sector %2 read back</p>")
                         .arg(earlier ? QStringLiteral("earlier") : QStringLiteral("new"))
                         .arg(row * 7919 + n);
    }
    entries.push_back(entry);
  }
  return entries;
}

// Reads the notices of the folders it watches on a thread of its own, dating each when read.
class Notices {
 public:
  struct Notice {
    qint64 ns;
    int folder;
    uint32_t mask;
    std::string name;
  };
  explicit Notices(const QElapsedTimer& clock) : clock_(clock), fd_(inotify_init1(IN_CLOEXEC)) {
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
  }
  ~Notices() {
    Stop();
    close(fd_);
    close(stop_[0]);
    close(stop_[1]);
  }
  // The folder's notices from now on, told apart by `folder`; false when it cannot be watched.
  bool Watch(const QString& path, int folder) {
    const int watch = inotify_add_watch(fd_, QFile::encodeName(path).constData(),
                                        IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    if (watch < 0) return false;
    folders_.resize(std::max<size_t>(folders_.size(), static_cast<size_t>(watch) + 1), -1);
    folders_[static_cast<size_t>(watch)] = folder;
    return true;
  }
  void Start() {
    reader_ = std::thread([this] { Read(); });
  }
  void Stop() {
    if (!reader_.joinable()) return;
    const char byte = 0;
    if (write(stop_[1], &byte, 1) != 1) return;
    reader_.join();
  }
  const std::vector<Notice>& seen() const { return seen_; }

 private:
  void Read() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) continue;
      if ((ready[0].revents & POLLIN) != 0) {
        const ssize_t got = read(fd_, buffer, sizeof(buffer));
        const qint64 now = clock_.nsecsElapsed();
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          const size_t watch = static_cast<size_t>(event->wd);
          seen_.push_back({now, watch < folders_.size() ? folders_[watch] : -1, event->mask,
                           event->len > 0 ? std::string(event->name) : std::string()});
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        continue;
      }
      if ((ready[1].revents & POLLIN) != 0) return;
    }
  }

  const QElapsedTimer& clock_;
  const int fd_;
  int stop_[2];
  std::vector<int> folders_;
  std::vector<Notice> seen_;
  std::thread reader_;
};

enum Folder { CHOSEN, COMPANION, PICTURES };

ino_t InodeOf(const QString& path) {
  struct stat info;
  return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  int entries = 600;
  int repeat = 1;
  long fsize_kb = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--entries") == 0 && i + 1 < argc) {
      entries = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--fsize-kb") == 0 && i + 1 < argc) {
      fsize_kb = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: export_places_bench --entries N [--repeat R] [--fsize-kb K]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!harvel_test::UseProgramLook(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"))) return 1;
  const QVector<HtmlLogEntry> earlier = Entries(entries, true);
  QVector<HtmlLogEntry> later = Entries(entries, false);
  if (fsize_kb >= 0 && entries > 0)
    later[entries / 2].html_ += QString(kLongEntry, QLatin1Char('x'));
  bool ok = false;
  QString chosen;
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
        if (selected != nullptr) {
          *selected = KavriTranslate(TranslationKeys::HTML_FILES) + QStringLiteral("(*.html)");
        }
        return chosen;
      });
  ReportDialogs::SetResultDialogForTesting([&](QWidget*, mordu_service::InputRequest& request) {
    ok = request.type_ == mordu_service::REQUEST_INFORMATION;
    request.answer_ = mordu_service::ANSWER_OK;
  });
  std::vector<double> steps_us, exports_ms;
  for (int run = 0; run < repeat; ++run) {
    harvel_test::TempFolder out;
    const QString folder = QString::fromStdString(out.path());
    chosen = folder + QStringLiteral("/x.html");
    HtmlGenerator generator;
    QVector<HtmlLogEntry> first = earlier;
    generator.ExportAllLogEntries(first, "x", "H", "OK", "E", "FAIL");
    if (!ok) {
      std::fprintf(stderr, "the earlier export failed\n");
      return 1;
    }

    const ino_t earlier_folder = InodeOf(folder + "/x_files");
    QElapsedTimer clock;
    clock.start();
    Notices notices(clock);
    if (!notices.Watch(folder, CHOSEN) || !notices.Watch(folder + "/x_files", COMPANION) ||
        !notices.Watch(folder + "/x_files/images", PICTURES)) {
      std::fprintf(stderr, "the folders cannot be watched\n");
      return 1;
    }
    notices.Start();
    QVector<HtmlLogEntry> second = later;
    ok = false;
    struct rlimit limit;
    if (fsize_kb >= 0) {
      struct rlimit small;
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
      small = limit;
      small.rlim_cur = static_cast<rlim_t>(fsize_kb) * 1024;
      if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 1;
    }
    const qint64 began = clock.nsecsElapsed();
    generator.ExportAllLogEntries(second, "x", "H", "OK", "E", "FAIL");
    const qint64 ended = clock.nsecsElapsed();
    notices.Stop();
    if (fsize_kb >= 0) {
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
      int replaced = 0;
      for (const QString& page : QDir(folder + "/x_files").entryList({"*.html"}, QDir::Files)) {
        if (ReadAll(folder + "/x_files/" + page).contains("new sector")) ++replaced;
      }
      std::printf("%d entries under %ld KB: %s, %d of %d earlier pages replaced, index %s\n",
                  entries, fsize_kb, ok ? "written" : "failed", replaced, entries,
                  ReadAll(chosen).contains("icn_Error16x16") ? "earlier" : "new");
      continue;
    }
    if (!ok) {
      std::fprintf(stderr, "the export failed\n");
      return 1;
    }
    qint64 first_name = -1, index_name = -1;
    int in_step = 0;
    for (const Notices::Notice& notice : notices.seen()) {
      const bool named = (notice.mask & (IN_CREATE | IN_MOVED_TO)) != 0 &&
                         notice.name.rfind(".kavri-", 0) != 0 && notice.folder >= 0;
      if (!named) continue;
      if (first_name < 0) first_name = notice.ns;
      if (notice.folder == CHOSEN && notice.name == "x.html") index_name = notice.ns;
    }
    for (const Notices::Notice& notice : notices.seen()) {
      if (notice.ns >= first_name && notice.ns <= index_name) ++in_step;
    }
    if (first_name < 0 || index_name < 0) {
      std::fprintf(stderr, "no names were taken (%zu notices)\n", notices.seen().size());
      return 1;
    }
    steps_us.push_back((index_name - first_name) / 1e3);
    exports_ms.push_back((ended - began) / 1e6);
    const bool exchanged = InodeOf(folder + "/x_files") != earlier_folder;
    std::printf("%d entries: step %10.1f us (%d notices), export %8.1f ms, %s\n", entries,
                steps_us.back(), in_step, exports_ms.back(), exchanged ? "exchanged" : "in place");
  }
  if (steps_us.empty()) return 0;
  std::sort(steps_us.begin(), steps_us.end());
  std::sort(exports_ms.begin(), exports_ms.end());
  std::printf("median of %d: step %10.1f us, export %8.1f ms\n", repeat,
              steps_us[steps_us.size() / 2], exports_ms[exports_ms.size() / 2]);
  return 0;
}
