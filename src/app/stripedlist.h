#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace ListLook {
// Selected rows of every list, with or without focus.
QColor selectedColor();
// Rows at odd positions of the striped report lists.
inline QColor stripeColor() {
    return QColor(246, 246, 246);
}
// Gives a view the program's look: selected rows on the inactive-caption colour
// whether or not it has the focus; striped rows when striped is true; thin cell
// lines for the report lists when gridLines is true.
void apply(QAbstractItemView *view, bool striped, bool gridLines = false);
} // namespace ListLook

class RowColorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowColorDelegate(bool striped, QObject *parent, bool gridLines = false);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // Places the row picture (painted when a painter is given) and sizes the
    // type of a figure that would not fit; leaves the text's place in opt.
    void layout(QStyleOptionViewItem &opt, QPainter *painter) const;

    bool m_striped;
    bool m_gridLines;
};
