/*
 * Connects a search edit and button to an item view. Both triggers, a click and Enter, run the
 * same function, which collects the row texts afresh, lets SearchStep::next() pick a row from them
 * and the present selection, then selects that row and scrolls to it. The selection is the only
 * memory between steps, so changing it by hand changes where the next search starts.
 */
#include "widgets/listsearch.h"

#include "staff/searchstep.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

namespace {
class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_onEnter();
                // Returning true stops the key here, so it reaches neither the edit nor a dialog's
                // default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};
} // namespace

void runListSearch(QLineEdit *edit, QAbstractItemView *view, const std::function<QString(int row)> &text) {
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int rows = model->rowCount();
    QStringList texts;
    texts.reserve(rows);
    for (int r = 0; r < rows; ++r)
        texts << text(r);
    // Stays -1 when no row is selected; otherwise it is the topmost selected row.
    int firstSelected = -1;
    if (view->selectionModel()) {
        for (int r = 0; r < rows; ++r) {
            if (view->selectionModel()->isRowSelected(r, QModelIndex())) {
                firstSelected = r;
                break;
            }
        }
    }
    const int match = SearchStep::next(texts, firstSelected, edit->text());
    // A negative result means no match, and leaves selection, scroll position and focus as they
    // were.
    if (match < 0)
        return;
    // Select without moving the focused (current) item.
    QItemSelectionModel *sel = view->selectionModel();
    const QModelIndex idx = model->index(match, 0);
    sel->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(idx);
    view->setFocus();
    // Focus passes through the list but ends in the edit, ready for the next Enter.
    edit->setFocus();
}

void bindListSearch(QLineEdit *edit, QAbstractButton *button, QAbstractItemView *view,
                    std::function<QString(int row)> text) {
    // The lambda holds bare pointers, so the view must live as long as the edit and button can
    // trigger it.
    bindSearchTrigger(edit, button, [edit, view, text] { runListSearch(edit, view, text); });
}

void bindSearchTrigger(QLineEdit *edit, QAbstractButton *button, std::function<void()> run) {
    QObject::connect(button, &QAbstractButton::clicked, edit, run);
    // The edit owns the filter, which dies with it. The connection above copies run, so it must
    // come before this move.
    edit->installEventFilter(new EnterFilter(edit, std::move(run)));
}
