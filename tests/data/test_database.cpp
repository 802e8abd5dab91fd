/*
 * Tests how a database file is created, upgraded, checked and refused when it is opened, and how
 * transactions, bound values and id allocation behave on it. Most tests first prepare a file in a
 * temporary directory, either with raw SQL through a separate Qt connection or by opening it with
 * Database and then altering it. They then open it with a new Database and look at its columns,
 * SQLite's own catalogue, user_version or the bytes on disk. The last tests work on a TempDb
 * instead and check contents through queries and IdAlloc.
 */
#include "data/database.h"
#include "data/idalloc.h"
#include "tempdb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Lists a table's column names in table order, so a comparison with a QStringList checks names and
// positions together. The names come from the result's record, not from a row, so an empty table
// works too. The table name is pasted into the SQL because an identifier cannot be bound as a
// parameter.
QStringList columns(Database &db, const QString &table) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("select * from %1").arg(table));
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// Writes a file as an older version left it, statement by statement.
bool writeRawFile(const QString &path, const QList<const char *> &statements) {
    // After the first failure the && skips the remaining statements, and the caller gets false.
    bool ok = true;
    {
        // The inner block destroys the query and the QSqlDatabase handle before removeDatabase()
        // runs. Qt warns that the connection is still in use if either is alive at that point.
        // Removing it frees the name "raw" for the next call.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        ok = raw.open();
        QSqlQuery q(raw);
        for (const char *sql : statements)
            ok = ok && q.exec(QString::fromUtf8(sql));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// These table definitions are spelled out by hand and not taken from Database::createStatement(),
// so the files built from them stay as they are when the program's own schema changes.
const char *const kWorkerClass = "create table worker_class (class_id INTEGER, class_name TEXT)";
const char *const kWorker = "create table worker (id INTEGER, name_worker TEXT, class_worker INTEGER)";
const char *const kSalary = "create table salary (ord INTEGER, id INTEGER, unt TEXT, salary_unt REAL, worknum REAL,"
                            " salary_day REAL, day TEXT)";
const char *const kJk = "create table JK (jkid INTEGER, id INTEGER, money REAL, jkdate TEXT, expn TEXT)";

// Hashes the file's whole content, so two equal results mean that no byte changed between the
// calls.
QByteArray fileHash(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name. The column names given there must match the names in QFETCH. A
// failed QVERIFY or QCOMPARE returns from the function it stands in.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void createsSchemaInMissingAndEmptyFiles() {
        for (bool empty : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("db.mdb"));
            if (empty) {
                // Opening for writing creates a file of zero length, which SQLite accepts as a
                // database without tables. In the other pass the path does not exist at all.
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            Database db(path);
            db.open();
            QCOMPARE(columns(db, QStringLiteral("worker_class")), (QStringList{"class_id", "class_name"}));
            QCOMPARE(columns(db, QStringLiteral("worker")), (QStringList{"id", "name_worker", "class_worker"}));
            QCOMPARE(columns(db, QStringLiteral("salary")),
                     (QStringList{"ord", "id", "unt", "salary_unt", "worknum", "salary_day", "day"}));
            QCOMPARE(columns(db, QStringLiteral("JK")), (QStringList{"jkid", "id", "money", "jkdate", "expn"}));
            QVERIFY(columns(db, QStringLiteral("temp_ffb")).contains(QStringLiteral("worknum")));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
            // This counts each index in the file, including the ones SQLite adds by itself for a
            // UNIQUE constraint. A new index in the schema changes the number here and in
            // migratesTempFfbWithoutWorknumOnce().
            const int indexes =
                db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index'")).toInt();
            QCOMPARE(indexes, 10);
        }
    }

    // The schema is written once: a file left at any earlier step is brought to
    // exactly what a new file gets, and the last step is the program's.
    void everyStepEndsWhereANewFileStarts_data() {
        QTest::addColumn<int>("step");
        // The rows follow schemaVersion, so a new schema step gets its own row without a change
        // here.
        for (int step = 0; step < Database::schemaVersion; ++step)
            QTest::addRow("from step %d", step) << step;
    }
    void everyStepEndsWhereANewFileStarts() {
        QFETCH(int, step);
        // Opens the file, which creates it or brings it up to date, then returns its catalogue as
        // text with user_version last. Sorting by name hides the order of creation, and
        // simplified() hides differences in white space, but any other difference in the stored
        // SQL shows.
        const auto schema = [](const QString &path) {
            QStringList out;
            Database db(path);
            db.open();
            QSqlQuery q = db.exec(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by name"));
            while (q.next())
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString().simplified());
            out << db.scalar(QStringLiteral("PRAGMA user_version")).toString();
            return out;
        };
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        QStringList statements;
        for (const QString &table : Database::tableNames())
            statements << Database::createStatement(table, false);
        // Step s leads from version s - 1 to version s. For step 2 the old file gets the base
        // tables, the statements of steps 1 and 2, and user_version 2; for step 0 the loop does
        // not run and only the base tables exist.
        for (int s = 1; s <= step; ++s)
            statements << Database::stepStatements(s, false);
        statements << QStringLiteral("PRAGMA user_version = %1").arg(step);
        // The raw list only points into these byte arrays, so utf8 must stay alive and unchanged
        // until writeRawFile() has returned.
        QList<QByteArray> utf8;
        QList<const char *> raw;
        for (const QString &sql : statements)
            utf8 << sql.toUtf8();
        for (const QByteArray &sql : utf8)
            raw << sql.constData();
        QVERIFY(writeRawFile(old, raw));
        QCOMPARE(schema(old), schema(fresh));
        // The step numbered schemaVersion must have statements and the one after it none. This
        // fails when a step is added without raising schemaVersion, or the other way round.
        QVERIFY(!Database::stepStatements(Database::schemaVersion, false).isEmpty());
        QVERIFY(Database::stepStatements(Database::schemaVersion + 1, true).isEmpty());
    }

    void addsTheBillingMethodIndexToVersionOneFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            // Starts from a current file and takes it back by hand: one index is dropped and the
            // version set to 1. The tables of later steps remain, so open() also has to cope with
            // things that already exist.
            Database db(path);
            db.open();
            db.exec(QStringLiteral("DROP INDEX salary_unt_idx"));
            db.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        Database db(path);
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'salary_unt_idx'")).toInt(),
                 1);
    }

    void migratesTempFfbWithoutWorknumOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        // An older file: the five tables without worknum in temp_ffb, no indexes.
        QVERIFY(writeRawFile(path, {kWorkerClass, kWorker, kSalary, kJk,
                                    "create table temp_ffb (xu INTEGER, workername TEXT, classname TEXT,"
                                    " bsc REAL, jl REAL, kf REAL, \"real\" REAL)",
                                    "insert into worker values (7, '老王', 0)"}));
        // The raw file never sets user_version, so SQLite reports 0 and the upgrade starts from
        // the beginning.
        Database db(path);
        db.open();
        QStringList cols = columns(db, QStringLiteral("temp_ffb"));
        QCOMPARE(cols.count(QStringLiteral("worknum")), 1);
        // The added column has to come last, which is where SQLite's ADD COLUMN puts it.
        QCOMPARE(cols.last(), QStringLiteral("worknum"));
        const QString type =
            db.scalar(QStringLiteral("select type from pragma_table_info('temp_ffb') where name='worknum'")).toString();
        QCOMPARE(type.toLower(), QStringLiteral("single"));
        QCOMPARE(db.scalar(QStringLiteral("select name_worker from worker where id=7")).toString(),
                 QStringLiteral("老王"));
        // The next start leaves it alone.
        db.close();
        db.open();
        QCOMPARE(columns(db, QStringLiteral("temp_ffb")).count(QStringLiteral("worknum")), 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sqlite_master where type='index'")).toInt(), 10);
    }

    void bringsAVersionOneFileUpToDate() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        // A file as the previous version left it: the five tables, the indexes, version 1.
        QVERIFY(writeRawFile(path, {kWorkerClass, kWorker, kSalary, kJk,
                                    "create table temp_ffb (xu INTEGER, workername TEXT, classname TEXT,"
                                    " worknum SINGLE, bsc REAL, jl REAL, kf REAL, \"real\" REAL)",
                                    "create index salary_day_idx on salary(day)",
                                    "create index salary_id_ord_idx on salary(id, ord)",
                                    "create index jk_id_idx on JK(id)", "create index worker_id_idx on worker(id)",
                                    "insert into worker values (7, '老王', 3)", "pragma user_version = 1"}));
        Database db(path);
        db.open();
        // The employees' own table stays as it was; the leavers get one beside it.
        QCOMPARE(columns(db, QStringLiteral("worker")), (QStringList{"id", "name_worker", "class_worker"}));
        QCOMPARE(columns(db, QStringLiteral("worker_leave")), (QStringList{"id", "left_day"}));
        // Joining both columns checks name and class in one comparison: 老王 and 3 give 老王3.
        QCOMPARE(db.scalar(QStringLiteral("select name_worker || class_worker from worker")).toString(),
                 QStringLiteral("老王3"));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
        // The closed periods come with the next step.
        QCOMPARE(columns(db, QStringLiteral("closed_period")),
                 (QStringList{"period_id", "day_from", "day_to", "closed_on"}));
        QCOMPARE(columns(db, QStringLiteral("closed_pay")),
                 (QStringList{"period_id", "xu", "id", "workername", "worknum", "bsc", "jl", "kf", "real"}));
        db.close();
        db.open();
        QCOMPARE(columns(db, QStringLiteral("worker_leave")), (QStringList{"id", "left_day"}));
    }

    // A file whose tables differ from ours is named with its table and column
    // and left exactly as it was; nothing is recreated empty.
    void fileWithOtherTablesIsRefusedUntouched_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("says");
        // An empty create text means that the table is dropped and not put back.
        QTest::newRow("salary missing") << "salary" << QString() << "缺少数据表 salary";
        QTest::newRow("column renamed") << "salary"
                                        << "create table salary (ord INTEGER, idx INTEGER, unt TEXT, salary_unt REAL,"
                                           " worknum REAL, salary_day REAL, day TEXT)"
                                        << "数据表 salary 缺少列 id";
        // All the names are present here, so only their order gives the table away. Positions in
        // the message count from 1: jkid is column 1 and money stands at 2, where id belongs.
        QTest::newRow("columns swapped")
            << "JK"
            << "create table JK (jkid INTEGER, money REAL, id INTEGER, jkdate TEXT, expn TEXT)"
            << "数据表 JK 的第 2 列应为 id，文件中是 money";
        QTest::newRow("column lacking") << "worker"
                                        << "create table worker (id INTEGER, name_worker TEXT)"
                                        << "数据表 worker 缺少列 class_worker";
        QTest::newRow("column added") << "worker_class"
                                      << "create table worker_class (class_id INTEGER, class_name TEXT, note TEXT)"
                                      << "数据表 worker_class 多出了列 note";
    }
    void fileWithOtherTablesIsRefusedUntouched() {
        QFETCH(QString, table);
        QFETCH(QString, create);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            // The file is made by the program first, so it is complete and at the current version
            // except for the one table replaced here. The block ends this Database before the hash
            // is taken.
            Database db(path);
            db.open();
            db.exec(QStringLiteral("insert into worker values (1, '张三', 0)"));
            db.exec(QStringLiteral("drop table \"%1\"").arg(table));
            if (!create.isEmpty())
                db.exec(create);
        }
        const QByteArray before = fileHash(path);
        Database db(path);
        QString error;
        // The exception is caught by hand because its text is needed. If open() does not throw,
        // error stays empty and the next check fails.
        try {
            db.open();
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(says), qPrintable(error));
        // The message must also tell the user that nothing was changed.
        QVERIFY2(error.contains(QStringLiteral("没有改动")), qPrintable(error));
        QVERIFY(!db.isOpen());
        QCOMPARE(fileHash(path), before);
    }

    void temp_ffbMayHaveWorknumLast() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            Database db(path);
            db.open();
            db.exec(QStringLiteral("drop table temp_ffb"));
            // The column is both last and spelled WorkNum, so open() must accept the other
            // position and ignore case in the name.
            db.exec(QStringLiteral("create table temp_ffb (xu INTEGER, workername TEXT, classname TEXT,"
                                   " bsc REAL, jl REAL, kf REAL, \"real\" REAL, WorkNum SINGLE)"));
        }
        Database db(path);
        db.open();
        QVERIFY(db.isOpen());
    }

    void foreignFileIsNeverWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("This is a letter to the tax office, not a database.\n");
        }
        const QByteArray before = fileHash(path);
        // The time is compared as well as the hash, because writing the same bytes again would
        // leave the hash equal. A new QFileInfo is built for the second reading, since an existing
        // one may return cached values.
        const qint64 mtimeBefore = QFileInfo(path).lastModified().toMSecsSinceEpoch();
        Database db(path);
        QVERIFY_THROWS_EXCEPTION(DbError, db.open());
        QVERIFY(!db.isOpen());
        QCOMPARE(fileHash(path), before);
        QCOMPARE(QFileInfo(path).lastModified().toMSecsSinceEpoch(), mtimeBefore);
        // After a failed open the object must refuse queries with a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("select 1")));
    }

    void transactionLandsWholeOrNotAtAll() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        // The delete succeeds and the insert then fails. The error has to leave transaction(), and
        // the count of 1 afterwards shows that the delete was undone with it.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().transaction([&] {
            t.db().exec(QStringLiteral("delete from worker"));
            t.db().exec(QStringLiteral("insert into nosuchtable values (1)"));
        }));
        QCOMPARE(t.count(QStringLiteral("worker")), 1);
        t.db().transaction([&] { t.db().exec(QStringLiteral("delete from worker")); });
        QCOMPARE(t.count(QStringLiteral("worker")), 0);
    }

    void boundParametersKeepQuotes() {
        TempDb t;
        // Both kinds of quote, a semicolon and a comment mark would break a statement built by
        // joining strings. The name must come back exactly as it went in.
        const QString name = QStringLiteral("O'Brien\"; drop table worker; --");
        t.addWorker(1, name);
        QCOMPARE(t.db().scalar(QStringLiteral("select name_worker from worker where id=?"), {1}).toString(), name);
    }

    void workerIdsSkipOrphanedRows() {
        TempDb t;
        QCOMPARE(IdAlloc::nextWorkerId(t.db()), 1);
        t.addWorker(1, QStringLiteral("a"));
        t.addWorker(2, QStringLiteral("b"));
        t.addWorker(4, QStringLiteral("d"));
        // Ids 1, 2 and 4 are taken, so the lowest free one is 3.
        QCOMPARE(IdAlloc::nextWorkerId(t.db()), 3);
        // Employee 3 was deleted but left wage rows: 3 is not handed out again.
        t.addSalary(3, QStringLiteral("2012-05-01"), QStringLiteral("件"), 1, 2, 2);
        QCOMPARE(IdAlloc::nextWorkerId(t.db()), 5);
        // The second argument is the employee id. With 1, 2 and 4 in worker, 3 in salary and now 5
        // in JK, the next free id is 6.
        t.addJk(1, 5, 10, QStringLiteral("2012-05-01"));
        QCOMPARE(IdAlloc::nextWorkerId(t.db()), 6);
    }

    void jkIdsFillGaps() {
        TempDb t;
        QCOMPARE(IdAlloc::nextJkId(t.db()), 1);
        t.addJk(1, 1, 5, QStringLiteral("2012-05-01"));
        t.addJk(2, 1, 5, QStringLiteral("2012-05-01"));
        t.addJk(4, 1, 5, QStringLiteral("2012-05-01"));
        // Unlike employee ids, a gap here is simply filled: 1, 2 and 4 give 3, and once 3 is taken
        // the next is 5.
        QCOMPARE(IdAlloc::nextJkId(t.db()), 3);
        t.addJk(3, 1, 5, QStringLiteral("2012-05-01"));
        QCOMPARE(IdAlloc::nextJkId(t.db()), 5);
    }
};

// Supplies main() for the test program. The moc output is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestDatabase)
#include "test_database.moc"
