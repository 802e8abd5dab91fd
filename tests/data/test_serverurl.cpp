#include "data/database.h"
#include "data/serverurl.h"
#include "tempdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TestServerUrl : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("full") << "postgresql://clerk:s3cret@office:5433/wages" << true << "clerk"
                              << "s3cret"
                              << "office" << 5433 << "wages";
        QTest::newRow("default port") << "postgresql://clerk@10.0.0.5/wages" << true << "clerk"
                                      << ""
                                      << "10.0.0.5" << 5432 << "wages";
        QTest::newRow("short scheme") << "postgres://a:b@h/d" << true << "a"
                                      << "b"
                                      << "h" << 5432 << "d";
        QTest::newRow("encoded password") << "postgresql://clerk:p%40ss%2Fw@office/wages" << true << "clerk"
                                          << "p@ss/w"
                                          << "office" << 5432 << "wages";
        QTest::newRow("socket directory") << "postgresql://q@%2Ftmp%2Fpg:5432/postgres" << true << "q"
                                          << ""
                                          << "/tmp/pg" << 5432 << "postgres";
        // As libpq: no database name means the user's; no host the default socket.
        QTest::newRow("no database") << "postgresql://clerk@office/" << true << "clerk"
                                     << ""
                                     << "office" << 5432 << "clerk";
        QTest::newRow("no host") << "postgresql:///wages" << true << ""
                                 << ""
                                 << "" << 5432 << "wages";
        QTest::newRow("IPv6 address") << "postgresql://clerk@[::1]:5433/wages" << true << "clerk"
                                      << ""
                                      << "::1" << 5433 << "wages";
        QTest::newRow("socket folder as a parameter")
            << "postgresql://clerk@/wages?host=/run/postgresql" << true << "clerk"
            << ""
            << "/run/postgresql" << 5432 << "wages";
        QTest::newRow("parameters for every part")
            << "postgresql://?host=office&port=5433&dbname=wages&user=clerk&password=p%40ss" << true << "clerk"
            << "p@ss"
            << "office" << 5433 << "wages";
        QTest::newRow("@ left unencoded in the password") << "postgresql://clerk:p@ss@office/wages" << true << "clerk"
                                                          << "p@ss"
                                                          << "office" << 5432 << "wages";
        QTest::newRow("port out of range") << "postgresql://office:70000/wages" << false << ""
                                           << ""
                                           << "" << 0 << "";
        QTest::newRow("a file") << "/home/clerk/db.mdb" << false << ""
                                << ""
                                << "" << 0 << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto url = ServerUrl::parse(text);
        QCOMPARE(url.has_value(), valid);
        if (!valid)
            return;
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QCOMPARE(url->user, user);
        QCOMPARE(url->password, password);
        QCOMPARE(url->host, host);
        QCOMPARE(url->port, port);
        QCOMPARE(url->database, database);
        QCOMPARE(ServerUrl::parse(url->full())->password, password); // round trip
    }

    // A URL that is wrong says which part, and never shows the password.
    void problemNamesThePart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("port") << "postgresql://clerk:Secret99@office:54x2/wages"
                              << "端口“54x2”";
        QTest::newRow("bracket") << "postgresql://clerk:Secret99@[::1/wages"
                                 << "缺少右方括号";
        QTest::newRow("bare IPv6") << "postgresql://clerk:Secret99@::1/wages"
                                   << "方括号";
        QTest::newRow("percent") << "postgresql://clerk:Secret99%zz@office/wages"
                                 << "密码中的 %";
        QTest::newRow("parameter") << "postgresql://clerk:Secret99@office/wages?sslmode"
                                   << "参数“sslmode”";
        QTest::newRow("two hosts") << "postgresql://clerk:Secret99@h1,h2/wages"
                                   << "多个主机";
        QTest::newRow("scheme") << "mysql://clerk:Secret99@office/wages"
                                << "postgresql://";
    }
    void problemNamesThePart() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        QString problem;
        QVERIFY(!ServerUrl::parse(text, &problem));
        QVERIFY2(problem.contains(named), qPrintable(problem));
        QVERIFY(!problem.contains(QLatin1String("Secret99")));
        if (ServerUrl::looksLikeUrl(text)) {
            Database db(text);
            try {
                db.open();
                QFAIL("opened a malformed URL");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(named), qPrintable(e.message()));
                QVERIFY(!e.message().contains(QLatin1String("Secret99")));
            }
        }
    }

    void addressesBuiltAgain() {
        QCOMPARE(ServerUrl::parse(QStringLiteral("postgresql://u@[::1]:5433/d"))->shown(),
                 QStringLiteral("postgresql://u@[::1]:5433/d"));
        QCOMPARE(ServerUrl::parse(QStringLiteral("postgresql://u@/d?host=/run/postgresql&sslmode=disable"))->shown(),
                 QStringLiteral("postgresql://u@%2Frun%2Fpostgresql:5432/d?sslmode=disable"));
    }

    // The server's reasons by its SQLSTATE; SQLite's result codes only for a file.
    void reasons_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("reason");
        QTest::newRow("permission") << "42501" << true << "没有权限";
        QTest::newRow("connection") << "08006" << true << "与服务器的连接已断开";
        QTest::newRow("login") << "28P01" << true << "用户名或密码不对";
        QTest::newRow("resources") << "53200" << true << "服务器的资源不足";
        QTest::newRow("disk full") << "53100" << true << "服务器的磁盘空间不足";
        QTest::newRow("lock wait") << "55P03" << true << "另一台电脑";
        QTest::newRow("deadlock") << "40P01" << true << "死锁";
        QTest::newRow("cancelled") << "57014" << true << "已被取消";
        QTest::newRow("SQLite busy") << "5" << false << "正被另一个程序使用";
        QTest::newRow("SQLite full") << "13" << false << "磁盘空间不足";
    }
    void reasons() {
        QFETCH(QString, code);
        QFETCH(bool, server);
        QFETCH(QString, reason);
        const QString text = Database::errorText(
            QSqlError(QStringLiteral("d"), QStringLiteral("the engine's words"), QSqlError::StatementError, code),
            server);
        QVERIFY2(text.startsWith(reason) || text.contains(reason), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("the engine's words")));
        if (server)
            QVERIFY2(!text.contains(QStringLiteral("另一个程序")), qPrintable(text));
    }

    // A refused insert of many rows names the statement by its first words,
    // without a placeholder for every value.
    void refusedBatchReadsShort() {
        TempDb t;
        t.refuse(QStringLiteral("no_workers"), QStringLiteral("INSERT"), QStringLiteral("worker"));
        QList<QVariantList> rows;
        for (int i = 1; i <= 600; ++i)
            rows << QVariantList{i, QStringLiteral("工%1").arg(i), 0};
        try {
            t.db().transaction([&] {
                t.db().insertRows(QStringLiteral("worker"),
                                  {QStringLiteral("id"), QStringLiteral("name_worker"), QStringLiteral("class_worker")},
                                  rows);
            });
            QFAIL("the refusal did not hold");
        } catch (const DbError &e) {
            QVERIFY2(!e.message().contains(QLatin1Char('?')), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("INSERT INTO worker")), qPrintable(e.message()));
            QVERIFY(e.message().size() < 400);
        }
    }

    void shownNeverHoldsThePassword() {
        const auto url = ServerUrl::parse(QStringLiteral("postgresql://clerk:s3cret@office:5433/wages"));
        QVERIFY(url);
        QCOMPARE(url->shown(), QStringLiteral("postgresql://clerk@office:5433/wages"));
        QVERIFY(!url->shown().contains(QLatin1String("s3cret")));
        QVERIFY(ServerUrl::looksLikeUrl(QStringLiteral("PostgreSQL://x")));
        QVERIFY(!ServerUrl::looksLikeUrl(QStringLiteral("db.mdb")));
    }

    // The throwaway cluster of the test run answers at the URL it hands out.
    void testClusterAnswers() {
        const QString text = qEnvironmentVariable("QUILLFEN_TEST_PG");
        if (text.isEmpty())
            QSKIP("runs with the PostgreSQL test cluster");
        const auto url = ServerUrl::parse(text);
        QVERIFY(url);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
            db.setHostName(url->host);
            db.setPort(url->port);
            db.setUserName(url->user);
            db.setDatabaseName(url->database);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select 1 + 1")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    }

    // An empty server database gets the five tables with their columns in the
    // program's order, the lookup indexes, and rowid last; opening it again
    // changes nothing.
    void serverSchema() {
        if (TempDb::serverUrl().isEmpty())
            QSKIP("runs with the PostgreSQL test cluster");
        TempDb t;
        QVERIFY(t.db().isServer());
        auto columns = [&](const QString &table) {
            QStringList out;
            QSqlQuery q = t.db().exec(QStringLiteral("select * from %1").arg(table));
            for (int i = 0; i < q.record().count(); ++i)
                out << q.record().fieldName(i);
            return out;
        };
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(columns(QStringLiteral("worker_class")), (QStringList{"class_id", "class_name", "rowid"}));
            QCOMPARE(columns(QStringLiteral("worker")), (QStringList{"id", "name_worker", "class_worker", "rowid"}));
            QCOMPARE(columns(QStringLiteral("salary")),
                     (QStringList{"ord", "id", "unt", "salary_unt", "worknum", "salary_day", "day", "rowid"}));
            QCOMPARE(columns(QStringLiteral("JK")), (QStringList{"jkid", "id", "money", "jkdate", "expn", "rowid"}));
            QCOMPARE(columns(QStringLiteral("temp_ffb")),
                     (QStringList{"xu", "workername", "classname", "worknum", "bsc", "jl", "kf", "real", "rowid"}));
            QCOMPARE(t.db().userVersion(), Database::schemaVersion);
            const QStringList indexes{"salary_day_idx", "salary_id_ord_idx", "jk_id_idx", "worker_id_idx"};
            for (const QString &name : indexes)
                QCOMPARE(t.db()
                             .scalar(QStringLiteral("select count(*) from pg_indexes where indexname = ?"), {name})
                             .toInt(),
                         1);
            t.reopen();
        }
        // A short VALUES list fills from the left and rowid numbers the rows.
        t.db().exec(QStringLiteral("insert into worker values (?, ?, ?)"), {7, QStringLiteral("老王"), 0});
        t.db().exec(QStringLiteral("insert into worker values (?, ?, ?)"), {3, QStringLiteral("小李"), 0});
        QSqlQuery q = t.db().exec(QStringLiteral("select id from worker order by rowid"));
        QVERIFY(q.next() && q.value(0).toInt() == 7);
        QVERIFY(q.next() && q.value(0).toInt() == 3);
    }

    // Nobody answers: the message names host and database, never the password,
    // and the connection stays closed.
    void unreachableServer() {
        const int port = 1; // nothing listens there
        Database db(QStringLiteral("postgresql://clerk:Secret99@127.0.0.1:%1/wages").arg(port));
        QVERIFY(db.isServer());
        QCOMPARE(db.shownName(), QStringLiteral("postgresql://clerk@127.0.0.1:%1/wages").arg(port));
        try {
            db.open();
            QFAIL("opened a server that is not there");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("wages")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QStringLiteral("Secret99")));
        }
        QVERIFY(!db.isOpen());

        Database bad(QStringLiteral("postgresql://clerk:Secret99@host-only"));
        try {
            bad.open();
            QFAIL("opened a malformed URL");
        } catch (const DbError &e) {
            QVERIFY(!e.message().contains(QStringLiteral("Secret99")));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerUrl)
#include "test_serverurl.moc"
