#pragma once

#include <QLineEdit>

// A line edit that takes only what the numeric key filter lets through: typed
// characters, pasted text (Ctrl+V, Shift+Insert and the context menu) and drops.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);
    void filteredPaste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
