#include "data/database.h"

#include "data/schemasteps.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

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

Database::Database(QString filePath)
    : m_path(std::move(filePath)),
      m_connection(QStringLiteral("quillfen-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    close();
}

QStringList Database::tableNames() {
    return {QStringLiteral("worker_class"), QStringLiteral("worker"), QStringLiteral("salary"), QStringLiteral("JK"),
            QStringLiteral("temp_ffb")};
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
        const QSqlRecord rec = db.record(table);
        for (int i = 0; i < rec.count(); ++i)
            found << rec.fieldName(i);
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

void Database::open() {
    if (isOpen())
        return;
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
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), sql));
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(QStringLiteral("%1\n%2").arg(errorText(q.lastError()), sql));
    return q;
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
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_txDepth = 1;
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
        for (const char *s : kSchema)
            exec(QString::fromLatin1(s));
    });
}

void Database::upgrade() {
    const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (version >= schemaVersion)
        return;
    // Steps 1 and 2: the lookup indexes; older files lack some or all of them.
    if (version < 2) {
        transaction([this] {
            for (const char *s : kIndexes)
                exec(QString::fromLatin1(s));
            exec(QStringLiteral("PRAGMA user_version = 2"));
        });
    }
    // Step 3: the day an employee left.
    if (version < 3) {
        transaction([this] {
            SchemaSteps::addLeavers(*this);
            exec(QStringLiteral("PRAGMA user_version = 3"));
        });
    }
    // Step 4: closed (paid) periods.
    if (version < 4) {
        transaction([this] {
            SchemaSteps::addClosedPeriods(*this);
            exec(QStringLiteral("PRAGMA user_version = 4"));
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
        exec(QStringLiteral("alter table temp_ffb add column worknum single"));
}
