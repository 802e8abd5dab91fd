/*
 * Paints a strip of fixed height, a picture stretched over white, and makes captioned buttons at
 * given pixel places.
 */
#include "widgets/toolstrip.h"

#include "widgets/icons.h"

#include <QPainter>
#include <QPushButton>

ToolStrip::ToolStrip(int height, QWidget *parent) : QWidget(parent) {
    setFixedHeight(height);
    setAutoFillBackground(false);
}

void ToolStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Goes first, so white shows wherever the picture is transparent.
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(rect(), Icons::picture(QStringLiteral("strip_bg"), QSize(64, 41)));
}

QPushButton *placedButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    // The parent owns the button.
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}
