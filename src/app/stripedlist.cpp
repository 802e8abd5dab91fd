/*
 * Paints list rows in fixed colours instead of the style's own selection look. ListLook::apply
 * hands the view a delegate, which fills each cell's background before the base class draws the
 * content over it.
 */
#include "app/stripedlist.h"

#include <QAbstractItemView>
#include <QPainter>

namespace ListLook {

QColor selectedColor() {
    // The usual colour of an inactive window caption.
    return QColor(191, 205, 219);
}

void apply(QAbstractItemView *view, bool striped, bool gridLines) {
    // The view does not own its delegate, so it is made the parent.
    view->setItemDelegate(new RowColorDelegate(striped, view, gridLines));
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, Qt::white);
    view->setPalette(pal);
}

} // namespace ListLook

RowColorDelegate::RowColorDelegate(bool striped, QObject *parent, bool gridLines)
    : QStyledItemDelegate(parent), m_striped(striped), m_gridLines(gridLines) {}

void RowColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    QColor bg = Qt::white;
    if (m_striped && index.row() % 2 == 1)
        bg = ListLook::stripeColor();
    // Tested after the stripe, so a selected row 1 gets the selection colour.
    if (opt.state & QStyle::State_Selected)
        bg = ListLook::selectedColor();
    painter->fillRect(opt.rect, bg);
    // Left set, these flags would let the style draw its own highlight and focus frame.
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    opt.backgroundBrush = QBrush(bg);
    QStyledItemDelegate::paint(painter, opt, index);
    if (m_gridLines && opt.rect.width() > 0) {
        painter->save();
        painter->setPen(QColor(220, 220, 220));
        // Right and bottom edges only, so neighbouring cells share one line.
        painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        painter->restore();
    }
}
