// The PDF export of one entry: the page's text arranged for print (PdfPageArrangement), laid
// out at 96 DPI (PdfLayoutDevice), in parts when it is taller than a layout measures
// (PdfParts), and printed (PdfPrinting) on a thread of its own under a progress window into a
// file without a name, which takes the chosen name only once checked whole (PdfPrintingFile).
#include "PdfExport.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFont>
#include <QPrinter>
#include <QSizeF>
#include <QTextDocument>
#include <atomic>
#include <mutex>
#include <utility>

#include "ExportAside.h"
#include "PdfExportSeams.h"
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

// How often the work asks whether to go on while the text is arranged, in ms.
constexpr qint64 kAskEvery = 100;

// `text` printed as a PDF to `path`, on the printing thread of RunAside.
bool PrintPdf(const QString& text, const QString& path, const PrintingProgress& progress) {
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
  document.setHtml(text);
  // Asked no more often than kAskEvery, as each answer tells the window too.
  QElapsedTimer asked;
  asked.start();
  const GoOn go_on = [&] {
    if (!asked.hasExpired(kAskEvery)) return true;
    asked.restart();
    return progress.arranging();
  };
  if (!ArrangeForPrint(document, printer.width(), go_on)) return false;
  bool whole = false;
  if (!PrintDocument(document, device, number_font, printer, progress, &whole)) return false;
  if (!whole || printer.printerState() == QPrinter::Aborted ||
      printer.printerState() == QPrinter::Error) {
    return false;
  }
  Gate(PrintingStage::kPrinted, printing.fd());
  return printing.PutInPlace(path);
}

}  // namespace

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
  // The window says the page is being built until it is, then how far its layout has got,
  // and counts the pages once they are all known.
  std::atomic<bool> built{false};
  std::atomic<int> pages{0};
  return RunAside(
      KavriTranslate(TranslationKeys::SAVING_PDF),
      [&built, &pages](int done, int all) {
        if (!built) return KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE);
        return all > 0 && all == pages ? pdf_export::PagesText(done, all)
                                       : pdf_export::LayingOutText(done, all);
      },
      [&](const AsideProgress& told) {
        QString text = QStringLiteral("<h1 style='font-family: ") + font_family_ +
                       QStringLiteral(";'>") + QStringLiteral("<style>body{font: 1em ") +
                       font_family_ + QStringLiteral(";}</style>") + AboutConstants::PRODUCT_TITLE +
                       QStringLiteral(" - Log</h1> <br>");
        // Built here, off the window's thread; the entry goes once its text is in this one.
        text += build().html_;
        built = true;
        pdf_export::PrintingProgress progress;
        progress.arranging = [&told] { return told(0, 0); };
        progress.laying_out = [&told](int done) { return told(done, pdf_export::kLayoutShares); };
        progress.pages = [&told, &pages](int printed, int all) {
          pages = all;
          return told(printed, all);
        };
        return told(0, 0) && pdf_export::PrintPdf(text, path, progress);
      });
}
