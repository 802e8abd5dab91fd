#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <functional>

class QWidget;

// Runs one user action; a failure shows the standard error box (title
// "Quillfen", error icon, OK) and the event loop goes on. Returns false on failure.
bool guarded(QWidget *parent, const std::function<void()> &action);

// Thrown to end an action that has already told the user why it stopped: the
// guard shows nothing more and reports the failure.
struct ActionAbandoned {};

// The hourglass for the length of a scope, restored however the scope ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
