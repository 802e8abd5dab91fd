#include "data/database.h"

#include "data/serverurl.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <atomic>
#include <condition_variable>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {
QAtomicInt connectionCounter;

// A server that has stopped answering (its process halted, the network gone
// quiet without closing) holds a statement in libpq for ever; neither its own
// statement_timeout nor a cancel request reaches it. One thread for every
// connection watches the statements in flight and shuts the socket of one
// that outlives its deadline, so the statement fails and the window answers.
class Watchdog {
public:
    static Watchdog &get() {
        static Watchdog w;
        return w;
    }
    quint64 arm(int fd, int ms) {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        const quint64 token = ++m_next;
        m_armed[token] = {fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), false};
        m_wake.notify_all();
        return token;
    }
    // True when the deadline passed and the socket was shut.
    bool disarm(quint64 token) {
        std::lock_guard lock(m_mutex);
        const auto it = m_armed.find(token);
        const bool fired = it != m_armed.end() && it->second.fired;
        if (it != m_armed.end())
            m_armed.erase(it);
        return fired;
    }
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Entry {
        int fd;
        std::chrono::steady_clock::time_point deadline;
        bool fired;
    };
    void loop() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            auto next = std::chrono::steady_clock::time_point::max();
            const auto now = std::chrono::steady_clock::now();
            for (auto &[token, e] : m_armed) {
                if (e.fired)
                    continue;
                if (e.deadline <= now) {
                    // The statement's thread is inside libpq on this socket; the
                    // shut socket ends its wait with an error at once.
#ifdef Q_OS_WIN
                    ::shutdown(SOCKET(e.fd), SD_BOTH);
#else
                    ::shutdown(e.fd, SHUT_RDWR);
#endif
                    e.fired = true;
                } else {
                    next = std::min(next, e.deadline);
                }
            }
            if (next == std::chrono::steady_clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::map<quint64, Entry> m_armed;
    quint64 m_next = 0;
    bool m_stop = false;
};

// The libpq connection behind a QPSQL handle; null for anything else.
PGconn *pgConnection(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // PGconn is a typedef: the type's name may be either.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

// The SQLite connection behind a QSQLITE handle; null for anything else.
sqlite3 *sqliteConnection(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

// The copy in memory of a file that cannot be written takes no change of the
// wage data: the statement is refused before it runs. The payroll sheet's
// scratch rows (temp_ffb) and temporary tables stay in memory and may be filled.
int refuseChanges(void *, int action, const char *table, const char *, const char *schema, const char *) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return (schema && qstrcmp(schema, "temp") == 0) || (table && qstricmp(table, "temp_ffb") == 0) ? SQLITE_OK
                                                                                                       : SQLITE_DENY;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// The long steps copy or check every row of a big workshop in one statement.
constexpr int kLongStatementMs = 300000;
// The program's own limit comes after the server's, which says more.
constexpr int kGraceMs = 3000;

// Every table the program uses: its columns in order, its indexes, and the
// schema step that added each (0: the five tables of the first release). The
// CREATE statements of both stores, the upgrade steps, the checks of a file's
// tables and the copies between stores all come from here. A new table is one
// entry with the next step; a new column goes last in its table with its step.
struct ColumnDef {
    const char *name;
    const char *fileType;   // SQLite
    const char *serverType; // PostgreSQL
    int since = 0;          // a later step than the table's adds it with ALTER TABLE
    // A column the old program added at each start where it was missing: a file
    // may hold it here, last in its table, or not at all, whatever its step. Each
    // start adds it where it is missing.
    bool addedWhenMissing = false;
};
// The lookups the program makes most: one day's rows, an employee's latest row,
// the rewards of a few employees, the employee join, the billing-method choices.
struct IndexDef {
    const char *name;
    const char *columns;
    int since;
};
struct TableDef {
    const char *name;
    int since;
    std::initializer_list<ColumnDef> columns;
    std::initializer_list<IndexDef> indexes = {};
    // Rows keep the order they were written in (the row id on both stores); the
    // five tables always do.
    bool ordered = false;
    bool keepsOrder() const { return ordered || since == 0; }
};
// Floating point is double precision on the server (its "real" has four
// bytes); dates compare there as plain text whatever the database's locale.
const TableDef kTables[] = {
    {"worker_class", 0, {{"class_id", "INTEGER", "integer"}, {"class_name", "TEXT", "text"}}},
    {"worker",
     0,
     {{"id", "INTEGER", "integer"}, {"name_worker", "TEXT", "text"}, {"class_worker", "INTEGER", "integer"}},
     {{"worker_id_idx", "id", 2}}},
    {"salary",
     0,
     {{"ord", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"unt", "TEXT", "text"},
      {"salary_unt", "REAL", "double precision"},
      {"worknum", "REAL", "double precision"},
      {"salary_day", "REAL", "double precision"},
      {"day", "TEXT", "text COLLATE \"C\""}},
     {{"salary_day_idx", "day", 2}, {"salary_id_ord_idx", "id, ord", 2}, {"salary_unt_idx", "unt", 2}}},
    {"JK",
     0,
     {{"jkid", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"money", "REAL", "double precision"},
      {"jkdate", "TEXT", "text COLLATE \"C\""},
      {"expn", "TEXT", "text"}},
     {{"jk_id_idx", "id", 2}}},
    {"temp_ffb",
     0,
     {{"xu", "INTEGER", "integer"},
      {"workername", "TEXT", "text"},
      {"classname", "TEXT", "text"},
      {"worknum", "SINGLE", "double precision", 0, true},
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
    // From earned to paid. An advance (借支) paid out to an employee.
    {"advance",
     Database::netPayStep,
     {{"adv_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"adv_day", "TEXT", "text COLLATE \"C\""},
      {"amount", "REAL", "double precision"},
      {"method", "TEXT", "text"},
      {"note", "TEXT", "text"}}},
    // The take-back the clerk chose for an employee over one range, instead of the proposed one.
    {"repay_plan",
     Database::netPayStep,
     {{"id", "INTEGER", "integer"},
      {"day_from", "TEXT", "text COLLATE \"C\""},
      {"day_to", "TEXT", "text COLLATE \"C\""},
      {"amount", "REAL", "double precision"}}},
    // Standing monthly deductions (代扣) from month_from to month_to (yyyy-MM; empty: open).
    {"deduction",
     Database::netPayStep,
     {{"ded_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"item", "TEXT", "text"},
      {"monthly", "REAL", "double precision"},
      {"month_from", "TEXT", "text COLLATE \"C\""},
      {"month_to", "TEXT", "text COLLATE \"C\""},
      {"damage", "INTEGER", "integer"}}},
    // One-off deductions, counted in the settlement whose range holds their day.
    {"deduction_once",
     Database::netPayStep,
     {{"ded_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"item", "TEXT", "text"},
      {"amount", "REAL", "double precision"},
      {"ded_day", "TEXT", "text COLLATE \"C\""},
      {"damage", "INTEGER", "integer"}}},
    // Each month of a standing deduction taken by a closed period: at most once.
    {"deduction_taken",
     Database::netPayStep,
     {{"period_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"ded_id", "INTEGER", "integer"},
      {"month", "TEXT", "text COLLATE \"C\""},
      {"item", "TEXT", "text"},
      {"amount", "REAL", "double precision"}}},
    // What a closed period paid beyond the earned amount of closed_pay: the take-back,
    // the deductions, the remainder carried in and the one carried on, and the payout.
    {"closed_net",
     Database::netPayStep,
     {{"period_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"earned", "REAL", "double precision"},
      {"repay", "REAL", "double precision"},
      {"deducted", "REAL", "double precision"},
      {"carry_in", "REAL", "double precision"},
      {"remainder", "REAL", "double precision"},
      {"net", "REAL", "double precision"}}},
    // Workshop-wide settings both desks share (payout rounding, minimum wage).
    {"pay_setting", Database::netPayStep, {{"name", "TEXT", "text"}, {"value", "TEXT", "text"}}},
    // An employee's bank account for the payout file; the account is text, never a number.
    {"worker_bank",
     Database::netPayStep,
     {{"id", "INTEGER", "integer"},
      {"bank", "TEXT", "text"},
      {"account", "TEXT", "text"},
      {"account_name", "TEXT", "text"}}},
    // The account each employee was last paid to by a payout file.
    {"payout_account",
     Database::netPayStep,
     {{"id", "INTEGER", "integer"}, {"account", "TEXT", "text"}, {"paid_on", "TEXT", "text"}}},
    // The columns of a bank's payout file, in order.
    {"bank_layout",
     Database::netPayStep,
     {{"layout", "TEXT", "text"}, {"pos", "INTEGER", "integer"}, {"field", "TEXT", "text"}, {"title", "TEXT", "text"}}},
    // The price table: items (a product or style × a process) and their prices,
    // each from a day on ("" for from the start).
    {"price_item",
     Database::workLinesStep,
     {{"item_id", "INTEGER", "integer"},
      {"code", "TEXT", "text"},
      {"product", "TEXT", "text"},
      {"process", "TEXT", "text"},
      {"unit", "TEXT", "text"},
      {"retired", "INTEGER", "integer"},
      {"provisional", "INTEGER", "integer"}}},
    {"price_rate",
     Database::workLinesStep,
     {{"item_id", "INTEGER", "integer"},
      {"from_day", "TEXT", "text COLLATE \"C\""},
      {"price", "REAL", "double precision"}},
     {{"price_rate_item_idx", "item_id", Database::workLinesStep}}},
    // A worker's work lines of a day, in the order entered (seq); their sum is
    // his salary row of the day. team_id names the team work a line is a share of.
    {"work_line",
     Database::workLinesStep,
     {{"id", "INTEGER", "integer"},
      {"day", "TEXT", "text COLLATE \"C\""},
      {"seq", "INTEGER", "integer"},
      {"item_id", "INTEGER", "integer"},
      {"quantity", "REAL", "double precision"},
      {"price", "REAL", "double precision"},
      {"amount", "REAL", "double precision"},
      {"note", "TEXT", "text"},
      {"team_id", "INTEGER", "integer"}},
     {{"work_line_day_idx", "day, id", Database::workLinesStep},
      {"work_line_id_idx", "id, day", Database::workLinesStep}}},
    // Team work (集体计件): the team's quantity and amount of one item on a day and
    // how it was split; each worker's share is a work line with its team_id.
    {"team_work",
     Database::workLinesStep,
     {{"team_id", "INTEGER", "integer"},
      {"day", "TEXT", "text COLLATE \"C\""},
      {"item_id", "INTEGER", "integer"},
      {"quantity", "REAL", "double precision"},
      {"price", "REAL", "double precision"},
      {"amount", "REAL", "double precision"},
      {"split", "TEXT", "text"},
      {"remainder_id", "INTEGER", "integer"},
      {"note", "TEXT", "text"}},
     {{"team_work_day_idx", "day", Database::workLinesStep}}},
    // Who changed what and when: one entry per row a write changed (ChangeLog).
    // On the server the time and the user are the server's own (its clock, the
    // role logged in), which a desk can neither set nor forge.
    {"change_log",
     Database::changeLogStep,
     {{"log_time", "TEXT",
       "text COLLATE \"C\" DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"},
      {"desk", "TEXT", "text"},
      {"user_name", "TEXT", "text DEFAULT current_user"},
      {"action", "TEXT", "text"},
      {"worker_id", "INTEGER", "integer"},
      {"worker_name", "TEXT", "text"},
      {"day", "TEXT", "text COLLATE \"C\""},
      {"row_ref", "TEXT", "text"},
      {"fields", "TEXT", "text"},
      {"note", "TEXT", "text"}},
     {{"change_log_time_idx", "log_time", Database::changeLogStep}},
     true},
    // The closed periods (by their range) whose remainder and shortfall a closing
    // took in, per employee: each is carried into one period only, whatever the
    // order periods are closed and reopened in. By range, not period_id: a
    // reopened period closed again gets a new id.
    {"carry_taken",
     Database::netCarryStep,
     {{"period_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"day_from", "TEXT", "text COLLATE \"C\""},
      {"day_to", "TEXT", "text COLLATE \"C\""},
      {"remainder", "REAL", "double precision"},
      {"owed", "REAL", "double precision"}}},
    // Beside closed_net, where either is not 0: the shortfall (欠款) still owed from
    // before that a closed period took first, and the one it carried on (the
    // deductions the earned pay could not cover). A table of its own: a step that
    // only adds tables leaves every older table as it was.
    {"closed_owed",
     Database::netCarryStep,
     {{"period_id", "INTEGER", "integer"},
      {"id", "INTEGER", "integer"},
      {"owed_in", "REAL", "double precision"},
      {"owed", "REAL", "double precision"}}},
};

const TableDef *tableDef(const QString &table) {
    for (const TableDef &t : kTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *columnDef(const TableDef &t, const QString &column) {
    for (const ColumnDef &c : t.columns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A column name as a statement writes it: "real" is a keyword on the server.
QString quotedColumn(const char *name) {
    return QLatin1String(name) == QLatin1String("real") ? QStringLiteral("\"real\"") : QString::fromLatin1(name);
}

QString columnClause(const ColumnDef &c, bool server) {
    return quotedColumn(c.name) + QLatin1Char(' ') + QLatin1String(server ? c.serverType : c.fileType);
}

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

// Reasons by the server's SQLSTATE: its class, or the exact code where the
// class holds more than one kind of failure.
QString serverReasonOf(const QString &state) {
    if (state == QLatin1String("42501"))
        return QStringLiteral("服务器上的这个用户没有权限读写这些数据");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("数据正被另一台电脑使用（例如正在保存、结账或恢复），等待超时");
    if (state == QLatin1String("40P01"))
        return QStringLiteral("与另一台电脑的操作互相等待（死锁），这次的操作已撤销");
    if (state == QLatin1String("40001"))
        return QStringLiteral("与另一台电脑同时修改了同样的数据，这次的操作已撤销");
    if (state == QLatin1String("57014"))
        return QStringLiteral("操作等待太久，已被取消");
    if (state == QLatin1String("53100"))
        return QStringLiteral("服务器的磁盘空间不足");
    if (state == QLatin1String("53300"))
        return QStringLiteral("服务器的连接数已满");
    if (state == QLatin1String("3D000"))
        return QStringLiteral("服务器上没有这个数据库");
    const QString cls = state.left(2);
    if (cls == QLatin1String("08"))
        return QStringLiteral("与服务器的连接已断开");
    if (cls == QLatin1String("28"))
        return QStringLiteral("服务器拒绝登录：用户名或密码不对");
    if (cls == QLatin1String("53"))
        return QStringLiteral("服务器的资源不足（磁盘、内存或连接数）");
    if (cls == QLatin1String("57"))
        return QStringLiteral("服务器正在关闭或重新启动");
    return QString();
}

// The engine's own words of a failure on one line.
QString engineWords(const QSqlError &e) {
    QString text = e.databaseText().simplified();
    if (text.endsWith(QLatin1String("()")))
        text.chop(2);
    text = text.trimmed();
    return text.isEmpty() ? e.driverText().simplified() : text;
}

// The leading words of libpq's own texts when it cannot reach the server.
bool unreachable(const QString &text) {
    for (const char *s : {"could not connect", "connection to server", "could not translate host name",
                          "server closed the connection", "no connection to the server", "timeout expired"})
        if (text.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}
QString Database::errorText(const QSqlError &e, bool server) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    QString reason;
    if (server) {
        // A SQLSTATE such as 42501 is no SQLite result code, though it reads as a number.
        reason = serverReasonOf(e.nativeErrorCode());
        if (reason.isEmpty() && e.nativeErrorCode().isEmpty() && unreachable(text))
            reason = QStringLiteral("无法与服务器通信");
    } else {
        bool ok = false;
        const int code = e.nativeErrorCode().toInt(&ok);
        reason = ok ? reasonOf(code) : QString();
    }
    return reason.isEmpty() ? text : QStringLiteral("%1（%2）").arg(reason, text);
}

QString Database::briefStatement(const QString &sql) {
    const QStringList words = sql.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &w : words) {
        if (kept.size() == 4 || w.contains(QLatin1Char('?')))
            break;
        const qsizetype paren = w.indexOf(QLatin1Char('('));
        if (paren >= 0) {
            if (paren > 0)
                kept << w.left(paren);
            break;
        }
        kept << w;
    }
    const QString shown = kept.join(QLatin1Char(' '));
    return kept.size() < words.size() ? shown + QStringLiteral(" …") : shown;
}

QStringList Database::allTableNames() {
    QStringList out;
    for (const TableDef &t : kTables)
        out << QString::fromLatin1(t.name);
    return out;
}

Database::Prepared::Prepared(Database &db, const QString &sql) : m_db(db), m_query(db.handle()), m_sql(sql) {
    m_query.setForwardOnly(true);
    bool timedOut = false;
    if (!m_db.watched([this] { return m_query.prepare(m_sql); }, timedOut))
        m_db.fail(m_query.lastError(), m_sql, timedOut);
}

void Database::Prepared::run(const QVariantList &params) {
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, params[i]);
    bool timedOut = false;
    if (!m_db.watched([this] { return m_query.exec(); }, timedOut))
        m_db.fail(m_query.lastError(), m_sql, timedOut);
}

Database::Prepared Database::prepare(const QString &sql) {
    ensureConnected();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开。"));
    return Prepared(*this, sql);
}

bool Database::watched(const std::function<bool()> &step, bool &timedOut) {
    timedOut = false;
    PGconn *conn = m_server ? pgConnection(handle()) : nullptr;
    const int fd = conn ? PQsocket(conn) : -1;
    if (fd < 0)
        return step();
    const quint64 token = Watchdog::get().arm(fd, m_limits.statementMs + kGraceMs);
    const bool ok = step();
    timedOut = Watchdog::get().disarm(token);
    return ok && !timedOut;
}

void Database::fail(const QSqlError &e, const QString &sql, bool timedOut) {
    const QString statement = briefStatement(sql);
    PGconn *conn = m_server ? pgConnection(handle()) : nullptr;
    // libpq's own words when the server went away, without a SQLSTATE (the
    // driver may even have connected again behind them: this action is lost all the same).
    const bool lost = m_server && (timedOut || (conn && PQstatus(conn) != CONNECTION_OK) ||
                                   e.nativeErrorCode().startsWith(QLatin1String("08")) ||
                                   (e.nativeErrorCode().isEmpty() && unreachable(e.databaseText() + e.driverText())));
    if (!lost && m_server && e.nativeErrorCode() == QLatin1String("55P03")) {
        // Say what was waited for, and how long: the table a desk's save,
        // closing or restore holds.
        static const QRegularExpression lockOf(QStringLiteral("^LOCK TABLE (\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = lockOf.match(sql.trimmed());
        throw DbError(QStringLiteral("数据正被另一台电脑使用%1：等了 %2 秒，另一台电脑的保存、结账或恢复还没有完成。"
                                     "这次的操作没有执行，没有写入任何数据，请稍后再试。\n（%3）")
                          .arg(m.hasMatch() ? QStringLiteral("（数据表 %1）").arg(m.captured(1)) : QString(),
                               QString::number(m_limits.lockMs / 1000.0), engineWords(e)));
    }
    const int code = e.nativeErrorCode().toInt() & 0xff;
    if (!lost && m_readOnly && !m_server && (code == SQLITE_AUTH || code == SQLITE_READONLY))
        throw DbError(QStringLiteral("数据库 %1 是以只读方式打开的（数据文件或数据文件夹不能写入），不能保存任何修改。"
                                     "这次的修改没有保存。\n（语句：%2）")
                          .arg(QDir::toNativeSeparators(m_path), statement));
    if (!lost)
        throw DbError(QStringLiteral("%1\n（语句：%2）").arg(errorText(e, m_server), statement));
    m_lost = true;
    QString text = timedOut ? QStringLiteral("服务器 %1 在 %2 秒内没有应答，程序不再等待，与服务器的连接已断开。")
                                  .arg(shownName())
                                  .arg((m_limits.statementMs + kGraceMs) / 1000)
                            : QStringLiteral("与服务器的连接已断开（%1）。").arg(engineWords(e));
    if (statement.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive))
        text += QStringLiteral("\n不能确定这次的修改是否已经写入：重新连接后请查看。");
    else if (m_txDepth > 0)
        text += QStringLiteral("\n这次的修改没有写入。");
    else
        text += QStringLiteral("\n这次的操作没有完成。");
    throw ConnectionLostError(text, [this] { return reconnect(); });
}

void Database::ensureConnected() {
    if (!m_lost || m_txDepth > 0)
        return;
    const QString why = reconnect();
    if (!why.isEmpty())
        throw ConnectionLostError(QStringLiteral("与服务器的连接已断开，重新连接没有成功：%1").arg(why),
                                  [this] { return reconnect(); });
}

QString Database::reconnect() {
    if (!m_server || !QSqlDatabase::contains(m_connection))
        return QString();
    {
        QSqlDatabase db = handle();
        db.close();
        try {
            connectServer(db);
        } catch (const DbError &e) {
            m_lost = true;
            return e.message();
        }
    }
    m_lost = false;
    m_txDepth = 0;
    try {
        startSession();
    } catch (const DbError &e) {
        m_lost = true;
        return e.message();
    }
    return QString();
}

void Database::setLimits(const Limits &limits) {
    m_limits = limits;
    if (m_server && isOpen() && !m_lost)
        startSession();
}

Database::LongWork::LongWork(Database &db) : m_db(db), m_before(db.limits()) {
    Limits l = m_before;
    l.statementMs = std::max(l.statementMs, kLongStatementMs);
    m_db.setLimits(l);
}

Database::LongWork::~LongWork() {
    try {
        m_db.setLimits(m_before);
    } catch (const DbError &) {
        // A lost connection starts its next session with the limits kept.
    }
}

void Database::checkRead(const QSqlQuery &q, const QString &sql) {
    PGconn *conn = m_server ? pgConnection(handle()) : nullptr;
    if (q.lastError().isValid() || (conn && PQstatus(conn) != CONNECTION_OK))
        fail(q.lastError(), sql, false);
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
        TableSpec spec{QString::fromLatin1(t.name), {}, t.since, t.keepsOrder()};
        for (const ColumnDef &c : t.columns)
            spec.columns << QString::fromLatin1(c.name);
        out << spec;
    }
    return out;
}

std::optional<Database::TableSpec> Database::schemaTable(const QString &table) {
    const TableDef *t = tableDef(table);
    if (!t)
        return std::nullopt;
    TableSpec spec{QString::fromLatin1(t->name), {}, t->since, t->keepsOrder()};
    for (const ColumnDef &c : t->columns)
        spec.columns << QString::fromLatin1(c.name);
    return spec;
}

bool Database::addedWhenMissing(const QString &table, const QString &column) {
    const TableDef *t = tableDef(table);
    if (!t)
        return false;
    return std::any_of(t->columns.begin(), t->columns.end(), [&](const ColumnDef &c) {
        return c.addedWhenMissing && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
    });
}

QString Database::createStatement(const QString &table, bool server) {
    const TableDef *t = tableDef(table);
    if (!t)
        return QString();
    QStringList columns;
    for (const ColumnDef &c : t->columns)
        if (c.since <= t->since)
            columns << columnClause(c, server);
    // On the server the tables that keep their order (the five first among
    // them) end in a column rowid that numbers the rows in the order written,
    // so "order by rowid" means what it means in SQLite; inserts without a
    // column list fill the columns before it.
    if (server && t->keepsOrder())
        columns << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(t->name), columns.join(QStringLiteral(", ")));
}

QStringList Database::stepStatements(int step, bool server) {
    QStringList out;
    for (const TableDef &t : kTables)
        if (t.since == step)
            out << createStatement(QLatin1String(t.name), server);
    for (const TableDef &t : kTables)
        for (const ColumnDef &c : t.columns)
            if (c.since == step && c.since > t.since)
                out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                           .arg(QLatin1String(t.name), columnClause(c, server));
    for (const TableDef &t : kTables)
        for (const IndexDef &i : t.indexes)
            if (std::max(i.since, t.since) == step)
                out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                           .arg(QLatin1String(i.name), QLatin1String(t.name), QLatin1String(i.columns));
    // A period closed before the step took what it carried in from the closed
    // period just before it, as periods were closed in date order.
    if (step == netCarryStep)
        out << QStringLiteral(
            "INSERT INTO carry_taken (period_id, id, day_from, day_to, remainder, owed)"
            " SELECT n.period_id, n.id, q.day_from, q.day_to, n.carry_in, 0 FROM closed_net n"
            " JOIN closed_period p ON p.period_id = n.period_id"
            " JOIN closed_net m ON m.id = n.id JOIN closed_period q ON q.period_id = m.period_id"
            " WHERE q.day_to = (SELECT max(q2.day_to) FROM closed_net m2"
            " JOIN closed_period q2 ON q2.period_id = m2.period_id WHERE m2.id = n.id AND q2.day_to < p.day_from)");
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

bool Database::unfinishedWrite(const QString &file) {
    if (QFileInfo(file + QStringLiteral("-journal")).size() == 0)
        return false;
    // Opened read-only, SQLite itself tells a journal that must be rolled
    // back first (hot) from one that needs nothing, or that another program
    // is writing with right now; it writes nothing either way.
    const QString name = QStringLiteral("quillfen-journal-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    bool hot = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                hot = sqlite3_extended_errcode(sqliteConnection(db)) == SQLITE_READONLY_ROLLBACK;
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return hot;
}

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
        // A column a later step adds is missing rightly too.
        QStringList expected, found;
        for (const ColumnDef &c : spec.columns)
            if (c.since <= spec.since || version < 0 || version >= c.since)
                expected << QString::fromLatin1(c.name);
        // The server folds unquoted names to lower case; its tables end in the
        // identity column that keeps their order.
        const bool server = db.driverName() == QLatin1String("QPSQL");
        const QSqlRecord rec = db.record(server ? table.toLower() : table);
        for (int i = 0; i < rec.count(); ++i)
            found << rec.fieldName(i);
        if (server && !found.isEmpty() && found.last() == QLatin1String("rowid"))
            found.removeLast();
        for (qsizetype place = 0; place < qsizetype(spec.columns.size()); ++place) {
            const ColumnDef &c = spec.columns.begin()[place];
            if (!c.addedWhenMissing)
                continue;
            const QString late = QString::fromLatin1(c.name);
            qsizetype at = -1;
            for (qsizetype i = 0; i < found.size() && at < 0; ++i)
                at = found[i].compare(late, Qt::CaseInsensitive) == 0 ? i : -1;
            if (at < 0 || at == place || at == found.size() - 1) {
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

QString Database::deskName() const {
    return m_desk.isEmpty() ? QSysInfo::machineHostName() : m_desk;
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
    QString problem;
    const auto url = ServerUrl::parse(m_path, &problem);
    // A malformed URL may still hold a password: none of it is shown.
    if (!url)
        throw DbError(
            QStringLiteral("数据库地址写法不对：%1。应为 postgresql://用户名:密码@主机:端口/数据库名。").arg(problem));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw DbError(QStringLiteral("无法连接数据库服务器 %1 上的数据库 %2：没有安装 PostgreSQL 数据库驱动"
                                         "（软件包 libqt6sql6-psql）。")
                              .arg(url->shownHost(), url->database));
        }
        db.setHostName(url->host);
        db.setPort(url->port);
        db.setUserName(url->user);
        db.setPassword(url->password);
        db.setDatabaseName(url->database);
        // Keepalives notice a server or network gone without a word; the
        // options the address names itself come last.
        QStringList options{QStringLiteral("connect_timeout=5"),      QStringLiteral("application_name=Quillfen"),
                            QStringLiteral("keepalives=1"),           QStringLiteral("keepalives_idle=30"),
                            QStringLiteral("keepalives_interval=10"), QStringLiteral("keepalives_count=3"),
                            QStringLiteral("tcp_user_timeout=60000")};
        for (const auto &[name, value] : url->options)
            options << name + QLatin1Char('=') + value;
        db.setConnectOptions(options.join(QLatin1Char(';')));
        try {
            connectServer(db);
        } catch (...) {
            db = QSqlDatabase(); // no handle may outlive the connection
            QSqlDatabase::removeDatabase(m_connection);
            throw;
        }
    }
    try {
        startSession();
        if (!m_readOnly) {
            // Two desks starting on an empty database create the tables once.
            // Everything is checked before anything is made, and made in the
            // same transaction: a database of another program is left as it was.
            transaction([this] {
                scalar(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(0x5175696c6c66656e)});
                // A database this program made keeps its tables as they are
                // (a clerk's role may not create tables, nor need to).
                if (!ensureOurs())
                    createSchema(); // every statement says IF NOT EXISTS
                // Tables made by hand or by another program are never written to.
                const QString problem = schemaProblem(handle());
                if (!problem.isEmpty())
                    throw DbError(QStringLiteral("数据库 %1 不是本程序能使用的数据库：%2。程序没有改动它。")
                                      .arg(shownName(), problem));
                // Only a role that may create tables brings the tables up to date.
                if (userVersion() < schemaVersion &&
                    !scalar(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')")).toBool())
                    throw DbError(
                        QStringLiteral("数据库 %1 需要升级为本版程序的格式，而服务器上的用户 %2 没有建立数据表的"
                                       "权限。请先用数据库的所有者（建立数据库时的用户）启动一次本程序。"
                                       "程序没有改动数据库。")
                            .arg(shownName(), scalar(QStringLiteral("SELECT current_user")).toString()));
                upgrade();
                addMissingColumns();
            });
        }
    } catch (...) {
        close();
        throw;
    }
}

void Database::connectServer(QSqlDatabase &db) {
    if (db.open())
        return;
    QString text = errorText(db.lastError(), true);
    const QString password = db.password();
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    const auto url = ServerUrl::parse(m_path);
    throw DbError(
        QStringLiteral("无法连接数据库服务器 %1（端口 %2）上的数据库 %3：%4")
            .arg(url ? url->shownHost() : db.hostName(), QString::number(db.port()), db.databaseName(), text));
}

void Database::startSession() {
    // A lock another desk holds, a statement that runs away, a desk that died
    // inside a transaction: each ends within its limit with the server's reason.
    exec(QStringLiteral("SELECT set_config('client_min_messages', 'warning', false),"
                        " set_config('lock_timeout', ?, false), set_config('statement_timeout', ?, false),"
                        " set_config('idle_in_transaction_session_timeout', ?, false)"),
         {QString::number(m_limits.lockMs), QString::number(m_limits.statementMs),
          QString::number(std::max(m_limits.statementMs, kLongStatementMs))});
}

bool Database::ensureOurs() {
    // Every table of the database outside the server's own schemas.
    QSqlQuery q = exec(QStringLiteral(
        "SELECT c.relname, n.nspname = current_schema() FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname <> 'information_schema'"
        " AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1"));
    QSet<QString> ours;
    for (const QString &t : allTableNames())
        ours.insert(t.toLower());
    ours.insert(QStringLiteral("quillfen_version"));
    QStringList present, foreign;
    while (q.next()) {
        const QString name = q.value(0).toString();
        present << name;
        if (!q.value(1).toBool() || !ours.contains(name))
            foreign << name;
    }
    checkRead(q, QStringLiteral("SELECT c.relname"));
    // A database this program made: it is brought up to date, whatever else it holds.
    if (present.contains(QStringLiteral("quillfen_version")))
        return true;
    if (!foreign.isEmpty())
        throw DbError(QStringLiteral("数据库 %1 不是本程序的数据库：其中有别的数据表（%2）。程序没有改动它。")
                          .arg(shownName(), foreign.mid(0, 5).join(QStringLiteral("、")) +
                                                (foreign.size() > 5 ? QStringLiteral("……") : QString())));
    // "Empty": at most tables with this program's names, and none holding a row.
    for (const QString &t : present)
        if (scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(t)).toBool())
            throw DbError(QStringLiteral("数据库 %1 不是本程序的数据库：数据表 %2 已有数据，却不是本程序建立的。"
                                         "程序没有改动它。")
                              .arg(shownName(), t));
    return false;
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
    // A file that cannot be written is read whole into memory and brought up
    // to date there: the program works on that copy and saves nothing.
    db.setDatabaseName(m_readOnly ? QStringLiteral(":memory:") : m_path);
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("无法打开数据库 %1：%2").arg(m_path, text));
    }
    if (m_readOnly) {
        const QString problem = readIntoMemory(db);
        if (!problem.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw DbError(QStringLiteral("无法读取数据库 %1：%2").arg(m_path, problem));
        }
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
        upgrade();
        addMissingColumns();
        if (m_readOnly)
            sqlite3_set_authorizer(sqliteConnection(db), refuseChanges, nullptr);
    } catch (...) {
        db = QSqlDatabase(); // no handle may outlive the connection
        close();
        throw;
    }
}

QString Database::readIntoMemory(QSqlDatabase &memory) {
    const QString name = QStringLiteral("quillfen-source-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        source.setDatabaseName(m_path);
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!source.open()) {
            problem = errorText(source.lastError());
        } else {
            sqlite3 *to = sqliteConnection(memory);
            sqlite3 *from = sqliteConnection(source);
            sqlite3_backup *copy = to && from ? sqlite3_backup_init(to, "main", from, "main") : nullptr;
            if (!copy) {
                problem = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("没有 SQLite 数据库驱动");
            } else {
                // One step copies every page inside one read transaction: a
                // consistent state even while another program writes.
                const int rc = sqlite3_backup_step(copy, -1);
                sqlite3_backup_finish(copy);
                if (rc != SQLITE_DONE) {
                    const QString words = QString::fromUtf8(sqlite3_errstr(rc));
                    const QString reason = reasonOf(rc);
                    problem = reason.isEmpty() ? words : QStringLiteral("%1（%2）").arg(reason, words);
                }
            }
        }
        source.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void Database::close() {
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen() || m_lost)
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_txDepth = 0;
    m_lost = false;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(m_connection) && (m_lost || QSqlDatabase::database(m_connection, false).isOpen());
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &params) {
    ensureConnected();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开。"));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    bool timedOut = false;
    // The server's prepared statements take only queries and changes of rows;
    // BEGIN, LOCK and CREATE go as they are (they carry no values).
    if (m_server && params.isEmpty()) {
        if (!watched([&] { return q.exec(sql); }, timedOut))
            fail(q.lastError(), sql, timedOut);
        return q;
    }
    if (!watched([&] { return q.prepare(sql); }, timedOut))
        fail(q.lastError(), sql, timedOut);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!watched([&] { return q.exec(); }, timedOut))
        fail(q.lastError(), sql, timedOut);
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

namespace {
// Rows per statement of a batched update or delete on the server.
constexpr qsizetype kServerBatchRows = 200;
} // namespace

void Database::updateRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) {
    if (rows.isEmpty())
        return;
    // Table and column names come from the program's own code, never from input.
    const TableDef *def = tableDef(table);
    QStringList assigns, typed, names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnDef *c = def ? columnDef(*def, columns[i]) : nullptr;
        const QString quoted = c ? quotedColumn(c->name) : columns[i];
        assigns << (m_server ? QStringLiteral("%1 = v.c%2").arg(quoted).arg(i) : quoted + QStringLiteral(" = ?"));
        // A list of values takes its column types from its first row.
        const QString type =
            c ? QString::fromLatin1(c->serverType).section(QStringLiteral(" COLLATE"), 0, 0) : QStringLiteral("text");
        typed << QStringLiteral("CAST(? AS %1)").arg(type);
        names << QStringLiteral("c%1").arg(i);
    }
    if (!m_server) {
        Prepared update =
            prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, assigns.join(QStringLiteral(", "))));
        for (const QVariantList &r : rows)
            update.run(r);
        return;
    }
    typed << QStringLiteral("CAST(? AS bigint)");
    names << QStringLiteral("rid");
    const QString first = QLatin1Char('(') + typed.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString plain =
        QLatin1Char('(') + QStringList(typed.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    for (qsizetype at = 0; at < rows.size(); at += kServerBatchRows) {
        const qsizetype n = std::min(kServerBatchRows, rows.size() - at);
        QVariantList params;
        for (qsizetype k = at; k < at + n; ++k)
            params += rows[k];
        exec(QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS v(%4) WHERE %1.rowid = v.rid")
                 .arg(table, assigns.join(QStringLiteral(", ")),
                      (QStringList{first} + QStringList(n - 1, plain)).join(QStringLiteral(", ")),
                      names.join(QStringLiteral(", "))),
             params);
    }
}

void Database::deleteRows(const QString &table, const QVariantList &rowIds) {
    if (rowIds.isEmpty())
        return;
    if (!m_server) {
        Prepared remove = prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table));
        for (const QVariant &r : rowIds)
            remove.run({r});
        return;
    }
    for (qsizetype at = 0; at < rowIds.size(); at += kServerBatchRows) {
        const qsizetype n = std::min(kServerBatchRows, rowIds.size() - at);
        exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)")
                 .arg(table, QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))),
             rowIds.mid(at, n));
    }
}

namespace {
class FileScanRow : public Database::ScanRow {
public:
    explicit FileScanRow(sqlite3_stmt *st) : m_st(st) {}
    qint64 integer(int c) const override { return sqlite3_column_int64(m_st, c); }
    double real(int c) const override { return sqlite3_column_double(m_st, c); }
    QString text(int c) const override {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, c));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_st, c)) : QString();
    }

private:
    sqlite3_stmt *m_st;
};

class QueryScanRow : public Database::ScanRow {
public:
    explicit QueryScanRow(const QSqlQuery &q) : m_q(q) {}
    qint64 integer(int c) const override { return m_q.value(c).toLongLong(); }
    double real(int c) const override { return m_q.value(c).toDouble(); }
    QString text(int c) const override { return m_q.value(c).isNull() ? QString() : m_q.value(c).toString(); }

private:
    const QSqlQuery &m_q;
};
} // namespace

void Database::scan(const QString &sql, const QVariantList &params, const std::function<void(const ScanRow &)> &fn) {
    sqlite3 *conn = m_server ? nullptr : sqliteConnection(handle());
    if (!conn) {
        QSqlQuery q = exec(sql, params);
        const QueryScanRow row(q);
        while (q.next())
            fn(row);
        checkRead(q, sql);
        return;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    const auto failed = [&](int rc) {
        const QString words = QString::fromUtf8(sqlite3_errmsg(conn));
        sqlite3_finalize(st);
        const QString reason = reasonOf(rc);
        throw DbError(
            QStringLiteral("%1\n（语句：%2）")
                .arg(reason.isEmpty() ? words : QStringLiteral("%1（%2）").arg(reason, words), briefStatement(sql)));
    };
    int rc = sqlite3_prepare_v2(conn, text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK)
        failed(rc);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int at = i + 1;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, at);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(st, at, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(st, at, v.toDouble());
        } else {
            const QByteArray bytes = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            failed(rc);
    }
    const FileScanRow row(st);
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            fn(row);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    if (rc != SQLITE_DONE)
        failed(rc);
    sqlite3_finalize(st);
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
    checkRead(q, sql);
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
        // A lost connection has no transaction left to roll back.
        if (!m_lost) {
            QSqlQuery rollback(handle());
            bool timedOut = false;
            watched([&] { return rollback.exec(QStringLiteral("ROLLBACK")); }, timedOut);
            m_lost = m_lost || timedOut;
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
    // Each step in a transaction of its own, so a file is always at one step
    // or the next: its tables, columns and indexes, then the step's number.
    for (int step = userVersion() + 1; step <= schemaVersion; ++step) {
        transaction([&] {
            for (const QString &s : stepStatements(step, m_server))
                exec(s);
            setUserVersion(step);
        });
    }
}

void Database::addMissingColumns() {
    for (const TableDef &t : kTables) {
        for (const ColumnDef &c : t.columns) {
            if (!c.addedWhenMissing)
                continue;
            bool found = false;
            {
                QSqlQuery q = exec(QStringLiteral("select * from %1").arg(QLatin1String(t.name)));
                const QSqlRecord rec = q.record();
                // SQLite column names ignore case: a "WorkNum" column already is the column.
                for (int i = 0; i < rec.count() && !found; ++i)
                    found = rec.fieldName(i).compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
            }
            if (!found)
                exec(QStringLiteral("alter table %1 add column %2")
                         .arg(QLatin1String(t.name), columnClause(c, m_server)));
        }
    }
}
