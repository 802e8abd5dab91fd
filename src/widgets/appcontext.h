#pragma once

#include <QString>
#include <functional>

class Database;
class QProgressBar;
class QWidget;

// What the pages need of the main window.
struct AppContext {
    Database *db = nullptr;
    QWidget *mainWindow = nullptr;
    QProgressBar *progress = nullptr;               // pb1
    std::function<void(const QString &)> setStatus; // StatusBar1's text
};
