#include "PdfPrintingFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "PdfExportSeams.h"

using namespace export_files;

namespace pdf_export {
namespace {

// The file the printer writes into: one without a name in the temporary folder, so that
// nothing of it is left however the program ends, and no link can stand at its name.
int MakePrintingFile() {
  if (const std::function<int()> make = PrintingFileForTesting()) return make();
  const QByteArray folder = QFile::encodeName(QDir::tempPath());
  const int fd = open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without nameless files: a new file of a name of its own, gone at once.
  QByteArray name = folder + "/.pdf-XXXXXX";
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) unlink(name.constData());
  return made;
}

// The printer's file, all of it; false when it is not a regular file or cannot be read.
bool ReadPrinted(int fd, QByteArray* bytes) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      info.st_size > std::numeric_limits<int>::max()) {
    return false;
  }
  bytes->resize(static_cast<int>(info.st_size));
  qint64 at = 0;
  while (at < info.st_size) {
    const ssize_t got = pread(fd, bytes->data() + at, static_cast<size_t>(info.st_size - at), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
  }
  return true;
}

// The printer does not tell when its writes fail: a PDF is taken as whole when it ends with
// its trailer, its startxref points at its table of objects, and every object the table
// lists starts where it says.
bool WholePdf(const QByteArray& pdf) {
  if (!pdf.startsWith("%PDF-")) return false;
  const QByteArray end = pdf.right(64).trimmed();
  if (!end.endsWith("%%EOF")) return false;
  const int startxref = pdf.lastIndexOf("startxref");
  const int eof = pdf.lastIndexOf("%%EOF");
  if (startxref < 0 || eof < startxref) return false;
  bool number = false;
  const int table = pdf.mid(startxref + 9, eof - startxref - 9).trimmed().toInt(&number);
  if (!number || table <= 0 || table >= startxref) return false;
  static const QRegularExpression kHead(QStringLiteral("^xref\\n0 (\\d+)\\n"));
  const QRegularExpressionMatch head =
      kHead.match(QString::fromLatin1(pdf.constData() + table, std::min(32, pdf.size() - table)));
  if (!head.hasMatch()) return false;
  const int objects = head.captured(1).toInt();
  constexpr int kEntry = 20;  // "nnnnnnnnnn ggggg n \n"
  const qint64 entries = table + head.capturedLength(0);
  if (objects <= 0 || entries + qint64(objects) * kEntry > startxref) return false;
  if (!pdf.mid(int(entries + qint64(objects) * kEntry), 7).startsWith("trailer")) return false;
  for (int object = 1; object < objects; ++object) {
    const char* entry = pdf.constData() + entries + qint64(object) * kEntry;
    if (entry[17] != 'n') continue;
    const qint64 offset = QByteArray(entry, 10).toLongLong(&number);
    if (!number || offset <= 0 || offset >= table) return false;
    const QByteArray obj = QByteArray::number(object) + " 0 obj";
    if (offset + obj.size() > table ||
        std::memcmp(pdf.constData() + offset, obj.constData(), size_t(obj.size())) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool PdfPrintingFile::Open() {
  file_.Reset(MakePrintingFile());
  return file_.get() >= 0;
}

QString PdfPrintingFile::PrinterPath() const {
  return QStringLiteral("/proc/self/fd/%1").arg(file_.get());
}

bool PdfPrintingFile::PutInPlace(const QString& path) {
  // What the printer wrote, checked whole before it may take the place of an earlier file.
  QByteArray pdf;
  if (!ReadPrinted(file_.get(), &pdf) || !WholePdf(pdf)) return false;
  file_.Reset(-1);
  // Beside the name and then over it, so that an export that runs out of room leaves an
  // earlier file of that name whole.
  const QFileInfo chosen(path);
  const QByteArray name = QFile::encodeName(chosen.fileName());
  Descriptor chosen_folder;
  FileBeside file;
  if (!OpenChosenFolder(QFile::encodeName(chosen.path()), name, chosen_folder) ||
      !WriteBesideName(chosen_folder.get(), name, pdf, &file)) {
    return false;
  }
  if (PutInPlaceOfRegular(file)) return true;
  DiscardFileBeside(file);
  return false;
}

}  // namespace pdf_export
