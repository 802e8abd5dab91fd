/*
 * Paints a fixed-height strip, filling it white first so that transparent parts of the stretched
 * picture show white.
 */
#include "app/toolstrip.h"

#include "app/icons.h"

#include <QPainter>

ToolStrip::ToolStrip(int height, QWidget *parent) : QWidget(parent) {
    setFixedHeight(height);
    setAutoFillBackground(false);
}

void ToolStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(rect(), Icons::picture(QStringLiteral("strip_bg"), QSize(64, 41)));
}
