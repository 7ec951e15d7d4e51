// A file-size limit (ulimit -f) met while a PDF is written acts as a full disk: the export
// says it failed and the earlier file stays. The test leaves SIGXFSZ as the program has it, so
// that a write past the limit ends the process unless the program itself keeps it from that.
#include <QDir>
#include <QResource>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

#include "PdfTools.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlGenerator.h"
#include "mordu_service/InputRequest.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestTranslations.h"

namespace {

// A file-size limit of `bytes`, as "ulimit -f" sets it, for as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &was_);
    rlimit limit = was_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &was_); }

 private:
  rlimit was_{};
};

TEST(PdfFileSizeLimit, AnExportPastTheLimitShowsTheErrorAndKeepsTheEarlierFile) {
  InstallTestTranslations();
  ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  harvel_test::TempFolder temp;
  const QString dir = QString::fromStdString(temp.path());
  const QString path = dir + QStringLiteral("/entry.pdf");
  QString dialogs;
  const logtest::ChosenPdf chosen(&path, [&dialogs](const mordu_service::InputRequest& r) {
    dialogs += logtest::TitleAndText(r);
  });
  auto export_entry = [](HtmlLogEntry entry) {
    HtmlGenerator generator;
    generator.ExportLogEntry(entry, 0, "harvel_diagnostics_log.html", "LOG_SAVED_HEADER",
                             "LOG_SAVED_OK", "ERROR", "LOG_SAVE_FAILED");
  };
  // Far more than the limit lets through.
  const HtmlLogEntry entry = logtest::EntryWithMessages(1500);
  ASSERT_TRUE(harvel_test::WriteFile(path.toStdString(), "earlier"));
  {
    FileSizeLimit limit(80 * 512);
    export_entry(entry);
  }
  EXPECT_EQ(dialogs, "ERROR/LOG_SAVE_FAILED ");
  EXPECT_EQ(harvel_test::ReadFile(path.toStdString()), "earlier");
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("entry.pdf")});
  // The program goes on: without the limit the same entry is saved.
  dialogs.clear();
  export_entry(entry);
  EXPECT_EQ(dialogs, "LOG_SAVED_HEADER/LOG_SAVED_OK ");
  EXPECT_EQ(harvel_test::ReadFile(path.toStdString()).substr(0, 5), "%PDF-");
  QResource::unregisterResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc"));
}

}  // namespace
