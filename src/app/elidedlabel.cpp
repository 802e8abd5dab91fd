/*
 * Draws a label's text cut to the room it has, measured afresh at each paint.
 */
#include "app/elidedlabel.h"

#include <QPainter>

void ElidedLabel::setFullText(const QString &text) {
    setText(text);
    setToolTip(text);
}

QString ElidedLabel::shownText() const {
    int room = contentsRect().width();
    // The strip clips a label that reaches past its right edge.
    if (const QWidget *strip = parentWidget())
        room = std::min(room, strip->width() - x() - 4);
    // A label starting beyond the strip's edge gives a negative room, which counts as 0.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}
