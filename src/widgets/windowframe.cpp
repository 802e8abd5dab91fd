/*
 * Measures a window's four frame widths as gaps between its outer and inner rectangles.
 */
#include "widgets/windowframe.h"

#include <QWidget>

namespace WindowFrame {

QMargins margins(const QWidget *window) {
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // With frame left 100 and client left 108, the left margin is 8.
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
    return known.isNull() ? kUsual : known;
}

} // namespace WindowFrame
