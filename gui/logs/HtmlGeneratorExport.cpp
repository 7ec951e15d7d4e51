// File exports of HtmlGenerator: one entry as a page or a PDF, all entries as an index with
// one page each, and a ready body as one page.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EntryStatusTable.h"
#include "HtmlEscape.h"
#include "HtmlGenerator.h"
#include "ReportDialogs.h"
#include "core/AboutConstants.h"
#include "core/KavriTranslator.h"
#include "core/StatusIcons.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputRequest.h"
#include "vantor/RegularFile.h"

namespace {

const QString kHtmlSuffix = QStringLiteral(".html");
const QString kHtmSuffix = QStringLiteral(".htm");
const QString kFilesSuffix = QStringLiteral("_files");
const QString kLogTitleKey = QStringLiteral("Log");

// Every picture an exported page may name, in the order they are copied.
const QVector<QString>& ExportedImages() {
  static const QVector<QString> images = {
      STATUS_ICON_OK_BIG,
      STATUS_ICON_ERROR_BIG,
      STATUS_ICON_UNSUPPORTED_BIG,
      STATUS_ICON_WARNING_BIG,
      STATUS_ICON_ABORTED_BIG,
      STATUS_ICON_INVALID_BIG,
      STATUS_ICON_BROKEN_BIG,
      StatusIcons::SMALL_LOADING_ANIMATION,
      StatusIcons::STATUS_ICON_OK,
      StatusIcons::STATUS_ICON_ERROR,
      StatusIcons::STATUS_ICON_UNSUPPORTED,
      StatusIcons::STATUS_ICON_WARNING,
      StatusIcons::STATUS_ICON_ABORTED,
      StatusIcons::STATUS_ICON_INVALID,
      StatusIcons::STATUS_ICON_BROKEN,
  };
  return images;
}

// "x", "x.htm" and "x.html" all give "x.html"; the upper-case extension is not one.
QString PagePath(QString name) {
  if (name.endsWith(kHtmlSuffix)) {
    name.chop(kHtmlSuffix.size());
  } else if (name.endsWith(kHtmSuffix)) {
    name.chop(kHtmSuffix.size());
  }
  return name + kHtmlSuffix;
}

QString Stem(const QString& page_path) {
  return page_path.left(page_path.size() - kHtmlSuffix.size());
}

// The folder that holds `path` exists.
bool ParentExists(const QString& path) { return QDir(path).cdUp(); }

// The program runs as root and the user may export into a folder that others can write:
// a page or picture is never written through a link planted at its name, and only into a
// regular file. `mode` is the QIODevice mode the file is then used in.
bool OpenForWriting(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  const int fd = vantor::OpenRegularFile(QFile::encodeName(path).toStdString(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  if (file.open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
  close(fd);
  return false;
}

// `path` is a folder itself, not a link to one elsewhere.
bool IsOwnFolder(const QString& path) {
  struct stat info;
  return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder when it is missing. False when it cannot be made, or when a link or
// anything but a folder stands at its name: what the export writes there would land
// elsewhere.
bool MakeOwnFolder(const QString& path) {
  if (mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST) return false;
  return IsOwnFolder(path);
}

bool WriteUtf8(QFile& file, const QString& text) {
  QTextStream stream(&file);
  stream.setCodec("UTF-8");
  stream << text;
  stream.flush();
  const bool ok = file.flush() && stream.status() == QTextStream::Ok;
  file.close();
  return ok;
}

std::function<void(HtmlGenerator::ExportStep)>& StepHook() {
  static std::function<void(HtmlGenerator::ExportStep)> hook;
  return hook;
}

void Step(HtmlGenerator::ExportStep step) {
  if (StepHook()) StepHook()(step);
}

void ShowResult(bool ok, const QString& ok_title, const QString& ok_text,
                const QString& error_title, const QString& error_text) {
  mordu_service::InputRequest request(
      (ok ? ok_title : error_title).toStdString(), (ok ? ok_text : error_text).toStdString(),
      ok ? mordu_service::REQUEST_INFORMATION : mordu_service::REQUEST_ERROR,
      mordu_service::BUTTONS_OK);
  ReportDialogs::ShowResult(ReportDialogs::DialogParent(), request);
}

}  // namespace

void HtmlGenerator::SetExportStepHookForTesting(std::function<void(ExportStep)> hook) {
  StepHook() = std::move(hook);
}

QString HtmlGenerator::GenerateExportedHtmlHeader(QString title_key) {
  const QString title = GetTranslatedToken(title_key);
  QString header;
  header += QStringLiteral("<!DOCTYPE html>");
  header += QStringLiteral("<html>");
  header += QStringLiteral("<head>");
  header += QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=UTF-8'/>");
  header += QStringLiteral("<title>") + AboutConstants::PRODUCT_TITLE + QStringLiteral(" - ") +
            title + QStringLiteral("</title>");
  header += QStringLiteral("<style>body{font: 1em ") + font_family_ + QStringLiteral(";}</style>");
  header += QStringLiteral("</head>");
  // The heading is the first thing of the body: a head holds no visible elements.
  header += QStringLiteral("<body>");
  header += QStringLiteral("<h1 style='font-family: ") + font_family_ + QStringLiteral(";'>");
  header += AboutConstants::PRODUCT_TITLE + QStringLiteral(" - ") + title + QStringLiteral("</h1>");
  return header;
}

bool HtmlGenerator::ExportImage(QString image_path, QString folder) {
  if (!IsOwnFolder(folder)) return false;
  Step(EXPORT_IMAGES_FOLDER_READY);
  QImage image(image_path);
  if (image.isNull()) return false;
  QString name = image_path;
  name.remove(STATUS_ICONS_FOLDER);
  // Encoded first and then written as every exported file is, never through a link.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, QFileInfo(name).suffix().toLatin1().constData())) return false;
  QFile file;
  if (!OpenForWriting(file, folder + QStringLiteral("/") + name, QIODevice::WriteOnly)) {
    return false;
  }
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  return written;
}

void HtmlGenerator::UpdateHtmlToExternalImages(QString& html, QString images_folder,
                                               QString images_prefix, QSet<QString>* copied) {
  // The image folder and the companion folder that holds it, checked for every page so
  // that a folder swapped for a link between pages is never written into.
  if (!MakeOwnFolder(QFileInfo(images_folder).path())) return;
  Step(EXPORT_COMPANION_FOLDER_READY);
  if (!MakeOwnFolder(images_folder)) return;
  for (const QString& image : ExportedImages()) {
    if (!html.contains(image)) continue;
    // Once per export: the pages of all entries share one picture folder.
    if (copied != nullptr && copied->contains(image)) continue;
    // A picture that cannot be copied leaves every link as it was: the page still works
    // inside the program.
    if (!ExportImage(image, images_folder)) return;
    if (copied != nullptr) copied->insert(image);
  }
  html.replace(STATUS_ICONS_FOLDER, images_prefix);
}

bool HtmlGenerator::FileAccessible(QString path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile() && info.isReadable() && info.isWritable();
}

bool HtmlGenerator::SaveEntry(HtmlLogEntry& entry, QString path, QString images_folder,
                              QString images_prefix, int index, QString back_link,
                              QSet<QString>* copied) {
  // Checked before the file is opened, so that a bad call leaves no empty page behind.
  if (index < 0) return false;
  QFile file;
  if (!OpenForWriting(file, path, QIODevice::WriteOnly | QIODevice::Text)) return false;

  QString page = GenerateExportedHtmlHeader(kLogTitleKey);
  page += QStringLiteral("<font face='") + font_family_ + QStringLiteral("'>");
  const QString back_text = KavriTranslate(TranslationKeys::BACK_TO_RESULTS);
  if (!back_link.isEmpty()) {
    page += QStringLiteral("<a href='") + back_link + QStringLiteral("'>") + back_text +
            QStringLiteral("</a><hr><br>");
  }
  page += entry.html_;
  if (!back_link.isEmpty()) {
    page += QStringLiteral("<hr><a href='") + back_link + QStringLiteral("'>") + back_text +
            QStringLiteral("</a>");
  }
  page += QStringLiteral("</font></body></html>");
  UpdateHtmlToExternalImages(page, images_folder, images_prefix, copied);
  UpdateHtmlToFixResultCode(page);
  return WriteUtf8(file, page);
}

bool HtmlGenerator::SaveSingleEntry(HtmlLogEntry& entry, QString path, int index) {
  const QString page_path = PagePath(path);
  const QString companion = Stem(page_path) + kFilesSuffix;
  if (!ParentExists(companion)) return false;
  if (!MakeOwnFolder(companion)) return false;
  const QString companion_name = QFileInfo(companion).fileName();
  return SaveEntry(entry, page_path, companion + QStringLiteral("/") + EXPORT_IMAGES_FOLDER,
                   QStringLiteral("./") + companion_name + QStringLiteral("/") +
                       EXPORT_IMAGES_FOLDER + QStringLiteral("/"),
                   index, QString());
}

bool HtmlGenerator::SaveAllEntries(QVector<HtmlLogEntry>& entries, QString path,
                                   const std::function<QString(int)>& html) {
  const QString page_path = PagePath(path);
  QFile file;
  if (!OpenForWriting(file, page_path, QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QString companion = Stem(page_path) + kFilesSuffix;
  if (!ParentExists(companion)) return false;
  if (!MakeOwnFolder(companion)) return false;
  Step(EXPORT_COMPANION_FOLDER_READY);
  const QString companion_name = QFileInfo(companion).fileName();
  const QString index_name = QFileInfo(page_path).fileName();
  const QString images_folder = companion + QStringLiteral("/") + EXPORT_IMAGES_FOLDER;

  QString index = GenerateExportedHtmlHeader(kLogTitleKey);
  index += QStringLiteral("<p>") + QString::number(entries.size()) + QStringLiteral(" ") +
           KavriTranslate(TranslationKeys::RESULTS) + QStringLiteral("</p>") + QStringLiteral("\n");
  index += QStringLiteral("<ol>") + QStringLiteral("\n");
  QSet<QString> copied;
  for (int n = 0; n < entries.size(); ++n) {
    HtmlLogEntry built;
    if (html) {
      built = entries[n];
      built.html_ = html(n);
    }
    HtmlLogEntry& entry = html ? built : entries[n];
    const QString page_name = entry.id_ + QString::number(n) + kHtmlSuffix;
    const QString link = companion_name + QStringLiteral("/") + page_name;
    index += QStringLiteral("<li>");
    index += QStringLiteral("<a href='") + link + QStringLiteral("'>");
    const EntryStatusRow* status = EntryStatusOf(entry.status_);
    index += QStringLiteral("<img src='") + (status != nullptr ? status->small_icon : QString()) +
             QStringLiteral("'>");
    index += QStringLiteral("  ") + HtmlEscaped(entry.title_) + QStringLiteral("  ") + entry.date_;
    index += QStringLiteral("</a><br>");
    index += QStringLiteral("</li>") + QStringLiteral("\n");
    if (!SaveEntry(entry, companion + QStringLiteral("/") + page_name, images_folder,
                   QStringLiteral("./images/"), n, QStringLiteral("../") + index_name, &copied)) {
      return false;
    }
  }
  index += QStringLiteral("</ol>") + QStringLiteral("\n");
  index += QStringLiteral("</body></html>") + QStringLiteral("\n");
  UpdateHtmlToExternalImages(index, images_folder,
                             QStringLiteral("./") + companion_name + QStringLiteral("/images/"),
                             &copied);
  UpdateHtmlToFixResultCode(index);
  const bool ok = WriteUtf8(file, index);
  return ok && ParentExists(companion);
}

bool HtmlGenerator::SaveEntryAsPdf(HtmlLogEntry& entry, QString path) {
  const QString text = QStringLiteral("<h1 style='font-family: ") + font_family_ +
                       QStringLiteral(";'>") + QStringLiteral("<style>body{font: 1em ") +
                       font_family_ + QStringLiteral(";}</style>") + AboutConstants::PRODUCT_TITLE +
                       QStringLiteral(" - Log</h1> <br>") + entry.html_;
  QTextDocument document(nullptr);
  document.setHtml(text);
  // The printer opens its file by name, and would follow a link planted there: it prints
  // into a folder of the program's own, and the file goes to the chosen name as a page does.
  const QTemporaryDir folder;
  if (!folder.isValid()) return false;
  const QString printed = folder.filePath(QStringLiteral("export.pdf"));
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFileName(printed);
  printer.setOutputFormat(QPrinter::PdfFormat);
  document.print(&printer);
  if (printer.printerState() == QPrinter::Aborted || printer.printerState() == QPrinter::Error) {
    return false;
  }
  QFile source(printed);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray pdf = source.readAll();
  QFile file;
  if (!OpenForWriting(file, path, QIODevice::WriteOnly)) return false;
  const bool ok = file.write(pdf) == pdf.size() && file.flush();
  file.close();
  return ok;
}

void HtmlGenerator::ExportLogEntry(HtmlLogEntry& entry, int index, const QString& default_name,
                                   const QString& ok_title, const QString& ok_text,
                                   const QString& error_title, const QString& error_text) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString html_label = KavriTranslate(TranslationKeys::HTML_FILES);
  const QString pdf_label = KavriTranslate(TranslationKeys::PDF_FILES);
  QString selected_filter;
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      html_label + QStringLiteral("(*.html)") + QStringLiteral(";;") + pdf_label +
          QStringLiteral("(*.pdf)"),
      &selected_filter);
  if (name.isEmpty()) return;
  bool as_pdf = false;
  if (selected_filter.startsWith(html_label)) {
    as_pdf = false;
  } else if (selected_filter.startsWith(pdf_label)) {
    as_pdf = true;
  } else {
    // No known filter came back: go by the name the user typed.
    as_pdf = name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
  }
  bool ok = false;
  if (as_pdf) {
    ok = SaveEntryAsPdf(entry, name) && FileAccessible(name);
  } else {
    ok = SaveSingleEntry(entry, name, index);
  }
  ShowResult(ok, ok_title, ok_text, error_title, error_text);
}

void HtmlGenerator::ExportAllLogEntries(QVector<HtmlLogEntry>& entries, const QString& default_name,
                                        const QString& ok_title, const QString& ok_text,
                                        const QString& error_title, const QString& error_text) {
  ExportAllLogEntries(entries, nullptr, default_name, ok_title, ok_text, error_title, error_text);
}

void HtmlGenerator::ExportAllLogEntries(QVector<HtmlLogEntry>& entries,
                                        const std::function<QString(int)>& html,
                                        const QString& default_name, const QString& ok_title,
                                        const QString& ok_text, const QString& error_title,
                                        const QString& error_text) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString html_label = KavriTranslate(TranslationKeys::HTML_FILES);
  QString selected_filter;
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      html_label + QStringLiteral("(*.html)"), &selected_filter);
  if (name.isEmpty()) return;
  if (!ParentExists(name)) {
    ShowResult(false, ok_title, ok_text, error_title, error_text);
    return;
  }
  const bool ok = selected_filter.startsWith(html_label) && SaveAllEntries(entries, name, html) &&
                  ParentExists(name);
  ShowResult(ok, ok_title, ok_text, error_title, error_text);
}

void HtmlGenerator::ExportHtml(const QString& html, const QString& default_name,
                               const QString& ok_title, const QString& ok_text,
                               const QString& error_title, const QString& error_text,
                               const QString& title_key) {
  QWidget* parent = ReportDialogs::DialogParent();
  const QString name = ReportDialogs::ChooseSaveFile(
      parent, KavriTranslate(TranslationKeys::SAVE_FILE), default_name,
      KavriTranslate(TranslationKeys::HTML_FILES) + QStringLiteral("(*.html)"), nullptr);
  if (name.isEmpty()) return;
  const QString page_path = PagePath(name);
  const QString companion = Stem(page_path) + kFilesSuffix;
  QFile file;
  // A link at the companion folder's name would take the pictures elsewhere: the export
  // fails before anything is written.
  if (QFileInfo(companion).isSymLink() ||
      !OpenForWriting(file, page_path, QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowResult(false, ok_title, ok_text, error_title, error_text);
    return;
  }
  const QString images_folder = companion + QStringLiteral("/") + EXPORT_IMAGES_FOLDER;
  const QString prefix = QStringLiteral("./") + companion.section(QLatin1Char('/'), -1) +
                         QStringLiteral("/") + EXPORT_IMAGES_FOLDER + QStringLiteral("/");
  QString body = html;
  UpdateHtmlToExternalImages(body, images_folder, prefix);
  UpdateHtmlToFixResultCode(body);
  const bool ok = WriteUtf8(
      file, GenerateExportedHtmlHeader(title_key) + body + QStringLiteral("</body></html>"));
  ShowResult(ok, ok_title, ok_text, error_title, error_text);
}
