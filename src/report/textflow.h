#pragma once

#include <QStringList>
#include <QTextLayout>

class QPainter;
class QPaintDevice;

namespace Report {

// A text laid out in a given width on a given device, the same way for
// measuring and painting: wrapped at word boundaries, or anywhere inside a word
// that does not fit; line feeds start new lines.
class TextFlow {
public:
    TextFlow(const QString &text, const QFont &font, QPaintDevice *device, qreal width, bool wrap, Qt::Alignment align);
    qreal height() const { return m_height; }
    qreal naturalWidth() const { return m_naturalWidth; }
    // The text of each laid-out line, as it stands in the text (blanks it was broken at included).
    QStringList lines() const;
    void draw(QPainter *painter, const QPointF &topLeft) const;

    // The device text is measured on when no painter is at hand: 1200 dpi.
    static QPaintDevice *measureDevice();

private:
    QTextLayout m_layout;
    qreal m_height = 0;
    qreal m_naturalWidth = 0;
};

} // namespace Report
