#pragma once

#include <QObject>
#include <functional>

class Database;
class QProgressBar;
class QWidget;

// The tool bar's database commands (backup, restore, compaction) and the
// conversion of a db.mdb in the old Jet format. Each closes the main window's
// connection, works on the file and has the window open it again.
class MaintenanceCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> reopen; // opens the connection, reloads the staff list
        // After a restore: unsaved day edits are dealt with, then the staff page shows.
        std::function<void()> restored;
    };
    MaintenanceCommands(QWidget *window, Database &db, QProgressBar *progress, Hooks hooks);

    // db.mdb in the old Jet format: offers to convert it; true when converted.
    bool convertJetDatabase();
    // The start-up's full check of db.mdb. A damaged file is said so, kept as
    // it is and never opened; the user may restore a backup over it. True
    // when the file may be opened.
    bool checkDatabaseAtStart();

public slots:
    void btnBackClick();
    void btnReClick();
    void btnZipClick();

private:
    // Closes the connection, runs one file step (failures shown in the error
    // box), opens the connection again.
    bool runFileStep(const std::function<void()> &step);
    void backupToChosenFile();
    void restoreFromChosenFile();
    // In read-only mode: says that command cannot run, and why; true then.
    bool refusedReadOnly(const QString &command);

    QWidget *m_window;
    Database &m_db;
    QProgressBar *m_pb1;
    Hooks m_hooks;
};
