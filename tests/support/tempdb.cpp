/*
 * Gives a test its own database, either a SQLite file in a temporary directory or a new database
 * on the test server, and points the program's paths at it. The constructor picks the place, opens
 * the Database and keeps it until the destructor closes it and undoes the settings. Server
 * databases are created and dropped through adminExec, over a separate short connection. The add
 * functions, count and refuse then work on the opened database through plain SQL.
 */
#include "tempdb.h"

#include "data/datapaths.h"
#include "data/serverurl.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QAtomicInt serverDbCounter;

// Runs one statement on the cluster's maintenance database.
void adminExec(const QString &sql) {
    const auto url = ServerUrl::parse(TempDb::serverUrl());
    if (!url)
        qFatal("QUILLFEN_TEST_PG is not a server URL");
    // The inner block destroys the query and the connection handle before removeDatabase runs; Qt
    // warns about a connection still in use otherwise.
    const QString name = QStringLiteral("quillfen-test-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url->host);
        db.setPort(url->port);
        db.setUserName(url->user);
        db.setPassword(url->password);
        db.setDatabaseName(url->database);
        if (!db.open())
            qFatal("test cluster: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("test cluster: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

QString TempDb::serverUrl() {
    return qEnvironmentVariable("QUILLFEN_TEST_PG");
}

// The process id keeps test programs running side by side apart, and the counter separates
// databases within one process: process 4711 makes qf_4711_0, then qf_4711_1. Using template0
// allows UTF8 whatever encoding the server's default template has.
QString TempDb::createServerDatabase(QString *name) {
    *name =
        QStringLiteral("qf_%1_%2").arg(QCoreApplication::applicationPid()).arg(serverDbCounter.fetchAndAddRelaxed(1));
    // Names are made here from digits; CREATE DATABASE takes no parameters.
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(*name));
    // Dereferenced without a check because adminExec has already ended the process if the URL does
    // not parse.
    return ServerUrl::parse(serverUrl())->withDatabase(*name).full();
}

// FORCE ends connections that are still open, such as one from secondDesk, which would otherwise
// block the drop.
void TempDb::dropServerDatabase(const QString &name) {
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

TempDb::TempDb() {
    DataPaths::setDataDir(m_dir.path());
    m_location = file();
    if (!serverUrl().isEmpty()) {
        m_location = createServerDatabase(&m_serverName);
        DataPaths::setDatabaseUrl(m_location);
    }
    m_db = std::make_unique<Database>(m_location);
    m_db->open();
}

TempDb::~TempDb() {
    // Closed first, so that the connection is gone before the server database is dropped or, after
    // this body, m_dir removes the file.
    m_db.reset();
    if (isServer()) {
        dropServerDatabase(m_serverName);
        DataPaths::setDatabaseUrl(QString());
    }
    DataPaths::setDataDir(QString());
}

// The caller owns the result and should let go of it before this TempDb ends.
std::unique_ptr<Database> TempDb::secondDesk() const {
    auto db = std::make_unique<Database>(m_location);
    db->open();
    return db;
}

QString TempDb::file() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("db.mdb"));
}

// Keeps the same Database object, so references obtained from db() stay valid.
void TempDb::reopen() {
    m_db->close();
    m_db->open();
}

void TempDb::closeDb() {
    m_db->close();
}

void TempDb::addClass(int id, const QString &name) {
    m_db->exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"), {id, name});
}

void TempDb::addWorker(int id, const QString &name, int classId) {
    m_db->exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"),
               {id, name, classId});
}

void TempDb::addSalary(int id, const QString &day, const QString &unt, double unitPrice, double qty, double dayWage) {
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // Packs the date into one sortable number: 2012-05-24 becomes 20120000 + 500 + 24 = 20120524.
    // The day must be written yyyy-MM-dd, since an invalid date yields 0.
    const int ord = d.year() * 10000 + d.month() * 100 + d.day();
    m_db->exec(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                              " values (?, ?, ?, ?, ?, ?, ?)"),
               {ord, id, unt, unitPrice, qty, dayWage, day});
}

void TempDb::addJk(int jkid, int id, double money, const QString &day, const QString &expn) {
    m_db->exec(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
               {jkid, id, money, day, expn});
}

int TempDb::count(const QString &table) {
    // Table names come from the test code only.
    return m_db->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Event, table and condition go into the SQL as they are, and the message sits between single
// quotes, so it must not contain one.
void TempDb::refuse(const QString &name, const QString &event, const QString &table, const QString &when,
                    const QString &message) {
    // Only test code builds these statements.
    if (!isServer()) {
        // With keep4, delete, worker, "old.id = 4" and locked this reads: CREATE TRIGGER keep4
        // BEFORE delete ON worker WHEN old.id = 4 BEGIN SELECT RAISE(ABORT, 'locked'); END.
        m_db->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                       .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message));
        return;
    }
    // PostgreSQL triggers call a function, which has to exist before the trigger that names it.
    m_db->exec(QStringLiteral("CREATE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS"
                              " $$BEGIN RAISE EXCEPTION '%2'; END$$")
                   .arg(name, message));
    m_db->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1_fn()")
                   .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
}

void TempDb::dropRefusal(const QString &name, const QString &table) {
    // PostgreSQL trigger names belong to a table, so it must be given; in SQLite the name alone is
    // enough.
    m_db->exec(isServer() ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table)
                          : QStringLiteral("DROP TRIGGER %1").arg(name));
}
