/*
 * Breaks a text into lines once, in the constructor, and keeps the finished layout, so the height,
 * the natural width, the line texts and the painting all rest on the same line breaks.
 */
#include "report/textflow.h"

#include <QImage>
#include <QPainter>
#include <QTextOption>

namespace Report {

TextFlow::TextFlow(const QString &text, const QFont &font, QPaintDevice *device, qreal width, bool wrap,
                   Qt::Alignment align) {
    QString t = text;
    // The pair goes first: replacing the bare line feed before it would leave a stray carriage
    // return at each line end.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(t);
    m_layout.setFont(QFont(font, device));
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, m_height));
        m_height += line.height();
        m_naturalWidth = qMax(m_naturalWidth, line.naturalTextWidth());
    }
    m_layout.endLayout();
}

QStringList TextFlow::lines() const {
    QStringList out;
    const QString text = m_layout.text();
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        out << text.mid(line.textStart(), line.textLength());
    }
    return out;
}

void TextFlow::draw(QPainter *painter, const QPointF &topLeft) const {
    m_layout.draw(painter, topLeft);
}

QPaintDevice *TextFlow::measureDevice() {
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // QImage takes its resolution per metre: 1200 / 0.0254 rounds to 47244.
        const int dpm = qRound(1200 / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &image;
}

} // namespace Report
