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

// A cursor for the length of a scope, restored however the scope ends (the
// arrow for a question asked in the middle of a long step, say).
class ScopedCursor {
public:
    explicit ScopedCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(QCursor(shape)); }
    ~ScopedCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedCursor(const ScopedCursor &) = delete;
    ScopedCursor &operator=(const ScopedCursor &) = delete;
};

// The hourglass for the length of a scope.
class WaitCursor : public ScopedCursor {
public:
    WaitCursor() : ScopedCursor(Qt::WaitCursor) {}
};
