#pragma once

#include <QMargins>

class QWidget;

// The frame (title bar and borders) the window manager draws around a window.
namespace WindowFrame {

// What a usual desktop's frame takes at most, for a window not yet framed.
inline constexpr QMargins kUsual{8, 32, 8, 8};

// The frame of the top-level window: as the window system reports it, or
// kUsual while it reports none. Under X11 the frame becomes known only after the
// window manager has framed the window, a moment after it shows; a window
// placed by its bare geometry then would push its frame off the screen.
QMargins margins(const QWidget *window);

} // namespace WindowFrame
