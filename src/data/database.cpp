#include "data/database.h"

#include "data/schemasteps.h"
#include "data/serverurl.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <optional>

namespace {
QAtomicInt connectionCounter;

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS worker_class (class_id INTEGER, class_name TEXT)",
    "CREATE TABLE IF NOT EXISTS worker (id INTEGER, name_worker TEXT, class_worker INTEGER)",
    "CREATE TABLE IF NOT EXISTS salary (ord INTEGER, id INTEGER, unt TEXT, salary_unt REAL,"
    " worknum REAL, salary_day REAL, day TEXT)",
    "CREATE TABLE IF NOT EXISTS JK (jkid INTEGER, id INTEGER, money REAL, jkdate TEXT, expn TEXT)",
    "CREATE TABLE IF NOT EXISTS temp_ffb (xu INTEGER, workername TEXT, classname TEXT,"
    " worknum SINGLE, bsc REAL, jl REAL, kf REAL, \"real\" REAL)",
};

// The same tables on PostgreSQL. Each ends in a column rowid that numbers the
// rows in the order written, so "order by rowid" means what it means in SQLite;
// inserts without a column list fill the columns before it. Floating point is
// double precision (PostgreSQL's "real" is four bytes). Dates compare as plain
// text whatever the database's locale.
const char *const kServerSchema[] = {
    "CREATE TABLE IF NOT EXISTS worker_class (class_id integer, class_name text,"
    " rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS worker (id integer, name_worker text, class_worker integer,"
    " rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS salary (ord integer, id integer, unt text, salary_unt double precision,"
    " worknum double precision, salary_day double precision, day text COLLATE \"C\","
    " rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS JK (jkid integer, id integer, money double precision, jkdate text COLLATE \"C\","
    " expn text, rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS temp_ffb (xu integer, workername text, classname text, worknum double precision,"
    " bsc double precision, jl double precision, kf double precision, \"real\" double precision,"
    " rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)",
    // PostgreSQL has no user_version: the schema step lives in a table of its own.
    "CREATE TABLE IF NOT EXISTS quillfen_version (version integer)",
};

// The columns of each table, in their order.
const struct {
    const char *table;
    std::initializer_list<const char *> columns;
} kColumns[] = {
    {"worker_class", {"class_id", "class_name"}},
    {"worker", {"id", "name_worker", "class_worker"}},
    {"salary", {"ord", "id", "unt", "salary_unt", "worknum", "salary_day", "day"}},
    {"JK", {"jkid", "id", "money", "jkdate", "expn"}},
    {"temp_ffb", {"xu", "workername", "classname", "worknum", "bsc", "jl", "kf", "real"}},
};

// The lookups the program makes most: one day's rows, an employee's latest row,
// the rewards of a few employees, the employee join.
const char *const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS salary_day_idx ON salary(day)",
    "CREATE INDEX IF NOT EXISTS salary_id_ord_idx ON salary(id, ord)",
    "CREATE INDEX IF NOT EXISTS jk_id_idx ON JK(id)",
    "CREATE INDEX IF NOT EXISTS worker_id_idx ON worker(id)",
    // The billing-method choices of the day grid, without reading the whole table.
    "CREATE INDEX IF NOT EXISTS salary_unt_idx ON salary(unt)",
};

// Reasons by SQLite's primary result code.
QString reasonOf(int code) {
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("数据库正被另一个程序使用");
    case 8: // SQLITE_READONLY
        return QStringLiteral("数据库是只读的，不能写入");
    case 10: // SQLITE_IOERR
        return QStringLiteral("读写磁盘时出错");
    case 11: // SQLITE_CORRUPT
        return QStringLiteral("数据库文件已损坏");
    case 13: // SQLITE_FULL
        return QStringLiteral("磁盘空间不足");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("无法打开数据库文件");
    case 26: // SQLITE_NOTADB
        return QStringLiteral("不是数据库文件");
    default:
        return QString();
    }
}
} // namespace

QString Database::errorText(const QSqlError &e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    const QString reason = ok ? reasonOf(code) : QString();
    return reason.isEmpty() ? text : QStringLiteral("%1（%2）").arg(reason, text);
}

Database::Prepared::Prepared(const QSqlDatabase &db, const QString &sql) : m_query(db), m_sql(sql) {
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(m_query.lastError()), m_sql));
}

void Database::Prepared::run(const QVariantList &params) {
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, params[i]);
    if (!m_query.exec())
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(m_query.lastError()), m_sql));
}

Database::Prepared Database::prepare(const QString &sql) {
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开。"));
    return Prepared(handle(), sql);
}

Database::Database(QString location)
    : m_path(std::move(location)), m_server(ServerUrl::looksLikeUrl(m_path)),
      m_connection(QStringLiteral("quillfen-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    close();
}

QStringList Database::tableNames() {
    return {QStringLiteral("worker_class"), QStringLiteral("worker"), QStringLiteral("salary"), QStringLiteral("JK"),
            QStringLiteral("temp_ffb")};
}

QStringList Database::columnNames(const QString &table) {
    QStringList out;
    for (const auto &spec : kColumns)
        if (table.compare(QLatin1String(spec.table), Qt::CaseInsensitive) == 0)
            for (const char *c : spec.columns)
                out << QString::fromLatin1(c);
    return out;
}

Database::FileKind Database::inspect(const QString &path) {
    QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Other;
    if (f.size() == 0)
        return FileKind::Empty;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::Sqlite;
    if (head.size() >= 19 && head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB"))
        return FileKind::Jet;
    return FileKind::Other;
}

QStringList Database::missingTables(QSqlDatabase db) {
    QStringList missing;
    const QStringList present = db.tables();
    for (const QString &t : tableNames()) {
        bool found = false;
        for (const QString &p : present)
            found = found || p.compare(t, Qt::CaseInsensitive) == 0;
        if (!found)
            missing << t;
    }
    return missing;
}

QString Database::schemaProblem(QSqlDatabase db) {
    const QStringList missing = missingTables(db);
    if (!missing.isEmpty())
        return QStringLiteral("缺少数据表 %1").arg(missing.join(QStringLiteral("、")));
    for (const auto &spec : kColumns) {
        const QString table = QString::fromLatin1(spec.table);
        QStringList expected, found;
        for (const char *c : spec.columns)
            expected << QString::fromLatin1(c);
        // The server folds unquoted names to lower case; its tables end in the
        // identity column that keeps their order.
        const bool server = db.driverName() == QLatin1String("QPSQL");
        const QSqlRecord rec = db.record(server ? table.toLower() : table);
        for (int i = 0; i < rec.count(); ++i)
            found << rec.fieldName(i);
        if (server && !found.isEmpty() && found.last() == QLatin1String("rowid"))
            found.removeLast();
        if (table == QLatin1String("temp_ffb")) {
            const QString late = QStringLiteral("worknum");
            qsizetype at = -1;
            for (qsizetype i = 0; i < found.size() && at < 0; ++i)
                at = found[i].compare(late, Qt::CaseInsensitive) == 0 ? i : -1;
            if (at < 0 || at == 3 || at == found.size() - 1) {
                expected.removeAll(late);
                if (at >= 0)
                    found.removeAt(at);
            }
        }
        for (int i = 0; i < std::max(expected.size(), found.size()); ++i) {
            if (i >= found.size())
                return QStringLiteral("数据表 %1 缺少列 %2").arg(table, expected[i]);
            if (i >= expected.size())
                return QStringLiteral("数据表 %1 多出了列 %2").arg(table, found[i]);
            // SQLite matches column names without regard to case.
            if (expected[i].compare(found[i], Qt::CaseInsensitive) != 0) {
                return found.contains(expected[i], Qt::CaseInsensitive)
                           ? QStringLiteral("数据表 %1 的第 %2 列应为 %3，文件中是 %4")
                                 .arg(table)
                                 .arg(i + 1)
                                 .arg(expected[i], found[i])
                           : QStringLiteral("数据表 %1 缺少列 %2（第 %3 列是 %4）")
                                 .arg(table, expected[i])
                                 .arg(i + 1)
                                 .arg(found[i]);
            }
        }
    }
    return QString();
}

QString Database::shownName() const {
    if (!m_server)
        return m_path;
    const auto url = ServerUrl::parse(m_path);
    return url ? url->shown() : QStringLiteral("postgresql://…");
}

void Database::open() {
    if (isOpen())
        return;
    if (m_server)
        openServer();
    else
        openFile();
}

void Database::openServer() {
    const auto url = ServerUrl::parse(m_path);
    // A malformed URL may still hold a password: none of it is shown.
    if (!url)
        throw DbError(QStringLiteral("数据库地址写法不对，应为 postgresql://用户名:密码@主机:端口/数据库名。"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("无法连接数据库服务器 %1 上的数据库 %2：没有安装 PostgreSQL 数据库驱动"
                                     "（软件包 libqt6sql6-psql）。")
                          .arg(url->host, url->database));
    }
    db.setHostName(url->host);
    db.setPort(url->port);
    db.setUserName(url->user);
    db.setPassword(url->password);
    db.setDatabaseName(url->database);
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=Quillfen"));
    if (!db.open()) {
        QString text = errorText(db.lastError());
        if (!url->password.isEmpty())
            text.replace(url->password, QStringLiteral("***"));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("无法连接数据库服务器 %1（端口 %2）上的数据库 %3：%4")
                          .arg(url->host, QString::number(url->port), url->database, text));
    }
    try {
        exec(QStringLiteral("SET client_min_messages = warning"));
        if (!m_readOnly) {
            // Two desks starting on an empty database create the tables once.
            transaction([this] {
                scalar(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(0x5175696c6c66656e)});
                createSchema(); // every statement says IF NOT EXISTS
                upgrade();
            });
            // Tables made by hand or by another program are never written to.
            const QString problem = schemaProblem(handle());
            if (!problem.isEmpty())
                throw DbError(QStringLiteral("数据库 %1 不是本程序能使用的数据库：%2。程序没有改动它。")
                                  .arg(shownName(), problem));
            migrateTempFfb();
        }
    } catch (...) {
        close();
        throw;
    }
}

void Database::openFile() {
    const FileKind kind = inspect(m_path);
    if (kind == FileKind::Jet)
        throw DbError(QStringLiteral("数据库文件 %1 是旧格式 (Jet/Access) 的文件，需要先转换才能使用。")
                          .arg(QFileInfo(m_path).absoluteFilePath()));
    if (kind == FileKind::Other)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库 (SQLite) 文件，程序没有改动它。")
                          .arg(QFileInfo(m_path).absoluteFilePath()));

    if (m_readOnly && kind != FileKind::Sqlite)
        throw DbError(QStringLiteral("数据库文件 %1 不存在或是空的，而数据文件夹不能写入，无法新建数据库。")
                          .arg(QFileInfo(m_path).absoluteFilePath()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (m_readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(m_path, text));
    }
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        if (kind != FileKind::Sqlite || db.tables().isEmpty()) {
            createSchema();
        } else {
            // A file whose tables are not ours is never changed: recreating a
            // lost table empty would hide the loss until the wages are missed.
            const QString problem = schemaProblem(db);
            if (!problem.isEmpty())
                throw DbError(QStringLiteral("数据库文件 %1 不是本程序能使用的数据库：%2。程序没有改动它。")
                                  .arg(QFileInfo(m_path).absoluteFilePath(), problem));
        }
        if (!m_readOnly) {
            upgrade();
            migrateTempFfb();
        }
    } catch (...) {
        db = QSqlDatabase(); // no handle may outlive the connection
        close();
        throw;
    }
}

void Database::close() {
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_txDepth = 0;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params) {
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开。"));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    // The server's prepared statements take only queries and changes of rows;
    // BEGIN, LOCK and CREATE go as they are (they carry no values).
    if (m_server && params.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), sql));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), sql));
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), sql));
    return q;
}

void Database::insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) {
    if (rows.isEmpty())
        return;
    QStringList names;
    for (const QString &c : columns)
        names << QLatin1Char('"') + c + QLatin1Char('"');
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QStringLiteral(", ")));
    const QString row =
        QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    // Table and column names come from the program's own code, never from input.
    const qsizetype batch = m_server ? std::max<qsizetype>(1, 2000 / std::max<qsizetype>(1, columns.size())) : 1;
    std::optional<Prepared> full;
    for (qsizetype at = 0; at < rows.size(); at += batch) {
        const qsizetype n = std::min(batch, rows.size() - at);
        QVariantList params;
        params.reserve(n * columns.size());
        for (qsizetype k = at; k < at + n; ++k)
            params += rows[k];
        if (n == batch) {
            if (!full)
                full.emplace(prepare(head + QStringList(n, row).join(QStringLiteral(", "))));
            full->run(params);
        } else {
            prepare(head + QStringList(n, row).join(QStringLiteral(", "))).run(params);
        }
    }
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) {
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Database::transaction(const std::function<void()> &fn) {
    if (m_txDepth > 0) { // nested: the outer transaction decides
        fn();
        return;
    }
    // SQLite takes its write lock at once; the server locks what each writer names.
    begin(m_server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    run(fn);
}

void Database::readSnapshot(const std::function<void()> &fn) {
    if (m_txDepth > 0) {
        fn();
        return;
    }
    // A deferred SQLite transaction keeps its first read's state to the end.
    begin(m_server ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") : QStringLiteral("BEGIN"));
    run(fn);
}

void Database::lockTable(const QString &table) {
    // Table names come from the program's own code, never from input.
    if (m_server && m_txDepth > 0)
        exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table));
}

QByteArray Database::stamp(const QString &sql, const QVariantList &params,
                           const std::function<void(const QSqlQuery &)> &onRow) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery q = exec(sql, params);
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            // NULL and empty text differ; numbers by their shortest text.
            hash.addData(v.isNull() ? QByteArrayLiteral("\x01") : v.toString().toUtf8());
            hash.addData(QByteArrayLiteral("\x00"));
        }
        hash.addData(QByteArrayLiteral("\n"));
        if (onRow)
            onRow(q);
    }
    return hash.result();
}

int Database::userVersion() {
    if (!m_server)
        return scalar(QStringLiteral("PRAGMA user_version")).toInt();
    return scalar(QStringLiteral("SELECT max(version) FROM quillfen_version")).toInt();
}

void Database::setUserVersion(int version) {
    if (!m_server) {
        exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        return;
    }
    exec(QStringLiteral("DELETE FROM quillfen_version"));
    exec(QStringLiteral("INSERT INTO quillfen_version (version) VALUES (?)"), {version});
}

void Database::begin(const QString &statement) {
    exec(statement);
    m_txDepth = 1;
}

void Database::run(const std::function<void()> &fn) {
    try {
        fn();
        exec(QStringLiteral("COMMIT"));
        m_txDepth = 0;
    } catch (...) {
        m_txDepth = 0;
        try {
            QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

void Database::createSchema() {
    transaction([this] {
        for (const QString &s : schemaStatements())
            exec(s);
    });
}

QStringList Database::schemaStatements() const {
    QStringList out;
    if (m_server) {
        for (const char *s : kServerSchema)
            out << QString::fromLatin1(s);
    } else {
        for (const char *s : kSchema)
            out << QString::fromLatin1(s);
    }
    return out;
}

void Database::upgrade() {
    const int version = userVersion();
    if (version >= schemaVersion)
        return;
    // Steps 1 and 2: the lookup indexes; older files lack some or all of them.
    if (version < 2) {
        transaction([this] {
            for (const char *s : kIndexes)
                exec(QString::fromLatin1(s));
            setUserVersion(2);
        });
    }
    // Step 3: the day an employee left.
    if (version < 3) {
        transaction([this] {
            SchemaSteps::addLeavers(*this);
            setUserVersion(3);
        });
    }
    // Step 4: closed (paid) periods.
    if (version < 4) {
        transaction([this] {
            SchemaSteps::addClosedPeriods(*this);
            setUserVersion(4);
        });
    }
}

void Database::migrateTempFfb() {
    bool found = false;
    bool foundOtherCase = false;
    {
        QSqlQuery q = exec(QStringLiteral("select * from temp_ffb"));
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            found = found || rec.fieldName(i) == QLatin1String("worknum");
            foundOtherCase =
                foundOtherCase || rec.fieldName(i).compare(QLatin1String("worknum"), Qt::CaseInsensitive) == 0;
        }
    }
    // SQLite column names ignore case: a "WorkNum" column already is the column.
    if (!found && !foundOtherCase)
        exec(m_server ? QStringLiteral("alter table temp_ffb add column worknum double precision")
                      : QStringLiteral("alter table temp_ffb add column worknum single"));
}
