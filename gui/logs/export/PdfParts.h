#pragma once
// The parts a text too tall for one layout is laid out and printed in, one after another.
#include <QTextTableFormat>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

class QPaintDevice;
class QTextDocument;
class QTextTable;

namespace pdf_export {

struct PartPiece;

// The pieces of a document, not laid out yet, that its parts are made of, with the height
// each is guessed to take on lines of a width.
//
// A page laid out taller than Measurable() is not trusted: past about 8.4 million pixels
// (some 7,600 pages) the printer draws nothing more, though the pages are counted. And one
// layout is one step that cannot stop halfway nor tell how far it has got. So a text that
// would lay out taller than PartHeight() (some 30 pages, laid out in a fraction of a second),
// or laid out taller than Measurable(), is laid out and printed in parts of about
// PartHeight(), one after another on the same printer, each part starting where the one
// before stops on its last page. The guess comes to a third of the height of a log's rows,
// which wrap and are spaced, until a part measures it (kFirstGuessShort).
class PdfParts {
 public:
  static constexpr qreal kFirstGuessShort = 3;
  static qreal PartHeight();
  static qreal Measurable();

  // Lays a document out as a part is, and tells how tall it is.
  using LayOut = std::function<qreal(QTextDocument&)>;

  // Without `lay_out`, a table printed in parts works out its columns in each part.
  PdfParts(const QTextDocument& document, const QPaintDevice* device, qreal width,
           LayOut lay_out = {});
  ~PdfParts();
  PdfParts(const PdfParts&) = delete;
  PdfParts& operator=(const PdfParts&) = delete;

  size_t size() const;
  // The guessed height of the pieces from `from` to `to`.
  qreal Guessed(size_t from, size_t to) const;
  // Where the part that starts at `from` ends: after about `height` of guessed height, at a
  // piece a part may start at; one piece at least.
  size_t End(size_t from, qreal height) const;
  // The pieces from `from` to `to` of `whole` in `copy`, a document of its own that lays
  // out as `whole` would, the rows of a parted table in the columns of the whole table; with
  // the first piece `lowered` further down when that is not negative, a part that starts below
  // another on a page.
  void Copy(QTextDocument& whole, size_t from, size_t to, QTextDocument& copy,
            qreal lowered = -1) const;
  // Where the first line of `piece`, the last of the laid-out `copy`, starts; negative when
  // the piece is a frame of its own, whose lines are not told apart.
  qreal LastTop(QTextDocument& copy, size_t piece) const;
  // Cuts `piece`, the last of `copy` and a table's row, down to the first block of each of its
  // cells: where the row starts on a page comes from the first line of each cell alone, and a
  // row that a long cell was moved into may hold pages of text. False, leaving `copy` as it
  // is, when there is nothing to cut.
  bool CutToHead(QTextDocument& copy, size_t piece) const;

 private:
  // The format the rows of `table` of `whole` take in a part: its own, with the widths its
  // columns take when the table is laid out whole, learnt the first time it is parted.
  QTextTableFormat PartedFormat(QTextDocument& whole, QTextTable* table) const;

  std::vector<PartPiece> pieces_;
  LayOut lay_out_;
  mutable std::map<const QTextTable*, QTextTableFormat> parted_;
};

}  // namespace pdf_export
