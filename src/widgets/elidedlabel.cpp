/*
 * Paints the label's text itself, within the width that both the label and its parent leave free.
 * Painting and shownText() share room(), so what shownText() reports is what is drawn.
 */
#include "widgets/elidedlabel.h"

#include <QPainter>

void ElidedLabel::setFullText(const QString &text) {
    setText(text);
    setToolTip(text);
}

void ElidedLabel::setWrapping(bool wrapping) {
    m_wrapping = wrapping;
    update();
}

int ElidedLabel::wrappedHeight(int width) const {
    // The height of 100000 is only a generous bound, so the width alone decides where lines break.
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text()).height();
}

int ElidedLabel::room() const {
    int room = contentsRect().width();
    // The strip clips a label that reaches past its right edge.
    if (const QWidget *strip = parentWidget())
        room = std::min(room, strip->width() - x() - 4);
    return std::max(room, 0);
}

QString ElidedLabel::shownText() const {
    // When the wrapped lines are taller than the label, the text falls back to one elided line.
    if (m_wrapping && wrappedHeight(room()) <= contentsRect().height())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, room());
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    QRect r = contentsRect();
    r.setWidth(room());
    const QString shown = shownText();
    if (m_wrapping && shown == text())
        p.drawText(r, int(alignment()) | Qt::TextWordWrap, shown);
    else
        p.drawText(r, int(alignment()) | Qt::TextSingleLine, shown);
}
