#include "LogTextEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <vector>

#include "core/ShownBreak.h"

namespace {

// The document positions of the shown breaks from `from` to `to`.
std::vector<int> ShownBreaks(const QTextDocument& document, int from, int to) {
  std::vector<int> breaks;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = fragment.position();
      if (start >= to || start + fragment.length() <= from) continue;
      const QString text = fragment.text();
      const QTextCharFormat format = fragment.charFormat();
      for (int i = 0; i < text.size(); ++i) {
        if (start + i >= from && start + i < to && IsShownBreak(text.at(i), format)) {
          breaks.push_back(start + i);
        }
      }
    }
  }
  return breaks;
}

}  // namespace

LogTextEdit::LogTextEdit(QWidget* parent) : QTextEdit(parent) {}

LogTextEdit::~LogTextEdit() = default;

QMimeData* LogTextEdit::createMimeDataFromSelection() const {
  const QTextCursor selected = textCursor();
  if (!document()->property(SHOWN_PAGE_PROPERTY).toBool() ||
      ShownBreaks(*document(), selected.selectionStart(), selected.selectionEnd()).empty()) {
    return QTextEdit::createMimeDataFromSelection();
  }
  QTextDocument copy;
  QTextCursor cursor(&copy);
  cursor.insertFragment(selected.selection());
  const std::vector<int> breaks = ShownBreaks(copy, 0, copy.characterCount());
  cursor.beginEditBlock();
  // From the last, so that the places before stay where they were; by selection, since
  // deleteChar lays the block out again to find where its character ends.
  for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
    cursor.setPosition(*at);
    cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
  QMimeData* data = new QMimeData;
  data->setText(copy.toPlainText());
  data->setHtml(copy.toHtml("utf-8"));
  return data;
}
