#include "widgets/stripedlist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QToolTip>

namespace ListLook {

QColor selectedColor() {
    // The usual colour of an inactive window caption.
    return QColor(191, 205, 219);
}

RowColorDelegate *apply(QAbstractItemView *view, bool striped, bool gridLines) {
    auto *delegate = new RowColorDelegate(striped, view, gridLines);
    view->setItemDelegate(delegate);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, Qt::white);
    view->setPalette(pal);
    return delegate;
}

} // namespace ListLook

RowColorDelegate::RowColorDelegate(bool striped, QObject *parent, bool gridLines)
    : QStyledItemDelegate(parent), m_striped(striped), m_gridLines(gridLines) {}

namespace {
// Characters of numbers and dates: a cell made only of these is a figure.
bool isFigure(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') &&
            c != QLatin1Char(',') && c != QLatin1Char('e') && c != QLatin1Char('+'))
            return false;
    return true;
}

// The smallest type a figure is drawn in before it is cut, relative to the list's.
constexpr double kSmallestFigure = 0.7;
} // namespace

void RowColorDelegate::layout(QStyleOptionViewItem &opt, QPainter *painter) const {
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // A row picture left of the text: two pixels from the cell's edge and one to
    // the text, so narrow number columns keep room for their numbers.
    if ((opt.features & QStyleOptionViewItem::HasDecoration) && opt.decorationPosition == QStyleOptionViewItem::Left) {
        const QSize size = opt.decorationSize;
        const QRect icon(opt.rect.left() + 2, opt.rect.top() + (opt.rect.height() - size.height()) / 2, size.width(),
                         size.height());
        if (painter)
            opt.icon.paint(painter, icon, opt.decorationAlignment);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        opt.rect.setLeft(icon.right() + 2 - margin);
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
    }
    // A figure is never cut: it takes smaller type where the column is narrow.
    if (isFigure(opt.text)) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        // The style lays text out in fractions of a pixel: keep one pixel spare.
        const double room = opt.rect.width() - 2 * margin - 1;
        const double need = QFontMetricsF(opt.font).horizontalAdvance(opt.text);
        if (need > room && room > 0) {
            // A little under the exact ratio: sizes round, and a figure one pixel too wide is cut.
            const double scale = qMax(kSmallestFigure, room / need * 0.97);
            if (opt.font.pixelSize() > 0)
                opt.font.setPixelSize(qMax(1, int(opt.font.pixelSize() * scale)));
            else
                opt.font.setPointSizeF(opt.font.pointSizeF() * scale);
            opt.fontMetrics = QFontMetrics(opt.font);
        }
    }
}

void RowColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QColor bg = Qt::white;
    if (m_striped && index.row() % 2 == 1)
        bg = ListLook::stripeColor();
    if (opt.state & QStyle::State_Selected)
        bg = ListLook::selectedColor();
    painter->fillRect(opt.rect, bg);
    const QRect cell = opt.rect;
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    opt.backgroundBrush = QBrush(bg);
    layout(opt, painter);
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (m_gridLines && cell.width() > 0) {
        painter->save();
        painter->setPen(QColor(220, 220, 220));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }
}

bool RowColorDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) {
    // A text the column cuts shows whole as the tooltip.
    if (event && view && event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        layout(opt, nullptr);
        QStyle *style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (!opt.text.isEmpty() && QFontMetrics(opt.font).horizontalAdvance(opt.text) > opt.rect.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), opt.text, view->viewport(), opt.rect);
            return true;
        }
        QToolTip::hideText();
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void RowColorDelegate::markSelectedRows(QAbstractItemView *view, int column, const QIcon &normal,
                                        const QIcon &selected) {
    if (m_markedView != view) {
        m_markedView = view;
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &RowColorDelegate::updateRowPictures);
    }
    m_markColumn = column;
    m_normalPicture = normal;
    m_selectedPicture = selected;
    updateRowPictures();
}

void RowColorDelegate::updateRowPictures() {
    if (!m_markedView || !m_markedView->model() || !m_markedView->selectionModel())
        return;
    QAbstractItemModel *model = m_markedView->model();
    const QItemSelectionModel *selection = m_markedView->selectionModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, m_markColumn);
        const QIcon shown = index.data(Qt::DecorationRole).value<QIcon>();
        if (shown.isNull())
            continue;
        const QIcon &wanted = selection->isSelected(index) ? m_selectedPicture : m_normalPicture;
        // Set only what changes: each change lays an icon list out again.
        if (shown.cacheKey() != wanted.cacheKey())
            model->setData(index, wanted, Qt::DecorationRole);
    }
}
