#pragma once

class QApplication;

// Shift+F10 opens the context menu of the focused control, as the menu key does:
// the usual key for it on Windows and Linux desktops, which Qt leaves unbound.
namespace KeyboardMenu {
void install(QApplication *app);
} // namespace KeyboardMenu
