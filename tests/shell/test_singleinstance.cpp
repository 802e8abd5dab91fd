/*
 * Checks that a data directory can be held by one program at a time, with two or more holders
 * living in the same test process. acquire() claims the directory through a lock file and a local
 * socket; when it fails, refuse() asks the user and, on Yes, makes the holder emit raiseRequested.
 * The object that acquired has to stay alive for as long as the directory is to be held. Signals
 * between the two holders need a running event loop, so the tests wait instead of checking at
 * once.
 */
#include "scriptedprompter.h"
#include "shell/singleinstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondProgramOnOneDirectoryIsRefusedAndCanRaiseTheFirst_data() {
        QTest::addColumn<int>("answer");
        // How many raise requests the first program should receive, used both as a count and as a
        // yes or no.
        QTest::addColumn<int>("raised");
        QTest::newRow("bring the running window forward") << int(QMessageBox::Yes) << 1;
        QTest::newRow("quit") << int(QMessageBox::No) << 0;
    }
    void secondProgramOnOneDirectoryIsRefusedAndCanRaiseTheFirst() {
        QFETCH(int, answer);
        QFETCH(int, raised);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.acquire());
        // Connected before refuse() is called, so that a request cannot slip by unrecorded.
        QSignalSpy spy(&first, &SingleInstance::raiseRequested);

        // The same directory spelt differently: the added /. must not make it look like another
        // one.
        SingleInstance second(dir.path() + QStringLiteral("/."));
        QVERIFY(!second.acquire());
        ScriptedPrompter p;
        // The answer is lined up beforehand, because refuse() asks and goes on within one call.
        p.answer(QMessageBox::StandardButton(answer));
        QCOMPARE(second.refuse(), 1);
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown[0].kind, QStringLiteral("question"));
        // The message names the directory in its canonical form, which can differ from dir.path()
        // where the temporary folder is reached through a link.
        QVERIFY2(p.shown[0].text.contains(QDir::toNativeSeparators(QFileInfo(dir.path()).canonicalFilePath())),
                 qPrintable(p.shown[0].text));
        QVERIFY(p.shown[0].text.contains(QStringLiteral("只能由一个程序使用")));
        // A request arrives through the event loop, so Yes gets up to three seconds. With No there
        // is nothing to wait for, and 100 ms give a stray request time to show up.
        if (raised)
            QVERIFY(spy.wait(3000));
        else
            QTest::qWait(100);
        QCOMPARE(spy.size(), raised);
    }

    void anotherDirectoryIsNotHeld() {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        QVERIFY(first.acquire());
        SingleInstance other(b.path());
        QVERIFY(other.acquire());
        // Different names keep the two sockets apart; with one shared name the second program
        // would be refused.
        QVERIFY(SingleInstance::serverName(a.path()) != SingleInstance::serverName(b.path()));
    }

    void lockIsFreeAgainAfterTheProgramEnds() {
        QTemporaryDir dir;
        {
            // The inner block ends the first holder's life, and its destructor has to release the
            // directory.
            SingleInstance first(dir.path());
            QVERIFY(first.acquire());
        }
        SingleInstance next(dir.path());
        QVERIFY(next.acquire());
    }

    // A program killed with -9 leaves its lock file behind; the next start takes it over.
    void lockOfAKilledProgramIsTakenOver() {
        QTemporaryDir dir;
        // A short process that is run just to obtain a process number that is no longer in use.
        QProcess gone;
#ifdef Q_OS_WIN
        gone.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
#else
        gone.start(QStringLiteral("true"), {});
#endif
        QVERIFY(gone.waitForStarted());
        // Read before waitForFinished(), as QProcess reports 0 once the process has ended.
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        SingleInstance next(dir.path());
        // The path is known before acquire(), so the leftover file can be put there first.
        QFile lock(next.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Process number, program name and machine name, a line each. The machine has to be this
        // one, since a process number says nothing about processes on another.
        lock.write(QByteArray::number(deadPid) + "\nquillfen\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(next.acquire());
    }

    // The running program answers on its socket: a lock file deleted under it
    // does not let a second one in.
    void lockFileDeletedUnderARunningProgramStillKeepsASecondOut() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.acquire());
        QVERIFY(QFile::remove(first.lockPath()));
        SingleInstance second(dir.path());
        QVERIFY(!second.acquire());
        ScriptedPrompter p;
        p.answer(QMessageBox::No);
        QCOMPARE(second.refuse(), 1);
        QVERIFY(p.shown[0].text.contains(QStringLiteral("只能由一个程序使用")));
    }

    // Where the lock file cannot be written (a full disk, a folder that turned
    // read-only after the start chose it), the socket alone keeps a second out.
    void lockFileThatCannotBeWrittenStillKeepsASecondOut() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        // Both objects are built while the directory is still writable; only acquire() meets the
        // read-only one.
        SingleInstance second(dir.path());
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
#ifdef Q_OS_UNIX
        // Permission bits do not stop root, so the effective user is changed for the attempts. The
        // read and search rights given to others above let that user still reach the directory.
        const bool root = ::geteuid() == 0;
        if (root) // root writes anywhere
            QVERIFY(::seteuid(65534) == 0);
#endif
        // The results are only stored here. A failing check leaves the function at once, so the
        // checks wait until the user and the permissions are restored; the directory also needs
        // its write right back to be removed.
        const bool firstHolds = first.acquire();
        const bool lockWritten = QFile::exists(first.lockPath());
        const bool secondHolds = second.acquire();
#ifdef Q_OS_UNIX
        if (root)
            QVERIFY(::seteuid(0) == 0);
#endif
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Confirms the premise first: had the lock file been written, the refusal would prove
        // nothing about the socket.
        QVERIFY(!lockWritten);
        QVERIFY(firstHolds);
        QVERIFY(!secondHolds);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
