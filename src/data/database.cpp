#include "data/database.h"

#include "data/schemasteps.h"
#include "data/serverurl.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>
#include <optional>
#include <thread>

namespace {
QAtomicInt connectionCounter;

// Every table the program uses, each with its columns in order, and the
// schema step that added it (0: the five tables of the first release). The
// CREATE statements and the checks of a file's tables both come from here.
struct ColumnDef {
    const char *name;
    const char *fileType;   // SQLite
    const char *serverType; // PostgreSQL
};
struct TableDef {
    const char *name;
    int since;
    std::initializer_list<ColumnDef> columns;
};
// Floating point is double precision on the server (its "real" has four
// bytes); dates compare there as plain text whatever the database's locale.
const TableDef kTables[] = {
    {"worker_class", 0, {{"class_id", "INTEGER", "integer"}, {"class_name", "TEXT", "text"}}},
    {"worker",
     0,
     {{"id", "INTEGER", "integer"}, {"name_worker", "TEXT", "text"}, {"class_worker", "INTEGER", "integer"}}},
    {"salary",
     0,
     {{"ord", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"unt", "TEXT", "text"},
      {"salary_unt", "REAL", "double precision"},
      {"worknum", "REAL", "double precision"},
      {"salary_day", "REAL", "double precision"},
      {"day", "TEXT", "text COLLATE \"C\""}}},
    {"JK",
     0,
     {{"jkid", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"money", "REAL", "double precision"},
      {"jkdate", "TEXT", "text COLLATE \"C\""},
      {"expn", "TEXT", "text"}}},
    {"temp_ffb",
     0,
     {{"xu", "INTEGER", "integer"},
      {"workername", "TEXT", "text"},
      {"classname", "TEXT", "text"},
      {"worknum", "SINGLE", "double precision"},
      {"bsc", "REAL", "double precision"},
      {"jl", "REAL", "double precision"},
      {"kf", "REAL", "double precision"},
      {"real", "REAL", "double precision"}}},
    // The day an employee left.
    {"worker_leave", 3, {{"id", "INTEGER", "integer"}, {"left_day", "TEXT", "text COLLATE \"C\""}}},
    // Closed (paid) periods and each employee's settlement as recorded then.
    {"closed_period",
     4,
     {{"period_id", "INTEGER", "integer"},
      {"day_from", "TEXT", "text COLLATE \"C\""},
      {"day_to", "TEXT", "text COLLATE \"C\""},
      {"closed_on", "TEXT", "text"}}},
    {"closed_pay",
     4,
     {{"period_id", "INTEGER", "integer"},
      {"xu", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"workername", "TEXT", "text"},
      {"worknum", "REAL", "double precision"},
      {"bsc", "REAL", "double precision"},
      {"jl", "REAL", "double precision"},
      {"kf", "REAL", "double precision"},
      {"real", "REAL", "double precision"}}},
};

const TableDef *tableDef(const QString &table) {
    for (const TableDef &t : kTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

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
    QStringList out;
    for (const TableDef &t : kTables)
        if (t.since == 0)
            out << QString::fromLatin1(t.name);
    return out;
}

QList<Database::TableSpec> Database::schemaTables() {
    QList<TableSpec> out;
    for (const TableDef &t : kTables) {
        TableSpec spec{QString::fromLatin1(t.name), {}, t.since};
        for (const ColumnDef &c : t.columns)
            spec.columns << QString::fromLatin1(c.name);
        out << spec;
    }
    return out;
}

QStringList Database::columnNames(const QString &table) {
    const TableDef *t = tableDef(table);
    QStringList out;
    if (t && t->since == 0)
        for (const ColumnDef &c : t->columns)
            out << QString::fromLatin1(c.name);
    return out;
}

QString Database::createStatement(const QString &table, bool server) {
    const TableDef *t = tableDef(table);
    if (!t)
        return QString();
    QStringList columns;
    for (const ColumnDef &c : t->columns) {
        const QString name =
            QLatin1String(c.name) == QLatin1String("real") ? QStringLiteral("\"real\"") : QString::fromLatin1(c.name);
        columns << name + QLatin1Char(' ') + QLatin1String(server ? c.serverType : c.fileType);
    }
    // On the server the five first tables end in a column rowid that numbers
    // the rows in the order written, so "order by rowid" means what it means in
    // SQLite; inserts without a column list fill the columns before it.
    if (server && t->since == 0)
        columns << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(t->name), columns.join(QStringLiteral(", ")));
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

namespace {
QString runIntegrityCheck(const QString &file) {
    const QString name = QStringLiteral("quillfen-check-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A journal left by a write cut short is rolled back first, as any
        // opening for writing does; otherwise nothing is written.
        if (QFileInfo(file + QStringLiteral("-journal")).size() == 0)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            verdict = Database::errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QStringList lines;
            if (!q.exec(QStringLiteral("PRAGMA integrity_check(5)"))) {
                verdict = Database::errorText(q.lastError());
            } else {
                while (q.next())
                    lines << q.value(0).toString().trimmed();
                if (q.lastError().isValid())
                    verdict = Database::errorText(q.lastError());
                else if (lines != QStringList{QStringLiteral("ok")})
                    verdict = lines.isEmpty() ? QStringLiteral("检查没有结果") : lines.join(QStringLiteral("；"));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return verdict;
}
} // namespace

QString Database::integrityProblem(const QString &file, const std::function<void()> &step) {
    if (!step)
        return runIntegrityCheck(file);
    // The check runs on a connection of its own in a thread of its own, so
    // that the caller can move its progress bar meanwhile.
    QString verdict;
    std::atomic<bool> done{false};
    std::thread checker([&] {
        verdict = runIntegrityCheck(file);
        done = true;
    });
    int waited = 0;
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waited += 20;
        // A small file is checked before any bar would show.
        if (waited >= 200 && waited % 100 == 0)
            step();
    }
    checker.join();
    return verdict;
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

namespace {
// The schema step a connection's data has reached; -1 when it cannot be read.
int versionOf(QSqlDatabase db) {
    QSqlQuery q(db);
    const bool server = db.driverName() == QLatin1String("QPSQL");
    if (!q.exec(server ? QStringLiteral("SELECT max(version) FROM quillfen_version")
                       : QStringLiteral("PRAGMA user_version")) ||
        !q.next())
        return -1;
    return q.value(0).toInt();
}
} // namespace

QString Database::schemaProblem(QSqlDatabase db) {
    const QStringList present = db.tables();
    const auto has = [&present](const QString &table) {
        return std::any_of(present.cbegin(), present.cend(),
                           [&](const QString &p) { return p.compare(table, Qt::CaseInsensitive) == 0; });
    };
    // A table a later step adds is missing rightly from a file of an earlier
    // step, which the upgrade then brings up to date.
    const int version = versionOf(db);
    QStringList missing;
    for (const TableDef &t : kTables)
        if (!has(QLatin1String(t.name)) && (t.since == 0 || version < 0 || version >= t.since))
            missing << QString::fromLatin1(t.name);
    if (!missing.isEmpty())
        return QStringLiteral("缺少数据表 %1").arg(missing.join(QStringLiteral("、")));
    for (const TableDef &spec : kTables) {
        const QString table = QString::fromLatin1(spec.name);
        if (!has(table))
            continue;
        QStringList expected, found;
        for (const ColumnDef &c : spec.columns)
            expected << QString::fromLatin1(c.name);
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
        // A file of several pages with no table in it lost its list of tables
        // (the first page): tables created now would be written over its data.
        if (kind == FileKind::Sqlite && db.tables().isEmpty() &&
            scalar(QStringLiteral("PRAGMA page_count")).toLongLong() > 1)
            throw DbError(QStringLiteral("数据库文件 %1 已损坏：其中的数据表无法读取。程序没有改动它。")
                              .arg(QFileInfo(m_path).absoluteFilePath()));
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
    for (const QString &t : tableNames())
        out << createStatement(t, m_server);
    // PostgreSQL has no user_version: the schema step lives in a table of its own.
    if (m_server)
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS quillfen_version (version integer)");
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
