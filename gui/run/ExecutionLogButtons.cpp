/*
 * Connects the buttons of a log screen to the controller and to a page stack, and keeps arrows,
 * counter and current iteration in step with the page shown. Wire comes once, before any paging;
 * the stack's own change signal then refreshes the arrows and the counter, whoever changed the
 * page.
 */
#include "ExecutionLogButtons.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"

void ExecutionLogButtons::Wire(QObject* screen, KavriController* controller,
                               const std::function<void()>& export_action) const {
  QObject::connect(back, &QPushButton::clicked, controller, &KavriController::GoToPreviousScreen);
  QObject::connect(export_entry, &QPushButton::clicked, screen, export_action);
  QStackedWidget* stack = pages;
  QObject::connect(previous, &QPushButton::clicked, screen, [stack, controller] {
    stack->setCurrentIndex(stack->currentIndex() - 1);
    controller->execution_context()->current_iteration_ -= 1;
  });
  QObject::connect(next, &QPushButton::clicked, screen, [stack, controller] {
    stack->setCurrentIndex(stack->currentIndex() + 1);
    controller->execution_context()->current_iteration_ += 1;
  });
  // Captured as a copy of the pointers, so the slot does not depend on this struct staying where
  // it is.
  const ExecutionLogButtons buttons = *this;
  QObject::connect(stack, &QStackedWidget::currentChanged, screen, [buttons] {
    const int index = buttons.pages->currentIndex();
    const int count = buttons.pages->count();
    // Page 0 holds messages, so iterations start at index 1: with four pages, index 2 reads "2 of
    // 3" and both arrows work.
    buttons.previous->setEnabled(index != 1);
    buttons.next->setEnabled(index + 1 != count);
    buttons.counter->setText(QString::number(index) + QLatin1Char(' ') +
                             KavriTranslate(TranslationKeys::OF) + QLatin1Char(' ') +
                             QString::number(count - 1));
  });
}

void ExecutionLogButtons::ShowPaging(bool shown) const {
  previous->setVisible(shown);
  next->setVisible(shown);
  counter->setVisible(shown);
}

void ExecutionLogButtons::RemovePages() const {
  // Goes from the back so that page 0 stays; removeWidget does not delete the page.
  while (pages->count() > 1) {
    QWidget* page = pages->widget(pages->count() - 1);
    pages->removeWidget(page);
    delete page;
  }
}

void ExecutionLogButtons::AddToActionBar(KavriController* controller) const {
  controller->AddAndShowActionWidget(back);
  controller->AddAndShowActionWidget(export_entry);
}

void ExecutionLogButtons::RemoveFromActionBar(KavriController* controller) const {
  controller->RemoveAndHideActionWidget(back);
  controller->RemoveAndHideActionWidget(export_entry);
}
