// An export of all entries over an earlier export of the same name: a failure partway, a stop
// or a kill at any moment leaves the earlier export (index, pages, pictures) as it was, or the
// whole new one, never a mix; what it leaves beside is put right by the next export of the name.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QResource>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/FileBeside.h"
#include "logs/export/ExportFolders.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

using harvel_test::TempFolder;

const QString kStatuses = QStringLiteral(":/kavri/Resources/Images/Statuses/");

// `count` entries that all share one id, so that two exports write pages of the same names;
// `kind` tells the two apart in every page and in the pictures they use.
QVector<HtmlLogEntry> Entries(const QString& kind, int count, int long_one = -1) {
  QVector<HtmlLogEntry> entries;
  const bool earlier = kind == QStringLiteral("earlier");
  for (int n = 0; n < count; ++n) {
    HtmlLogEntry entry;
    entry.id_ = QStringLiteral("run");
    entry.title_ = kind + QString::number(n);
    entry.date_ = QStringLiteral("5/1/2024 12:00:00 PM");
    entry.status_ = earlier ? ENTRY_FAILED : ENTRY_SUCCESS;
    entry.html_ = "<img src='" + kStatuses + (earlier ? "icn_Error_big.png" : "icn_OK_big.png") +
                  "'><p>" + kind + " page " + QString::number(n) + "</p>";
    if (n == long_one) entry.html_ += QString(100 * 1024, QLatin1Char('x'));
    entries.push_back(entry);
  }
  return entries;
}

// Everything under `folder`, hidden names included and links not followed: each path with the
// bytes of a file, "folder" or "link to" its target.
using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const QString& folder) {
  Snapshot shot;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const std::string name = QDir(folder).relativeFilePath(path).toStdString();
    if (info.isSymLink()) {
      shot[name] = "link to " + info.symLinkTarget().toStdString();
    } else if (info.isDir()) {
      shot[name] = "folder";
    } else {
      shot[name] = harvel_test::ReadFile(path.toStdString());
    }
  }
  return shot;
}

// The snapshot without the folders the export keeps beside the companion folder while it
// makes up the new one, and without what they hold.
Snapshot Visible(const Snapshot& shot) {
  Snapshot visible;
  for (const auto& entry : shot) {
    if (entry.first.rfind(".kavri-", 0) != 0) visible.insert(entry);
  }
  return visible;
}

// The export's own files: without the folder its user put in the companion folder, which
// follows the new folder in a step of its own.
Snapshot OfTheExport(const Snapshot& shot) {
  Snapshot own;
  for (const auto& entry : shot) {
    if (entry.first.rfind("x_files/mine", 0) != 0) own.insert(entry);
  }
  return own;
}

std::string Names(const Snapshot& shot) {
  std::string names;
  for (const auto& entry : shot) names += entry.first + " ";
  return names;
}

class ExportAllExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTestTranslations();
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    ReportDialogs::SetSaveFileChooserForTesting(
        [this](QWidget*, const QString&, const QString&, const QString&, QString* selected) {
          if (selected != nullptr) *selected = QStringLiteral("HTML files (*.html)");
          return answer_;
        });
    ReportDialogs::SetResultDialogForTesting([this](QWidget*, mordu_service::InputRequest& r) {
      dialogs_ += QString::fromStdString(r.title_ + "/" + r.text_ + " ");
      r.answer_ = mordu_service::ANSWER_OK;
    });
  }
  void TearDown() override {
    export_files::SetFolderExchangeForTesting(true);
    SetFilesWithoutNameForTesting(true);
    export_files::SetFolderMadeUpHookForTesting(nullptr);
    ReportDialogs::SetSaveFileChooserForTesting(nullptr);
    ReportDialogs::SetResultDialogForTesting(nullptr);
    QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
  }

  // Exports `entries` as "x.html" in `folder`; the result dialog's keys.
  QString Export(const QString& folder, QVector<HtmlLogEntry> entries) {
    dialogs_.clear();
    answer_ = folder + QStringLiteral("/x");
    HtmlGenerator generator;
    generator.ExportAllLogEntries(entries, "x", "H", "OK", "E", "FAIL");
    return dialogs_;
  }

  // An earlier export of 5 entries with what its user put beside it in its companion folder.
  void MakeEarlier(const QString& folder) {
    ASSERT_EQ(Export(folder, Entries("earlier", 5)), "H/OK ");
    ASSERT_TRUE(harvel_test::WriteFile((folder + "/x_files/notes.txt").toStdString(), "mine"));
    ASSERT_TRUE(harvel_test::WriteFile((folder + "/x_files/mine/a.txt").toStdString(), "a"));
  }

  QString answer_;
  QString dialogs_;
};

// The new export in place of the earlier: its index and pages, and beside them what it does
// not write of the earlier one (a page it has no entry for, the user's files, a picture it
// does not use), with nothing left beside the companion folder. The same where the file
// system has no exchange of two names or makes no file without a name.
TEST_F(ExportAllExchangeTest, NewExportTakesThePlaceOfTheEarlierWhole) {
  const struct {
    const char* what;
    bool exchange;
    bool unnamed;
  } cases[] = {
      {"exchanged", true, true},
      {"stepped aside", false, true},
      {"hidden files", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    const Snapshot earlier = Take(dir);
    export_files::SetFolderExchangeForTesting(c.exchange);
    SetFilesWithoutNameForTesting(c.unnamed);
    EXPECT_EQ(Export(dir, Entries("new", 3)), "H/OK ");
    const Snapshot now = Take(dir);
    EXPECT_EQ(Names(now),
              "x.html x_files x_files/images x_files/images/icn_Error16x16.png "
              "x_files/images/icn_Error_big.png x_files/images/icn_OK16x16.png "
              "x_files/images/icn_OK_big.png x_files/mine x_files/mine/a.txt "
              "x_files/notes.txt x_files/run0.html x_files/run1.html x_files/run2.html "
              "x_files/run3.html x_files/run4.html ");
    EXPECT_NE(now.at("x.html").find("<p>3 result(s)</p>"), std::string::npos);
    EXPECT_NE(now.at("x_files/run2.html").find("new page 2"), std::string::npos);
    for (const char* kept : {"x_files/run3.html", "x_files/images/icn_Error_big.png",
                             "x_files/notes.txt", "x_files/mine/a.txt"}) {
      EXPECT_EQ(now.at(kept), earlier.at(kept)) << kept;
    }
  }
}

// A page that cannot be written partway: the error dialog, and the earlier export byte for
// byte with nothing beside it. Once the cause is gone, the next export is whole.
TEST_F(ExportAllExchangeTest, FailurePartwayLeavesTheEarlierExportAsItWas) {
  enum Failure { FILE_SIZE_LIMIT, FOLDER_AT_A_PAGE_NAME };
  const struct {
    const char* what;
    Failure failure;
    bool unnamed;
  } cases[] = {
      {"file-size limit", FILE_SIZE_LIMIT, true},
      {"file-size limit, hidden files", FILE_SIZE_LIMIT, false},
      {"folder at a page's name", FOLDER_AT_A_PAGE_NAME, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const QString dir = QString::fromStdString(temp.path());
    MakeEarlier(dir);
    if (c.failure == FOLDER_AT_A_PAGE_NAME) {
      ASSERT_TRUE(QFile::remove(dir + "/x_files/run3.html"));
      ASSERT_TRUE(QDir().mkpath(dir + "/x_files/run3.html"));
    }
    const Snapshot earlier = Take(dir);
    SetFilesWithoutNameForTesting(c.unnamed);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    if (c.failure == FILE_SIZE_LIMIT) {
      struct rlimit small = limit;
      small.rlim_cur = 64 * 1024;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // The page of entry 4 is past the limit.
    const QString result = Export(dir, Entries("new", 8, 4));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(result, "E/FAIL ");
    EXPECT_EQ(Take(dir), earlier);

    if (c.failure == FOLDER_AT_A_PAGE_NAME) {
      ASSERT_TRUE(QDir(dir + "/x_files/run3.html").removeRecursively());
    }
    SetFilesWithoutNameForTesting(true);
    EXPECT_EQ(Export(dir, Entries("new", 8, 4)), "H/OK ");
    const Snapshot whole = Take(dir);
    EXPECT_EQ(Visible(whole), whole);
    EXPECT_NE(whole.at("x_files/run7.html").find("new page 7"), std::string::npos);
  }
}

// The child's side of the next test: an export of the new entries over the folder the parent
// names, killed after a delay from its start, or from the moment its new companion folder is
// whole beside the earlier one.
constexpr char kKilledFolder[] = "HARVEL_KILLED_EXCHANGE_FOLDER";
constexpr char kKilledDelay[] = "HARVEL_KILLED_EXCHANGE_DELAY_US";
constexpr char kKilledFromMadeUp[] = "HARVEL_KILLED_EXCHANGE_FROM_MADE_UP";
constexpr char kKilledStepAside[] = "HARVEL_KILLED_EXCHANGE_STEP_ASIDE";
constexpr int kKilledEntries = 150;

void KillAfter(long delay_us) {
  std::thread([delay_us] {
    usleep(static_cast<useconds_t>(delay_us));
    kill(getpid(), SIGKILL);
  }).detach();
}

TEST_F(ExportAllExchangeTest, KilledExportChild) {
  if (qEnvironmentVariableIsEmpty(kKilledFolder)) GTEST_SKIP() << "run by KilledExportAll...";
  const long delay_us = qEnvironmentVariable(kKilledDelay).toLong();
  export_files::SetFolderExchangeForTesting(qEnvironmentVariableIsEmpty(kKilledStepAside));
  if (qEnvironmentVariableIsEmpty(kKilledFromMadeUp)) {
    KillAfter(delay_us);
  } else {
    export_files::SetFolderMadeUpHookForTesting([delay_us] { KillAfter(delay_us); });
  }
  Export(qEnvironmentVariable(kKilledFolder), Entries("new", kKilledEntries));
  // Outlived the export: the parent finds the new one whole.
  _exit(0);
}

// A process killed at any moment of an export of all entries over an earlier one of other
// contents leaves the earlier export byte for byte or the whole new one; a folder it leaves
// beside the companion folder goes with the next export of the name, which is then whole.
TEST_F(ExportAllExchangeTest, KilledExportAllLeavesTheEarlierOrTheWholeNewExport) {
  // What the two ends look like: the earlier export, and the new one made over it.
  TempFolder reference;
  const QString reference_dir = QString::fromStdString(reference.path());
  MakeEarlier(reference_dir);
  const Snapshot earlier = Take(reference_dir);
  ASSERT_EQ(Export(reference_dir, Entries("new", kKilledEntries)), "H/OK ");
  const Snapshot whole = Take(reference_dir);

  const struct {
    bool from_made_up;
    std::vector<long> delays_us;
  } kills[] = {
      {false, {0, 30000, 100000, 300000}},
      {true, {0, 30, 100, 300, 1000, 3000}},
  };
  // The two moments between the ends, two calls apart: the new folder in place before its
  // index has taken its name, and, where names cannot be exchanged, the earlier folder gone
  // aside before the new one has come. Both are put right by the next export. The user's
  // folder follows the new folder only once its index has its name.
  const Snapshot whole_own = OfTheExport(whole);
  Snapshot index_unnamed = whole_own;
  index_unnamed["x.html"] = earlier.at("x.html");
  index_unnamed["x_files/.kavri-index"] = whole.at("x.html");
  const Snapshot folder_aside = {{"x.html", earlier.at("x.html")}};
  int kept_earlier = 0, made_whole = 0;
  for (const bool step_aside : {false, true}) {
    for (const auto& k : kills) {
      for (const long delay : k.delays_us) {
        SCOPED_TRACE(
            (step_aside ? "stepped aside, " : "exchanged, ") +
            std::string(k.from_made_up ? "from the folder made up, " : "from the start, ") +
            std::to_string(delay) + " us");
        TempFolder temp;
        const QString dir = QString::fromStdString(temp.path());
        MakeEarlier(dir);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kKilledFolder, dir);
        environment.insert(kKilledDelay, QString::number(delay));
        if (k.from_made_up) environment.insert(kKilledFromMadeUp, "1");
        if (step_aside) environment.insert(kKilledStepAside, "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ExportAllExchangeTest.KilledExportChild")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const Snapshot left = Visible(Take(dir));
        if (left == earlier) {
          ++kept_earlier;
        } else if (OfTheExport(left) == whole_own) {
          ++made_whole;
        } else if (left != index_unnamed && (!step_aside || left != folder_aside)) {
          ADD_FAILURE() << "neither export: " << Names(left);
        }
        EXPECT_EQ(Export(dir, Entries("new", kKilledEntries)), "H/OK ");
        EXPECT_EQ(Take(dir), whole);
      }
    }
  }
  // The kills fell both before and after the new export took its place.
  EXPECT_GT(kept_earlier, 0);
  EXPECT_GT(made_whole, 0);
}

}  // namespace
