#pragma once

#include "widgets/prompter.h"

#include <QDialog>
#include <QList>

class QTableWidget;

// The window of a review: the text, each table under its caption, the
// question and the buttons. Usable by keyboard alone: the default button has
// the focus, Tab reaches each table (arrow keys and PageUp/PageDown scroll it)
// and the buttons, each button has its mnemonic, Esc answers the escape button.
class ReviewDialog : public QDialog {
    Q_OBJECT
public:
    ReviewDialog(const Prompter::Review &review, QWidget *parent = nullptr);

    // The button chosen; the escape button while none was.
    QMessageBox::StandardButton answer() const { return m_answer; }
    QList<QTableWidget *> tables() const { return m_tables; }

private:
    QMessageBox::StandardButton m_answer;
    QList<QTableWidget *> m_tables;
};
