/*
 * Keeps text the numeric filter refuses out of a line edit by stepping in ahead of QLineEdit on
 * each input route. Key presses are tested one character at a time by NumFilter::isNum, while the
 * paste shortcut and the context menu's paste action both end in filteredPaste. Each check passes
 * the text with its selection, or the caret and length 0, so the filter can judge the edit in
 * place.
 */
#include "app/numberedit.h"

#include "daily/numfilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent) {
    // A drop would insert its text without passing the filter.
    setAcceptDrops(false);
}

void NumberEdit::filteredPaste() {
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    int caret = start;
    const QString result = NumFilter::filteredInsert(text(), start, length, clip, &caret);
    if (result != text()) {
        // Through the undo stack and textEdited like typing.
        selectAll();
        // With everything selected, the insert replaces the whole text and leaves the caret at its
        // end, hence the explicit move afterwards.
        insert(result);
        setCursorPosition(caret);
    }
}

void NumberEdit::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste)) {
        filteredPaste();
        event->accept();
        return;
    }
    const QString t = event->text();
    if (t.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar k = t.at(0);
        const bool control = k.unicode() < 32 || k.unicode() == 127;
        // Backspace and the editing keys (arrows, Delete, Home, End) keep their meaning.
        if (!control || k.unicode() == 8) {
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            const int length = hasSelectedText() ? int(selectedText().size()) : 0;
            if (!NumFilter::isNum(text(), start, length, k)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::contextMenuEvent(QContextMenuEvent *event) {
    if (contextMenuPolicy() != Qt::DefaultContextMenu) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            // Qt's own paste connection must go first, or the unfiltered text would be inserted as
            // well.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &NumberEdit::filteredPaste);
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}
