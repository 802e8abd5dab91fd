#include "data/serverurl.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
        QTest::newRow("no database") << "postgresql://clerk@office/" << false << ""
                                     << ""
                                     << "" << 0 << "";
        QTest::newRow("no host") << "postgresql:///wages" << false << ""
                                 << ""
                                 << "" << 0 << "";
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
};

QTEST_GUILESS_MAIN(TestServerUrl)
#include "test_serverurl.moc"
