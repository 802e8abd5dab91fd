#pragma once

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QAbstractButton;
class QString;

// Binds the search edit and button of a page to its list. text(row) gives the
// searched text of a row (the name). Enter in the edit runs the search and is consumed.
void bindListSearch(QLineEdit *edit, QAbstractButton *button, QAbstractItemView *view,
                    std::function<QString(int row)> text);
// Runs run when the button is clicked or Enter is typed in the edit (Enter is consumed).
void bindSearchTrigger(QLineEdit *edit, QAbstractButton *button, std::function<void()> run);
// One search step on the view, as the button does it.
void runListSearch(QLineEdit *edit, QAbstractItemView *view, const std::function<QString(int row)> &text);
