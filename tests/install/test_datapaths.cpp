/*
 * Checks which folder DataPaths picks for the database, and that opening the database creates the
 * file there. Setup points the per-user data location away from the user's own folder and prepares
 * a program folder that counts as installed. Each data row then names a kind of program folder,
 * says whether a data directory is given, and names the folder expected to win. The settings in
 * DataPaths and the files on disk outlast a row, so each row sets both settings anew and removes
 * its database at the end.
 */
#include "data/database.h"
#include "data/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Where db.mdb goes for a copy run from its build folder, an installed copy and
// a copy given --data-dir.
class TestDataPaths : public QObject {
    Q_OBJECT
    QTemporaryDir m_home; // stands in for the user's ~/.local/share
    QTemporaryDir m_build;
    QTemporaryDir m_readOnly;
    QTemporaryDir m_given;

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid() && m_build.isValid() && m_readOnly.isValid() && m_given.isValid());
        // Qt puts a non-empty organization name between the base folder and the application name.
        // With it empty, the expected path is simply m_home plus "Quillfen".
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("Quillfen"));
#ifdef Q_OS_WIN
        // Windows's own folders: the test folder Qt keeps for tests, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        QFile marker(QDir(m_readOnly.path()).filePath(QStringLiteral("quillfen.installed")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // Makes m_home play Program Files, so its Quillfen subfolder can serve as the "system"
        // program folder without touching the real one.
        qputenv("ProgramFiles", QDir::toNativeSeparators(m_home.path()).toLocal8Bit());
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Quillfen")));
        return;
#endif
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QFile::setPermissions(m_readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                             QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    void cleanupTestCase() {
        // Deleting entries from a folder needs write access to it, so this is restored before
        // QTemporaryDir cleans up.
        QFile::setPermissions(m_readOnly.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        DataPaths::setProgramDirForTest(QString());
        DataPaths::setDataDir(QString());
    }

    void placeOfTheDatabase_data() {
        // Rows carry words, not paths; the test function turns them into this platform's paths.
        QTest::addColumn<QString>("program"); // build, readonly, system
        QTest::addColumn<bool>("dataDirGiven");
        QTest::addColumn<QString>("expected"); // program, appdata, given
        QTest::newRow("build folder") << "build" << false << "program";
#ifdef Q_OS_WIN
        // Windows calls nearly every folder writable: the installer's marker decides.
        QTest::newRow("installer's marker beside the program") << "readonly" << false << "appdata";
        QTest::newRow("inside Program Files") << "system" << false << "appdata";
#else
        QTest::newRow("program directory mode 555") << "readonly" << false << "appdata";
        QTest::newRow("installed in /usr/bin") << "system" << false << "appdata";
#endif
        QTest::newRow("--data-dir beats an installed copy") << "system" << true << "given";
        QTest::newRow("--data-dir beats the build folder") << "build" << true << "given";
    }
    void placeOfTheDatabase() {
        QFETCH(QString, program);
        QFETCH(bool, dataDirGiven);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        const QString system = QDir(m_home.path()).filePath(QStringLiteral("Quillfen"));
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(appData.endsWith(QStringLiteral("/Quillfen")));
#else
        const QString system = QStringLiteral("/usr/bin");
        const QString appData = QDir(m_home.path()).filePath(QStringLiteral("Quillfen"));
        // A mismatch ends the test here, before open() could create a database in the user's real
        // data folder.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), appData);
#endif
        const QString prog = program == QLatin1String("build")      ? m_build.path()
                             : program == QLatin1String("readonly") ? m_readOnly.path()
                                                                    : system;
        DataPaths::setProgramDirForTest(prog);
        DataPaths::setDataDir(dataDirGiven ? m_given.path() : QString());
        // For example, "system" with a data directory given has prog as /usr/bin outside Windows,
        // but dir becomes m_given.
        const QString dir = expected == QLatin1String("program") ? prog
                            : expected == QLatin1String("given") ? m_given.path()
                                                                 : appData;

        QCOMPARE(DataPaths::dataDir(), dir);
        QCOMPARE(DataPaths::databaseFile(), QDir(dir).filePath(QStringLiteral("db.mdb")));
        // The file is really made there, the user's data directory created on the way.
        Database db(DataPaths::databaseFile());
        db.open();
        QVERIFY(QFile::exists(QDir(dir).filePath(QStringLiteral("db.mdb"))));
        // Windows refuses to delete a file that is still open, so the close comes before the
        // remove.
        db.close();
        QVERIFY(!QFile::exists(QDir(m_readOnly.path()).filePath(QStringLiteral("db.mdb"))));
        // Several rows share a folder: a leftover db.mdb would let the next row's exists check
        // pass without open() creating anything.
        QVERIFY(QFile::remove(QDir(dir).filePath(QStringLiteral("db.mdb"))));
    }
};

QTEST_GUILESS_MAIN(TestDataPaths)
#include "test_datapaths.moc"
