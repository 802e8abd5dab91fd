#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QWidget;

// One program per data directory. The first program holds a lock file for its
// whole run and listens on a local socket named after the directory; a second
// start on the same directory finds the lock, says so and can ask the first to
// bring its window forward. Two programs writing one db.mdb lose saved days.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this program now holds the directory: no program answers on
    // the directory's socket, and this one holds the lock file or, where the
    // lock file cannot be written, the socket. False when another program
    // runs, or when neither can be had (refuse() then says why).
    bool acquire();
    // For a program that did not get the lock: tells the user and, on request,
    // asks the running program to show its window. Returns the exit code.
    int refuse(QWidget *parent = nullptr);
    // Asks the program holding the directory to come forward; false when none answers.
    bool signalRunning() const;
    // Shows the window on top whenever a later start asks for it.
    void raiseOnRequest(QWidget *window);

    QString dataDir() const { return m_dir; }
    QString lockPath() const { return m_lockPath; }
    // The name of the local socket for a data directory.
    static QString serverName(const QString &dataDir);
    // The text of the refusal, naming the directory.
    static QString refusalText(const QString &dataDir);

signals:
    void raiseRequested();

private:
    bool runningAnswers() const;

    QString m_dir;
    QString m_failure; // why neither lock nor socket could be had
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
