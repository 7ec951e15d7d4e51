#pragma once

#include <QString>
#include <QStringList>
#include <QStringRef>
#include <vector>

#include "HtmlGenerator.h"

// A page as a log screen shows it (see SHOWN_PAGE_LENGTH in HtmlGenerator.h). It is built in
// one of two ways that give the same page:
// - Of(html): from the whole page, looking ahead in it to see what an item holds;
// - as it is written: the writer puts its HTML into pending() and, before each row, table or
//   paragraph that may be left out, asks Opens() with what the item holds, so that what is
//   left out need not be written at all. An item it does not ask about must be written whole
//   before the next question.
class ShownPage {
 public:
  enum Item { NO_ITEM, ROW, PARAGRAPH, TABLE };

  // `identity_marks`: how the name cell of a row that tells a device apart (its Device ID or
  // slot) reads in the page; such a row is kept as a row with a status picture is.
  explicit ShownPage(QStringList identity_marks = QStringList());

  static QString Of(const QString& html, const QStringList& identity_marks);

  QString& pending() { return pending_; }
  // Whether the item of `item`'s kind that is written next is shown. `holds_picture`: it holds
  // a status picture; `count`: the rows a user would see in it (for a paragraph, the
  // paragraphs), which a mark counts when it is left out. False: the item is left out and
  // counted; once a row or paragraph without a picture is left out, so are the others after
  // it in the same list up to the next row that tells the device apart, which the writer may
  // count into `count` at once. `identity`: it is or holds such a row.
  bool Opens(Item item, bool holds_picture, int count, bool identity = false);
  // Counts `count` rows or paragraphs of items of `item`'s kind the writer leaves out itself,
  // as a left-out item of that kind is counted.
  void LeftOut(Item item, int count);
  // The page, once everything is written.
  QString Finish();

 private:
  // A table (its rows are a list) or a cell (its paragraphs and tables are).
  struct List {
    bool table;
    int shown;  // items shown in it
    bool kept;  // it is in a table opened after the page's limit, for what it keeps
  };

  // Walks what is pending, which the writer has written whole up to here.
  void Flush();
  void Walk(const QString& html);
  // The list the next item goes into has shown all it shows.
  bool ListSpent() const { return !lists_.empty() && lists_.back().shown >= SHOWN_LIST_ITEMS; }
  int OnTag(const QStringRef& tag);
  void OnText(const QStringRef& text);
  void AppendText(const QStringRef& text);
  static Item ItemOf(const QStringRef& tag);
  static bool Closes(const QStringRef& tag) {
    return tag.size() > 1 && tag.at(1) == QLatin1Char('/');
  }
  // Whether `item` is shown where the page stands; a left-out one is counted.
  bool Decide(Item item, bool holds_picture, int count, bool identity);
  void AddToRun(Item item, int count);
  // One past the tag that closes the item of `item`'s kind opened at `from` in the walked page.
  int ItemEnd(int from, Item item) const;
  bool HoldsPicture(int from, int to);
  bool HoldsIdentity(int from, int to);
  // The rows from..to that a user sees: those that hold text or a picture and no table.
  int RowsIn(int from, int to) const;
  void Spend(int cost);
  // A tag that a run of left-out items passes over, so that the run keeps one mark.
  bool PassedOverInRun(const QStringRef& tag);
  // The mark of the items left out since the last one shown, in their place.
  void EndRun();
  void OpenList(bool table, bool kept) {
    lists_.push_back({table, 0, kept || (!lists_.empty() && lists_.back().kept)});
  }
  void CloseList(bool table);

  QString pending_;
  QString shown_;
  const QString* walked_ = nullptr;  // the page or the part of it walked now
  int left_;
  int kept_left_;
  int next_picture_ = -1;  // in the walked page, the next "<img" at or after the last item
  QStringList identity_marks_;
  std::vector<int> next_identity_;  // of each mark, as next_picture_
  std::vector<List> lists_;
  Item declared_ = NO_ITEM;  // the next item of this kind was asked about, and is shown
  Item run_ = NO_ITEM;       // ROW for rows left out of a table, else PARAGRAPH
  int run_rows_ = 0;
  int run_paragraphs_ = 0;
  int quotes_passed_over_ = 0;  // indents a run has passed over, whose ends it passes over too
};
