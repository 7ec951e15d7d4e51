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

// The document positions from `from` to `to` of the shown breaks and, with `pictures`, of the
// pictures: characters a shown page holds that the log does not.
std::vector<int> NotLogged(const QTextDocument& document, int from, int to, bool pictures) {
  std::vector<int> places;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = fragment.position();
      if (start >= to || start + fragment.length() <= from) continue;
      const QString text = fragment.text();
      const QTextCharFormat format = fragment.charFormat();
      const bool picture = pictures && format.isImageFormat();
      for (int i = 0; i < text.size(); ++i) {
        if (start + i >= from && start + i < to && (picture || IsShownBreak(text.at(i), format))) {
          places.push_back(start + i);
        }
      }
    }
  }
  return places;
}

// Takes the characters at `places` out of `copy`.
void RemoveFrom(QTextDocument* copy, const std::vector<int>& places) {
  QTextCursor cursor(copy);
  cursor.beginEditBlock();
  // From the last, so that the places before stay where they were; by selection, since
  // deleteChar lays the block out again to find where its character ends.
  for (auto at = places.rbegin(); at != places.rend(); ++at) {
    cursor.setPosition(*at);
    cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
}

}  // namespace

LogTextEdit::LogTextEdit(QWidget* parent) : QTextEdit(parent) {}

LogTextEdit::~LogTextEdit() = default;

// The copy of a shown page is the logged text: without the breaks the page gave its long
// words, and, in its plain text, without the pictures (the HTML keeps them).
QMimeData* LogTextEdit::createMimeDataFromSelection() const {
  const QTextCursor selected = textCursor();
  if (!document()->property(SHOWN_PAGE_PROPERTY).toBool() ||
      NotLogged(*document(), selected.selectionStart(), selected.selectionEnd(), true).empty()) {
    return QTextEdit::createMimeDataFromSelection();
  }
  QTextDocument copy;
  QTextCursor(&copy).insertFragment(selected.selection());
  RemoveFrom(&copy, NotLogged(copy, 0, copy.characterCount(), false));
  QMimeData* data = new QMimeData;
  data->setHtml(copy.toHtml("utf-8"));
  RemoveFrom(&copy, NotLogged(copy, 0, copy.characterCount(), true));
  data->setText(copy.toPlainText());
  return data;
}
