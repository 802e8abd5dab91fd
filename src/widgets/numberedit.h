#pragma once

#include <QLineEdit>

// A line edit that takes only what the numeric key filter lets through, whichever
// way the text comes: typed keys, full-width digits from an input method (taken
// as their ASCII forms), input-method commits, pasted text (Ctrl+V, Shift+Insert,
// the context menu, the middle button's X selection) and drops. Text put in by
// other means than a key is taken whole or not at all, so a pasted "-5" never
// becomes 5.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);
    void filteredPaste();
    // Puts text in at the caret (over the selection) when the filter takes all
    // of it; returns false, changing nothing, otherwise.
    bool insertFiltered(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
