/*
 * Creates the small widgets that the template screens' forms are put together from. Each function
 * makes a new widget, sets its object name and fixed look, and returns it; nothing is kept between
 * calls. Apart from pages, each widget gets the caller's parent at construction and is deleted
 * with it.
 */
#include "TemplateFormParts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "shell/KavriLook.h"

namespace template_form {

QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  // The dot selector matches QLabel itself but not its subclasses, so the bold rule does not reach
  // them.
  label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; }"));
  label->setWordWrap(true);
  label->setText(text);
  return label;
}

QWidget* Page(QStackedWidget* stack, const char* name) {
  // Made without a parent because addWidget below hands the page to the stack, which then owns it.
  QWidget* page = new QWidget();
  page->setObjectName(QLatin1String(name));
  stack->addWidget(page);
  return page;
}

QPushButton* SearchButton(QWidget* parent, const char* name, const QString& text) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(KavriLook::WHITE_BUTTON);
  button->setMinimumSize(84, 30);
  button->setMaximumSize(184, 30);
  // The sheet's limits are each 2 pixels below those set above, 82 for 84, 182 for 184 and 28 for
  // 30, because sheet sizes measure the content without border and padding. Change both sets
  // together.
  button->setStyleSheet(
      QStringLiteral("min-width: 82px;\nmin-height: 28px;\nmax-height: 28px;\nmax-width: 182px;"));
  button->setText(text);
  return button;
}

QFrame* ColumnLine(QWidget* parent, const char* name) {
  QFrame* line = new QFrame(parent);
  line->setObjectName(QLatin1String(name));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* MovieLabel(QWidget* parent) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("movie_label"));
  label->setMinimumSize(92, 92);
  // Minimum and maximum fix the height at 92, while the width may still grow with the layout.
  label->setMaximumHeight(92);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QLabel* LoadingLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 10pt;}"));
  label->setAlignment(Qt::AlignCenter);
  label->setText(text);
  return label;
}

QLabel* ErrorLabel(QWidget* parent) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("error_label"));
  label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; color: red; }"));
  label->setWordWrap(true);
  return label;
}

}  // namespace template_form
