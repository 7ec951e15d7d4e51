#pragma once

#include <functional>

class KavriController;
class QLabel;
class QObject;
class QPushButton;
class QStackedWidget;

// The buttons both execution-log screens carry: Back and Export in the action bar, and the
// arrows in the header that page through the iterations' pages (page 0 holds the messages)
// with their "n of m" counter.
struct ExecutionLogButtons {
  QPushButton* back;
  QPushButton* export_entry;
  QPushButton* previous;
  QPushButton* next;
  QLabel* counter;
  QStackedWidget* pages;

  // Back goes to the previous screen and Export calls `export_action`; the arrows keep the
  // context's current iteration with the page shown. `screen` ends the connections.
  void Wire(QObject* screen, KavriController* controller,
            const std::function<void()>& export_action) const;
  // Shows or hides the arrows with their counter: a single page has nothing to page through.
  void ShowPaging(bool shown) const;
  // Deletes every page after the message page.
  void RemovePages() const;
  void AddToActionBar(KavriController* controller) const;
  void RemoveFromActionBar(KavriController* controller) const;
};
