/*
 * Puts one event filter on the whole application that turns Shift+F10 in the focused widget into a
 * keyboard context-menu event sent straight to that widget, and consumes the key press so the
 * widget doesn't handle it as well.
 */
#include "widgets/keyboardmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

class ShiftF10 : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        QWidget *target = QApplication::focusWidget();
        // An application filter sees the press for each object it is delivered to, including
        // parents it passes to when a widget ignores it; comparing with the focus widget keeps it
        // to one menu.
        if (!target || !target->isEnabled() || watched != target)
            return false;
        // Where the menu key puts it: the control's text cursor, its centre otherwise.
        QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint pos = cursor.isValid() ? cursor.center() : target->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos), Qt::NoModifier);
        QApplication::sendEvent(target, &menu);
        return true;
    }
};

} // namespace

void KeyboardMenu::install(QApplication *app) {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // app becomes the parent and deletes the filter.
    app->installEventFilter(new ShiftF10(app));
}
