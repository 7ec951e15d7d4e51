#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <string>
#include <vector>

#include "core/KavriGuiExport.h"
#include "logs/reading/AsideProgress.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogGroup.h"
#include "logs/reading/LogMessage.h"
#include "logs/reading/ShownLengths.h"
#include "logs/reading/ToolExecutionLog.h"

namespace mordu_service {
class SystemComponentView;
}

// Big status pictures of the entry headers; exports copy them beside the page.
inline const QString STATUS_ICON_OK_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK_big.png");
inline const QString STATUS_ICON_ERROR_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error_big.png");
inline const QString STATUS_ICON_UNSUPPORTED_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Unsupported_big.png");
inline const QString STATUS_ICON_WARNING_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Warning_big.png");
inline const QString STATUS_ICON_ABORTED_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Aborted_big.png");
inline const QString STATUS_ICON_INVALID_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Invalid_big.png");
inline const QString STATUS_ICON_BROKEN_BIG =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Broken_big.png");

// Tags that exported pages turn into spans (browsers would keep the result code cell's
// preformatted block on a line of its own).
inline const QString PRE_OPEN_TAG = QStringLiteral("<pre");
inline const QString PRE_CLOSE_TAG = QStringLiteral("pre>");
inline const QString SPAN_OPEN_TAG = QStringLiteral("<span");
inline const QString SPAN_CLOSE_TAG = QStringLiteral("span>");

// The resource folder of all status pictures, and the picture folder of every export.
inline const QString STATUS_ICONS_FOLDER = QStringLiteral(":/kavri/Resources/Images/Statuses/");
inline const QString EXPORT_IMAGES_FOLDER = QStringLiteral("images");

// What a screen shows of a page (ShownHtml, ShowPage). The text view lays a page out in a time
// that grows with its text, its rows and its paragraphs, so a shown page spends at most
// SHOWN_PAGE_LENGTH: one for each character of text and SHOWN_BLOCK_COST for each row, table and
// paragraph. A text shows at most SHOWN_VALUE_LENGTH characters, so that one long value leaves
// most of the page to the lists after it; the text that reaches the limit is shown up to there.
// Either is followed by SHOWN_TEXT_CUT_MARK in italics with the number of its characters left
// out (%1). A later text is shown whole while it is no longer than SHOWN_SHORT_TEXT_LENGTH (a
// name, a label, a result), else as the mark alone. After the limit a row, table or paragraph
// is shown only while it holds a status picture (the entry's, a device's and a test's headers)
// and a second SHOWN_PAGE_LENGTH lasts; the others in a row are left out, in their place one
// mark of how many rows or messages are not shown (SHOWN_LIST_CUT_MARK). Each list (the rows
// of a table, the paragraphs and tables of a cell) shows its first SHOWN_LIST_ITEMS items, so
// that what follows a long list is shown as usual while the page lasts. A mark costs as a row
// does. One character's layout grows with the combining marks on it, so a text is cut the
// same way before the mark past SHOWN_MARKS_IN_A_ROW in a row. Exports write every text as logged.
// A device is told apart by its Device ID and, where logged, its slot: after the limit those
// rows are kept as the status pictures are (SHOWN_IDENTITY_KEYS), and a device's header or a
// tests frame is shown only while SHOWN_KEPT_RESERVE is left of the second limit, which pays
// for a header with those rows, or a frame with its first test, and the mark before either.
// A device left out so leaves out every one after it, counted in one mark.
inline constexpr int SHOWN_PAGE_LENGTH = 150000;
inline constexpr int SHOWN_BLOCK_COST = 150;
inline constexpr int SHOWN_LIST_ITEMS = 200;
// What a cut value leaves holds a device's rows and two lists of SHOWN_LIST_ITEMS messages.
inline constexpr int SHOWN_VALUE_LENGTH = 20000;
// A device's header is a table and a row, which both limits together last for this many of;
// every device after it is left out.
inline constexpr int SHOWN_DEVICES = 2 * SHOWN_PAGE_LENGTH / (2 * SHOWN_BLOCK_COST) + 1;
inline constexpr int SHOWN_SHORT_TEXT_LENGTH = 200;
inline constexpr int SHOWN_KEPT_RESERVE = 10 * (SHOWN_BLOCK_COST + SHOWN_SHORT_TEXT_LENGTH);
inline const char* const SHOWN_IDENTITY_KEYS[] = {"UDI", "SLOT"};
inline constexpr int SHOWN_MARKS_IN_A_ROW = 30;
inline const QString SHOWN_TEXT_CUT_MARK =
    QStringLiteral(" ... (value cut: %1 characters not shown; an export keeps them)");
inline const QString SHOWN_LIST_CUT_MARK =
    QStringLiteral("... (list cut: %1 not shown; an export keeps them)");
inline const QString SHOWN_ROWS = QStringLiteral("%1 rows");
inline const QString SHOWN_ONE_ROW = QStringLiteral("1 row");
inline const QString SHOWN_MESSAGES = QStringLiteral("%1 messages");
inline const QString SHOWN_ONE_MESSAGE = QStringLiteral("1 message");
// A word longer than a line is laid out in a time that grows with its square: each line looks
// for the word's end before it breaks the word anywhere. A word of more than LONG_WORD_LENGTH
// characters is shown with a place to break (SHOWN_BREAK_HTML) after every
// SHOWN_BREAK_SPACING characters, which copying leaves out; other words wrap as usual.
inline constexpr int LONG_WORD_LENGTH = 1000;
inline constexpr int SHOWN_BREAK_SPACING = 16;

class HtmlGeneratorTestAccess;
class QTextEdit;

// Turns what the service logged, device and BIOS information and tool reports into the
// HTML of the program's log pages, and exports entries and pages to files. A plain value
// class; one object must not be used from two threads at once (ReadLogGroup changes the
// translation context while it runs).
//
// Every text that comes from the log or the service is HTML-escaped after it has been
// looked up, so that a device string such as "<script>" stays text in a browser.
class KAVRI_GUI_EXPORT HtmlGenerator {
 public:
  HtmlGenerator();
  HtmlGenerator(const HtmlGenerator& other);
  HtmlGenerator& operator=(const HtmlGenerator& other);
  ~HtmlGenerator();

  void set_translation_context(QString context) { translation_context_ = context; }
  QString translation_context() const { return translation_context_; }

  // One entry per module of `group`; false only for a null group.
  bool ReadLogGroup(QVector<HtmlLogEntry>& entries, const LogGroup* group, qint64 time,
                    QString module_filter);
  // The entries ReadLogGroup gives with the filter "ALL", all but their html_, which stays
  // empty: for lists that build an entry's HTML only when it is shown.
  bool ReadLogGroupHeads(QVector<HtmlLogEntry>& entries, const LogGroup* group);
  // The entries ReadLogGroup gives with the filter "ALL", with html_ the page as the log
  // screens show it (ShownHtml of the whole page), built in a time that grows with what is
  // shown rather than with what the group holds. Show it with ShowShownPage. `lengths`: for
  // a group of one module read short (LogEntryRecords::Group), how long its lists are.
  bool ReadShownLogGroup(QVector<HtmlLogEntry>& entries, const LogGroup* group,
                         const ShownLengths* lengths = nullptr);
  // One entry joining the bodies of the given entries, each under its module caption.
  HtmlLogEntry CreateLogEntryAllModules(QVector<HtmlLogEntry> entries);
  QString GenerateDeviceHeader(QString name);
  // The page `html` (an entry's html_) as the log screens show it: see SHOWN_PAGE_LENGTH.
  // Tags, their attributes and entities stay whole; what is shown of a text is the text as
  // logged up to its cut, with places to break its long words; items left out leave a mark.
  static QString ShownHtml(const QString& html);
  // How the name cells of the rows that tell a device apart read in a page (ShownPage).
  static QStringList ShownIdentityMarks();
  // Shows the page `html` in `view` as every log screen does: ShownHtml, wrapped between
  // words, with the font sizes of the DPI. Copying it needs a LogTextEdit.
  static void ShowPage(QTextEdit* view, const QString& html);
  // The same for a page that is already as shown (ReadShownLogGroup).
  static void ShowShownPage(QTextEdit* view, const QString& shown_html);

  // Exports; each asks for the file name, writes and shows the result with the caller's
  // translation keys. A cancelled chooser does nothing. The chooser and the result stay on
  // the calling (window's) thread; the files are written on a thread of their own under a
  // progress window (RunAside), so the entries, the body and this generator must not change
  // until the call returns.
  void ExportLogEntry(HtmlLogEntry& entry, int index, const QString& default_name,
                      const QString& ok_title, const QString& ok_text, const QString& error_title,
                      const QString& error_text);
  // Builds an entry with its html_. Run on the export's thread: it may read what the window's
  // thread leaves alone while the export runs, and touches no widget.
  using EntryBuilder = std::function<HtmlLogEntry()>;
  // The same for an entry that `build` makes once the file is chosen, so that a long entry is
  // built while the window shows how far the export has got.
  void ExportLogEntry(const EntryBuilder& build, int index, const QString& default_name,
                      const QString& ok_title, const QString& ok_text, const QString& error_title,
                      const QString& error_text);
  void ExportAllLogEntries(QVector<HtmlLogEntry>& entries, const QString& default_name,
                           const QString& ok_title, const QString& ok_text,
                           const QString& error_title, const QString& error_text);
  // The same for entries whose html_ is left empty: html(n) builds entry n's when its page is
  // written, on the export's thread (as an EntryBuilder), so that a long list is never held as
  // HTML at once.
  void ExportAllLogEntries(QVector<HtmlLogEntry>& entries, const std::function<QString(int)>& html,
                           const QString& default_name, const QString& ok_title,
                           const QString& ok_text, const QString& error_title,
                           const QString& error_text);
  // The same, where sizes[n] tells how much entry n holds (its record's length, say; missing
  // sizes count as none): the window's bar then shows the share of the whole work done, and a
  // long entry among short ones moves it as its page gets on.
  void ExportAllLogEntries(QVector<HtmlLogEntry>& entries, const std::function<QString(int)>& html,
                           const QVector<qint64>& sizes, const QString& default_name,
                           const QString& ok_title, const QString& ok_text,
                           const QString& error_title, const QString& error_text);
  void ExportHtml(const QString& html, const QString& default_name, const QString& ok_title,
                  const QString& ok_text, const QString& error_title, const QString& error_text,
                  const QString& title_key);

  // The moments of an HTML export at which a test may change what lies on disk: the folder
  // named has just been opened (made when missing), and nothing has been written into it.
  enum ExportStep { EXPORT_COMPANION_FOLDER_READY, EXPORT_IMAGES_FOLDER_READY };
  // One process-wide hook, called at every step; an empty function removes it.
  static void SetExportStepHookForTesting(std::function<void(ExportStep)> hook);

  // Device and BIOS information.
  bool ReadSystemComponentInformation(QString& html, mordu_service::SystemComponentView* component,
                                      bool with_header);
  // labels: the seven label keys (model, serial number, vendor, manufacturer, BIOS
  // version, processor label, processor manufacturer); four suffice when not `full`.
  // False, html unchanged, without a BIOS record or with too few labels.
  bool ReadBiosInformation(QString& html, std::vector<std::string>& labels, bool full);

  // A tool plug-in's report; false for a null log.
  bool ReadToolExecutionLog(QString& html, ToolExecutionLog_* log);

 private:
  friend class HtmlGeneratorTestAccess;

  // What an entry's page is written into: the whole page, or the page as shown.
  class EntryPageWriter;
  enum EntryHtml { NO_HTML, WHOLE_HTML, SHOWN_HTML };

  bool ReadLogGroupEntries(QVector<HtmlLogEntry>& entries, const LogGroup* group, qint64 time,
                           QString module_filter, EntryHtml html,
                           const ShownLengths* lengths = nullptr);
  // Writes one device's sections, whose lists are as long as `lengths` says; false when
  // nothing of it or after it can be shown, given the rows a user would see in it and in the
  // devices after it.
  bool WriteDevice(EntryPageWriter& page, const LogDevice& device,
                   const ShownDeviceLengths& lengths, size_t rows_from_here);

  QString GetTranslatedToken(const QString& key);
  QString GetTranslatedToken(const std::string& key);
  QString RemovePontuaction(std::string text);
  QString LocaleSafeTimeToString(qint64 time);

  void InsertProperty(QString& html, QString name, QString value, QString background,
                      QString name_cell_attributes, QString value_cell_attributes);
  void InsertDeviceHeader(QString& html, QString name);
  void InsertDeviceHeader(QString& html, QString name, QString code, int flags, bool broken,
                          bool show_code);
  QString CreateLogEntryHeader(HtmlLogEntry& entry, int flags, bool return_only, QString title,
                               QString subtitle);
  void InsertTestResult(QString& html, QString name, QString result_word, QString start_text,
                        QString end_text, QString duration, QString background,
                        const std::vector<LogMessage>& messages);
  // The three parts of a test row: up to its messages, one message, and after them.
  void BeginTestRow(QString& html, const QString& name, const QString& start_text,
                    const QString& background);
  void InsertTestMessage(QString& html, const LogMessage& message);
  void EndTestRow(QString& html, const QString& result_word, const QString& duration);
  void InsertModuleHeader(QString& html, QString name);
  void BeginTable(QString& html);
  void EndTable(QString& html);
  void BreakLines(QString& html, int count);
  void BeginIdent(QString& html, QString width, int count);
  void EndIdent(QString& html, int count);
  void BeginTestsTable(QString& html);
  void EndTestsTable(QString& html);
  void EndModuleTable(QString& html);
  void UpdateHtmlToFixResultCode(QString& html);

  // The folders and files of one HTML export.
  class ExportTarget;

  bool SaveSingleEntry(HtmlLogEntry& entry, QString path, int index);
  // The same for the entry `build` makes, told to `progress`: 0 of 0 while it is built, 1 of 2
  // while its page is written, 2 of 2 before it is put in place. Stopped, it leaves nothing.
  bool SaveSingleEntry(const EntryBuilder& build, QString path, int index,
                       const AsideProgress& progress);
  // The page of one entry, whose HTML is `body`: the export's page when page_name is empty,
  // else a page of that name in the companion folder. `copied`: the pictures this export has
  // already written, kept up to date. A body handed over (moved) becomes the page without
  // being copied, which for a long entry is most of the work of joining it.
  bool SaveEntry(QString body, ExportTarget& target, QString page_name, QString images_prefix,
                 int index, QString back_link, QSet<QString>* copied = nullptr);
  // `progress` is told the entries whose pages are written of all; stopped, it leaves nothing.
  // `*changed_meanwhile` tells whether it failed because the folders changed under it.
  bool SaveAllEntries(QVector<HtmlLogEntry>& entries, QString path,
                      const std::function<QString(int)>& html = nullptr,
                      const AsideProgress& progress = nullptr, bool* changed_meanwhile = nullptr);
  bool SaveEntryAsPdf(HtmlLogEntry& entry, QString path);
  // The same for the entry `build` makes on the printing thread.
  bool SaveEntryAsPdf(const EntryBuilder& build, QString path);
  // The ready body `html` as the page `name` (the name rule applied); `progress` as for one entry.
  bool SaveHtml(const QString& html, const QString& name, const QString& title_key,
                const AsideProgress& progress);
  // The page from its doctype to the opened body with its heading.
  QString GenerateExportedHtmlHeader(QString title_key);
  // Writes the pictures `html` names into the picture folder and points its links there.
  // False when a picture cannot be written; a picture the program cannot read leaves the
  // links as they are.
  bool UpdateHtmlToExternalImages(QString& html, ExportTarget& target, QString images_prefix,
                                  QSet<QString>* copied = nullptr);
  bool FileAccessible(QString path);

  QStringList findMediaCurrentlyMount(QString folder, QString marker);

  void AddToolExecutionEntry(QString& html, ToolExecutionLogEntry_* entry);
  void InsertToolTaskResult(QString& html, ToolExecutionLogEntry_::Task* task, qint64* start_time,
                            qint64* end_time);

  QString translation_context_;
  QString font_family_;
};
