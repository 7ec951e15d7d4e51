#pragma once
// The file a PDF is printed into, and its check before it takes the chosen name.
#include <QString>

#include "ExportFiles.h"

namespace pdf_export {

// The printer opens its file by name, and would follow a link planted there: it prints into a
// file without a name in the temporary folder, through the process's own link to it, so that
// nothing of it is left however the program ends.
class PdfPrintingFile {
 public:
  // False when the file cannot be made.
  bool Open();
  int fd() const { return file_.get(); }
  // The name the printer opens the file by.
  QString PrinterPath() const;
  // What the printer wrote, checked whole, then written beside `path` and put over it, so
  // that an export that runs out of room leaves an earlier file of that name whole. The
  // printing file is closed; false when anything of it failed.
  bool PutInPlace(const QString& path);

 private:
  export_files::Descriptor file_;
};

}  // namespace pdf_export
