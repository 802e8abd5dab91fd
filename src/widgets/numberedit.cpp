/*
 * Routes the ways text can enter the edit through NumFilter. Single keys are tested one at a time
 * in keyPressEvent(); pastes, drops and input-method commits go to insertFiltered(), which tests
 * the text as a whole. Each handler first sets the caret or selection, because insertFiltered()
 * reads its target place from them. The base class gets only events that carry no unchecked text
 * of these kinds.
 */
#include "widgets/numberedit.h"

#include "daily/numfilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent) {
    setAcceptDrops(true);
}

bool NumberEdit::insertFiltered(const QString &text) {
    if (isReadOnly())
        return false;
    // A selection is the range to be replaced; without one, start is the caret and length is 0.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    int caret = start;
    QString result;
    // The outcome goes into locals, so a refusal leaves the edit untouched.
    if (!NumFilter::wholeInsert(this->text(), start, length, text, &result, &caret))
        return false;
    if (result != this->text()) {
        // Through the undo stack and textEdited like typing.
        selectAll();
        // Inserting over the full selection replaces the text as an edit; setText() would clear
        // the undo history and not emit textEdited.
        insert(result);
        setCursorPosition(caret);
    }
    return true;
}

void NumberEdit::filteredPaste() {
    insertFiltered(QGuiApplication::clipboard()->text());
}

void NumberEdit::keyPressEvent(QKeyEvent *event) {
    // This must come before the character test, which lets Ctrl combinations through to the base
    // class and its unfiltered paste.
    if (event->matches(QKeySequence::Paste)) {
        filteredPaste();
        event->accept();
        return;
    }
    const QString t = event->text();
    if (t.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar k = t.at(0);
        // Codes below 32 and 127 are control characters. Only 8, Backspace, goes on to the filter;
        // Enter (13) and Delete (127) go straight to the base class.
        const bool control = k.unicode() < 32 || k.unicode() == 127;
        // Backspace and the editing keys (arrows, Delete, Home, End) keep their meaning.
        if (!control || k.unicode() == 8) {
            const QString ascii = NumFilter::asciiDigits(t);
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            const int length = hasSelectedText() ? int(selectedText().size()) : 0;
            // The filter is given the selection as well, since the key would replace it. A refused
            // key is accepted, so it does not travel on to the parent.
            if (!NumFilter::isNum(text(), start, length, ascii.at(0))) {
                event->accept();
                return;
            }
            if (ascii != t) {
                // A full-width digit goes in as its ASCII form.
                insert(ascii);
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::inputMethodEvent(QInputMethodEvent *event) {
    if (event->commitString().isEmpty() || event->replacementLength() != 0) {
        // Composition alone shows nothing that counts; a replacement is refused.
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        // The rebuilt event carries no commit string, so the base class can only update the
        // composition.
        QLineEdit::inputMethodEvent(&composing);
        return;
    }
    // The composition ends; what it commits passes the filter as a whole.
    QInputMethodEvent ended(QString(), event->attributes());
    // The base class must drop its composition text before the commit is inserted at the caret.
    QLineEdit::inputMethodEvent(&ended);
    insertFiltered(event->commitString());
}

void NumberEdit::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton) {
        // The X selection pasted with the middle button passes the filter like any paste.
        const QClipboard *clip = QGuiApplication::clipboard();
        // A release outside the edit pastes nothing. The middle button never reaches the base
        // class, whose own paste would skip the filter.
        if (clip->supportsSelection() && rect().contains(event->position().toPoint())) {
            // With the selection gone, the text goes in at the caret instead of replacing what was
            // selected.
            deselect();
            insertFiltered(clip->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumberEdit::contextMenuEvent(QContextMenuEvent *event) {
    if (contextMenuPolicy() != Qt::DefaultContextMenu) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            // The built-in paste has to be disconnected first, or both it and the filtered one
            // would run.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &NumberEdit::filteredPaste);
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}

void NumberEdit::dragEnterEvent(QDragEnterEvent *event) {
    // Only the presence of text is checked here; whether the filter takes it is decided at the
    // drop.
    if (!isReadOnly() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void NumberEdit::dragMoveEvent(QDragMoveEvent *event) {
    if (!isReadOnly() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void NumberEdit::dropEvent(QDropEvent *event) {
    deselect();
    // The drop point becomes the caret, which is where insertFiltered() puts the text.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    if (insertFiltered(event->mimeData()->text())) {
        // Reporting a copy keeps a source that offered a move from deleting its text.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
