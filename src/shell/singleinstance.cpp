#include "shell/singleinstance.h"

#include "widgets/prompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

QString canonicalDir(const QString &dir) {
    const QString c = QFileInfo(dir).canonicalFilePath();
    return c.isEmpty() ? QDir(dir).absolutePath() : c;
}

QString dirKey(const QString &dir) {
#ifdef Q_OS_WIN
    // Windows names one folder in any case: C:\Data and c:\data are the same.
    const QString key = canonicalDir(dir).toLower();
#else
    const QString key = canonicalDir(dir);
#endif
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

const QByteArray kRaise = QByteArrayLiteral("raise\n");

} // namespace

SingleInstance::SingleInstance(const QString &dataDir, QObject *parent)
    : QObject(parent), m_dir(canonicalDir(dataDir)) {
    // The lock lives in the directory itself so that every user's program sees
    // it; a directory nobody may write gets one in the temporary folder instead.
    const QFileInfo dirInfo(m_dir);
    m_lockPath = dirInfo.isDir() && dirInfo.isWritable()
                     ? QDir(m_dir).filePath(QStringLiteral(".quillfen.lock"))
                     : QDir(QDir::tempPath()).filePath(QStringLiteral("quillfen-%1.lock").arg(dirKey(m_dir)));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &dataDir) {
    return QStringLiteral("quillfen-%1").arg(dirKey(dataDir));
}

QString SingleInstance::refusalText(const QString &dataDir) {
    return QStringLiteral("另一个 Quillfen 程序正在使用数据文件夹 %1。\n"
                          "同一个数据文件夹同时只能由一个程序使用，否则已保存的数据会丢失。\n\n"
                          "是否切换到正在运行的程序窗口？选“否”则退出。")
        .arg(QDir::toNativeSeparators(canonicalDir(dataDir)));
}

bool SingleInstance::runningAnswers() const {
    QLocalSocket s;
    s.connectToServer(serverName(m_dir));
    if (!s.waitForConnected(1000))
        return false;
    s.disconnectFromServer();
    return true;
}

bool SingleInstance::acquire() {
    if ((m_lock && m_lock->isLocked()) || (m_server && m_server->isListening()))
        return true;
    m_failure.clear();
    // A running program answers on its socket whatever became of its lock
    // file (deleted, or never written on a full disk).
    if (runningAnswers())
        return false;
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock whose program died is taken over by tryLock itself; a live owner
    // keeps its lock through the system lock on the file.
    bool locked = m_lock->tryLock(0);
    if (!locked && m_lock->error() == QLockFile::LockFailedError) {
        m_lock.reset();
        return false;
    }
    QString lockProblem;
    if (!locked) {
        // No place for the lock file (a full disk, no permission): the socket
        // alone keeps a second program out.
        lockProblem =
            QFile(m_lockPath).exists() ? QStringLiteral("锁文件 %1 无法使用") : QStringLiteral("锁文件 %1 无法写入");
        lockProblem = lockProblem.arg(QDir::toNativeSeparators(m_lockPath));
        m_lock.reset();
    }
    const QString name = serverName(m_dir);
    QLocalServer::removeServer(name); // a socket file left by a killed program: nobody answered on it
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        const QString socketProblem = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        if (!locked) {
            m_failure = QStringLiteral("%1，本地连接 %2 也无法建立（%3）").arg(lockProblem, name, socketProblem);
            return false;
        }
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith(kRaise.trimmed()))
                    emit raiseRequested();
            });
        }
    });
    return true;
}

bool SingleInstance::signalRunning() const {
#ifdef Q_OS_WIN
    // Windows lets only the program in front bring a window forward: this one
    // (just started by the user) hands that right on to the running one.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket s;
    s.connectToServer(serverName(m_dir));
    if (!s.waitForConnected(2000))
        return false;
    s.write(kRaise);
    const bool sent = s.waitForBytesWritten(2000);
    s.disconnectFromServer();
    if (s.state() != QLocalSocket::UnconnectedState)
        s.waitForDisconnected(1000);
    return sent;
}

int SingleInstance::refuse(QWidget *parent) {
    if (!m_failure.isEmpty()) {
        Prompter::get().error(parent, QStringLiteral("无法确认数据文件夹 %1 没有被另一个 Quillfen 程序使用：%2。\n"
                                                     "为了不丢失已保存的数据，程序没有启动。请检查磁盘空间后再试。")
                                          .arg(QDir::toNativeSeparators(m_dir), m_failure));
        return 1;
    }
    const auto answer =
        Prompter::get().question(parent, refusalText(m_dir), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes && !signalRunning())
        Prompter::get().error(parent, QStringLiteral("正在运行的程序没有响应。请在任务栏中找到它的窗口。"));
    return 1;
}

void SingleInstance::raiseOnRequest(QWidget *window) {
    connect(this, &SingleInstance::raiseRequested, window, [window] {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    });
}
