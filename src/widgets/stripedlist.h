#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class RowColorDelegate;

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
// Returns the view's new delegate.
RowColorDelegate *apply(QAbstractItemView *view, bool striped, bool gridLines = false);
} // namespace ListLook

class RowColorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowColorDelegate(bool striped, QObject *parent, bool gridLines = false);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Shows `selected` in `column` of the view's selected rows and `normal` in the
    // others, from now on. The pictures are kept in the model, so a row's picture
    // reads back as it shows; rows without a picture (group headers) keep none.
    // Called again, it moves the pictures to another column.
    void markSelectedRows(QAbstractItemView *view, int column, const QIcon &normal, const QIcon &selected);
    // Sets the marked view's row pictures again, e.g. after rows were added.
    void updateRowPictures();

private:
    // Places the row picture (painted when a painter is given) and sizes the
    // type of a figure that would not fit; leaves the text's place in opt.
    void layout(QStyleOptionViewItem &opt, QPainter *painter) const;

    bool m_striped;
    bool m_gridLines;
    QPointer<QAbstractItemView> m_markedView;
    int m_markColumn = 0;
    QIcon m_normalPicture, m_selectedPicture;
};
