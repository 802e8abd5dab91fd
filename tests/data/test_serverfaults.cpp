#include "daily/daystore.h"
#include "daily/daywindow.h"
#include "data/database.h"
#include "data/serverurl.h"
#include "maint/storecopy.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <csignal>

// A desk whose server goes away, stops answering or is held up by another
// connection, and databases that are not the program's. Each case runs on a
// cluster of its own, so stopping and starting it disturbs no other test.
class TestServerFaults : public QObject {
    Q_OBJECT

    QString m_dir;

    bool cluster(const char *command) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("bash"),
                {QStringLiteral(QF_TEST_DATA_DIR "/../support/pgcluster.sh"), QString::fromLatin1(command), m_dir});
        return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Whatever a case ends with, the server serves again for the cases after it.
    struct Serving {
        TestServerFaults *test;
        ~Serving() { test->cluster("serve"); }
    };
    void restartServer() {
        QVERIFY(cluster("halt"));
        QVERIFY(cluster("serve"));
    }
    static QString clusterUrl() { return qEnvironmentVariable("QUILLFEN_TEST_PG"); }

    // Everything a database holds in its public schema: tables and their
    // columns, indexes, and every row as text.
    static QStringList contents(const QString &url) {
        Database db(url);
        db.setReadOnly(true);
        db.open();
        QStringList out;
        QStringList tables;
        QSqlQuery q = db.exec(QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns"
                                             " WHERE table_schema = 'public' ORDER BY table_name, ordinal_position"));
        while (q.next()) {
            out << QStringLiteral("%1.%2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            if (!tables.contains(q.value(0).toString()))
                tables << q.value(0).toString();
        }
        q = db.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1"));
        while (q.next())
            out << QStringLiteral("index ") + q.value(0).toString();
        for (const QString &t : tables) {
            q = db.exec(QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(t));
            while (q.next())
                out << t + QStringLiteral(": ") + q.value(0).toString();
        }
        return out;
    }

    // The connection's own server process.
    static qint64 backendOf(Database &db) { return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); }

    // Types a quantity for the first employee: an unsaved edit on screen.
    static void editQuantity(Window &d, const QString &quantity) {
        d.clickCell(0, Quantity);
        d.type(quantity);
        d.key(Qt::Key_Return);
        // Its day wage computed, so that 保存 has nothing to ask about it.
        d.clickCell(0, Quantity);
        d.key(Qt::Key_Escape);
        d.click("btnAuto");
    }
    // Read through a connection of its own: the fixture's went with the server.
    static double savedQuantity(TempDb &t) {
        return t.secondDesk()
            ->scalar(QStringLiteral("SELECT worknum FROM salary WHERE id = 1 AND day = ?"), {kDay})
            .toDouble();
    }

private slots:
    void initTestCase() {
        m_dir = QStringLiteral("/tmp/qf-fault-%1").arg(QCoreApplication::applicationPid());
        if (!cluster("start"))
            QSKIP("no PostgreSQL server programs to start a cluster with");
        // libpq reads a host that starts with "/" as a socket directory.
        qputenv("QUILLFEN_TEST_PG", QStringLiteral("postgresql://quillfen@%1:5432/postgres")
                                        .arg(QString::fromUtf8(QUrl::toPercentEncoding(m_dir)))
                                        .toUtf8());
    }
    void cleanupTestCase() {
        qunsetenv("QUILLFEN_TEST_PG");
        cluster("stop");
    }

    // The server restarts under a desk with an unsaved day: 保存 says the
    // connection was lost, connects again at once, and the next 保存 writes the
    // edits, unless another desk saved the day meanwhile (the fingerprint holds).
    void restartUnderADesk_data() {
        QTest::addColumn<bool>("otherDeskSaves");
        QTest::newRow("the day untouched meanwhile") << false;
        QTest::newRow("another desk saved the day meanwhile") << true;
    }
    void restartUnderADesk() {
        QFETCH(bool, otherDeskSaves);
        Window d;
        Serving serving{this};
        QVERIFY(d.t.isServer());
        editQuantity(d, QStringLiteral("7"));
        QVERIFY(d.page()->isUnsaved());
        restartServer();

        d.click("btnSave");
        const QStringList errors = d.p.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("与服务器的连接已断开")), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(QStringLiteral("已经重新连接")), qPrintable(errors[0]));
        QVERIFY(d.page()->isUnsaved());
        QCOMPARE(d.cell(0, Quantity), QStringLiteral("7"));

        if (otherDeskSaves) {
            auto desk = d.t.secondDesk();
            DayStore(*desk).saveDay(kDay, 20120524, {{1, QStringLiteral("件"), 1, 9, 9}});
        }
        d.p.clear();
        if (otherDeskSaves)
            d.p.answer(QMessageBox::No);
        d.click("btnSave");
        if (otherDeskSaves) {
            QVERIFY2(d.p.lastText().contains(QStringLiteral("另一台电脑")), qPrintable(d.p.lastText()));
            QCOMPARE(savedQuantity(d.t), 9.0);
            QVERIFY(d.page()->isUnsaved());
        } else {
            QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList{QStringLiteral("保存完成")});
            QCOMPARE(savedQuantity(d.t), 7.0);
            QVERIFY(!d.page()->isUnsaved());
        }
        QCOMPARE(d.p.unexpected, 0);
    }

    // The server is still down when 保存 is pressed: the desk asks to try again
    // (once more here, in vain), keeps the edits, and saves when it is back.
    void serverDownUntilTheUserSaysSo() {
        Window d;
        Serving serving{this};
        editQuantity(d, QStringLiteral("8"));
        QVERIFY(cluster("halt"));
        d.p.answer(QMessageBox::Retry);
        d.p.answer(QMessageBox::Cancel);
        d.click("btnSave");
        const QStringList questions = d.p.texts(QStringLiteral("question"));
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[0].startsWith(QStringLiteral("与服务器的连接已断开")), qPrintable(questions[0]));
        QVERIFY(questions[0].contains(QStringLiteral("重试")));
        QVERIFY(d.page()->isUnsaved());
        // Any action while it is down says the same, never "数据库没有打开".
        d.p.clear();
        d.p.answer(QMessageBox::Cancel);
        d.click("btnSave");
        QVERIFY2(d.p.lastText().contains(QStringLiteral("与服务器的连接已断开")), qPrintable(d.p.lastText()));
        QVERIFY(!d.p.lastText().contains(QStringLiteral("没有打开")));

        QVERIFY(cluster("serve"));
        d.p.clear();
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList{QStringLiteral("保存完成")});
        QCOMPARE(savedQuantity(d.t), 8.0);
    }

    // The desk's own server process stops (SIGSTOP): the save gives up within
    // its limit with a reason, writes nothing, and the desk goes on.
    void stoppedServerProcess() {
        Window d;
        Database &db = d.w.database();
        db.setLimits({1000, 1000});
        const qint64 backend = backendOf(db);
        editQuantity(d, QStringLiteral("6"));
        QVERIFY(::kill(pid_t(backend), SIGSTOP) == 0);
        QElapsedTimer waited;
        waited.start();
        d.click("btnSave");
        const qint64 ms = waited.elapsed();
        ::kill(pid_t(backend), SIGCONT);
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms))); // bounded, never for as long as the stop lasts
        const QStringList errors = d.p.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("没有应答")), qPrintable(errors[0]));
        QVERIFY(d.page()->isUnsaved());
        QCOMPARE(savedQuantity(d.t), 0.0);
        d.p.clear();
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList{QStringLiteral("保存完成")});
        QCOMPARE(savedQuantity(d.t), 6.0);
    }

    // Another connection holds the wage table: the save waits its lock limit,
    // says another computer holds the data, and saves once it is free.
    void lockHeldElsewhere() {
        Window d;
        d.w.database().setLimits({800, 5000});
        auto other = d.t.secondDesk();
        other->exec(QStringLiteral("BEGIN"));
        other->exec(QStringLiteral("LOCK TABLE salary IN EXCLUSIVE MODE"));
        editQuantity(d, QStringLiteral("5"));
        d.click("btnSave");
        const QStringList errors = d.p.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("数据正被另一台电脑使用（数据表 salary）：等了 0.8 秒")),
                 qPrintable(errors[0]));
        QVERIFY(!errors[0].contains(QLatin1Char('?')));
        QVERIFY(d.page()->isUnsaved());
        other->exec(QStringLiteral("COMMIT"));
        d.p.clear();
        d.click("btnSave");
        QCOMPARE(d.p.texts(QStringLiteral("notice")), QStringList{QStringLiteral("保存完成")});
        QCOMPARE(savedQuantity(d.t), 5.0);
    }

    // A copy that loses the server part way reads as a failure, never as a
    // database with empty tables.
    void failedReadIsAFailedCopy() {
        TempDb t;
        Serving serving{this};
        t.addWorker(1, QStringLiteral("张三"));
        restartServer();
        QVERIFY_THROWS_EXCEPTION(ConnectionLostError, StoreCopy::figures(t.db()));
        QCOMPARE(StoreCopy::figures(t.db())[1].rows, 1); // connected again on the next use
    }

    // Opening, or copying a file into, a database that holds another program's
    // tables leaves it exactly as it was: no table, index or row added.
    void foreignDatabaseLeftAlone_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::newRow("another program's worker(id, name), empty")
            << QStringList{QStringLiteral("CREATE TABLE worker (id integer, name text)")};
        QTest::newRow("another program's worker(id, name) with a row")
            << QStringList{QStringLiteral("CREATE TABLE worker (id integer, name text)"),
                           QStringLiteral("INSERT INTO worker VALUES (1, 'Alice')")};
        QTest::newRow("a table orders with a row")
            << QStringList{QStringLiteral("CREATE TABLE orders (id integer, item text)"),
                           QStringLiteral("INSERT INTO orders VALUES (7, 'bolts')")};
        QTest::newRow("a table named as ours holding a row")
            << QStringList{QStringLiteral("CREATE TABLE worker_class (class_id integer, class_name text)"),
                           QStringLiteral("INSERT INTO worker_class VALUES (1, 'x')")};
    }
    void foreignDatabaseLeftAlone() {
        QFETCH(QStringList, setup);
        QString name;
        const QString url = TempDb::createServerDatabase(&name);
        {
            Database raw(url);
            raw.setReadOnly(true);
            raw.open();
            for (const QString &s : setup)
                raw.exec(s);
        }
        const QStringList before = contents(url);
        Database db(url);
        try {
            db.open();
            QFAIL("opened another program's database");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("程序没有改动它")), qPrintable(e.message()));
        }
        QVERIFY(!db.isOpen());
        QCOMPARE(contents(url), before);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        {
            Database source(file);
            source.open();
            source.exec(QStringLiteral("INSERT INTO worker VALUES (1, '张三', 0)"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, StoreCopy::copyTo(file, url));
        QCOMPARE(contents(url), before);
        TempDb::dropServerDatabase(name);
    }
};

QTEST_MAIN(TestServerFaults)
#include "test_serverfaults.moc"
