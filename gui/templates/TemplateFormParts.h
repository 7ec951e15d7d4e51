#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The pieces the template screens' forms share: the same object kinds, sizes and sheets on
// the new-template and the open-template screen. Texts come translated, in the caller's own
// context.
namespace template_form {

// A word-wrapped bold label.
QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text);

// A page added to the stack.
QWidget* Page(QStackedWidget* stack, const char* name);

// The white "Search" button beside a path field.
QPushButton* SearchButton(QWidget* parent, const char* name, const QString& text);

// The line between the form's two columns.
QFrame* ColumnLine(QWidget* parent, const char* name);

// The loading page's picture (its movie set by the screen) and its bold centred text.
QLabel* MovieLabel(QWidget* parent);
QLabel* LoadingLabel(QWidget* parent, const char* name, const QString& text);

// The error page's red bold text.
QLabel* ErrorLabel(QWidget* parent);

}  // namespace template_form
