#include "data/changelog.h"

#include "data/database.h"
#include "data/dberror.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSqlQuery>
#include <optional>

#ifdef Q_OS_WIN
#include <QtGlobal>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

const QString kTable = QStringLiteral("change_log");

// The action (and note) an Acting scope gives the entries of one connection.
// Kept by connection in one map under a lock rather than per thread: MinGW's
// thread_local objects with destructors crash threads on exit under Windows.
struct Override {
    QString action, note;
};
QMutex overridesLock;
QHash<const Database *, Override> &overrides() {
    static QHash<const Database *, Override> map;
    return map;
}
std::optional<Override> overrideOf(const Database *db) {
    QMutexLocker lock(&overridesLock);
    const auto it = overrides().constFind(db);
    if (it == overrides().cend())
        return std::nullopt;
    return *it;
}

// The columns a desk writes. On the server the time and the user are the
// server's (the columns' defaults), never the desk's.
QStringList writtenColumns(bool server) {
    QStringList c{QStringLiteral("desk"),        QStringLiteral("action"), QStringLiteral("worker_id"),
                  QStringLiteral("worker_name"), QStringLiteral("day"),    QStringLiteral("row_ref"),
                  QStringLiteral("fields"),      QStringLiteral("note")};
    if (!server)
        c = QStringList{QStringLiteral("log_time"), QStringLiteral("user_name")} + c;
    return c;
}

QVariant textOrNull(const QString &s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// In a file, counting the entries of an employee, an action or a desk over
// more than a month reads the table straight through: walking the time index
// and looking up every entry of the range takes twice as long (a year of a big
// workshop's log is some 30 MB). A page of them walks the index newest first
// and stops when the page is full. (The server's planner decides for itself.)
bool scansTable(const ChangeLog::Filter &f, bool server) {
    if (server || (!f.workerId && f.action.isEmpty() && f.desk.isEmpty()))
        return false;
    return !f.from.isValid() || !f.to.isValid() || f.from.daysTo(f.to) > 31;
}

// The time column as the conditions and the order name it: "+log_time" keeps
// SQLite off its index.
QString timeColumn(bool scan) {
    return scan ? QStringLiteral("+log_time") : QStringLiteral("log_time");
}

// The conditions of a filter, with their values added to params.
QString whereOf(const ChangeLog::Filter &f, bool scan, QVariantList &params) {
    QStringList parts;
    if (f.from.isValid()) {
        parts << timeColumn(scan) + QStringLiteral(" >= ?");
        params << ChangeLog::timeText(f.from.startOfDay());
    }
    if (f.to.isValid()) {
        parts << timeColumn(scan) + QStringLiteral(" < ?");
        params << ChangeLog::timeText(f.to.addDays(1).startOfDay());
    }
    if (f.workerId) {
        parts << QStringLiteral("worker_id = ?");
        params << *f.workerId;
    }
    if (!f.action.isEmpty()) {
        parts << QStringLiteral("action = ?");
        params << f.action;
    }
    if (!f.desk.isEmpty()) {
        parts << QStringLiteral("desk = ?");
        params << f.desk;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace

QStringList ChangeLog::actions() {
    return {SaveDay,      AddWorker,       EditWorker,    DeleteWorker,  Leave,          Rejoin,
            AddJobType,   EditJobType,     DeleteJobType, AddReward,     EditReward,     DeleteReward,
            Close,        Reopen,          SaveLines,     AddTeamWork,   DeleteTeamWork, AddPrice,
            EditPrice,    FinalPrice,      AddAdvance,    DeleteAdvance, RepayPlan,      EditStanding,
            AddDeduction, DeleteDeduction, PaySettings,   BankAccount,   EditLayout,     DeleteLayout,
            PayoutFile,   Restore,         Compact,       Import,        Convert,        CopyTo};
}

QHash<int, QString> ChangeLog::workerNames() {
    QHash<int, QString> names;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, name_worker FROM worker ORDER BY rowid"));
    while (q.next())
        if (!names.contains(q.value(0).toInt()))
            names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

bool ChangeLog::Entry::worthRecording() const {
    if (!note.isEmpty() || fields.isEmpty())
        return true;
    return std::any_of(fields.cbegin(), fields.cend(), [](const Field &f) { return f.changed(); });
}

void ChangeLog::record(const Entry &entry) {
    record(QList<Entry>{entry});
}

void ChangeLog::record(const QList<Entry> &entries) {
    // An entry written in a transaction of its own could land without its
    // write, or the write without it.
    if (!m_db.inTransaction())
        throw DbError(QStringLiteral("修改记录只能与修改本身在同一事务中写入，这次没有写入。"));
    const bool server = m_db.isServer();
    const std::optional<Override> over = overrideOf(&m_db);
    const bool acting = over.has_value();
    const QString time = timeText(QDateTime::currentDateTimeUtc());
    const QString user = server ? QString() : systemUser();
    const QString desk = m_db.deskName();
    QList<QVariantList> rows;
    rows.reserve(entries.size());
    for (const Entry &e : entries) {
        if (!e.worthRecording())
            continue;
        QVariantList r;
        if (!server)
            r << time << user;
        const QString note = acting && e.note.isEmpty() ? over->note : e.note;
        r << desk << (acting ? over->action : e.action) << e.workerId << textOrNull(e.workerName) << textOrNull(e.day)
          << textOrNull(e.rowRef) << textOrNull(encodeFields(e.fields)) << textOrNull(note);
        rows << r;
    }
    m_db.insertRows(kTable, writtenColumns(server), rows);
}

ChangeLog::Acting::Acting(Database &db, const QString &action, const QString &note) : m_db(&db) {
    QMutexLocker lock(&overridesLock);
    const auto it = overrides().constFind(m_db);
    m_had = it != overrides().cend();
    if (m_had) {
        m_prevAction = it->action;
        m_prevNote = it->note;
    }
    overrides().insert(m_db, {action, note});
}

ChangeLog::Acting::~Acting() {
    QMutexLocker lock(&overridesLock);
    if (m_had)
        overrides().insert(m_db, {m_prevAction, m_prevNote});
    else
        overrides().remove(m_db);
}

QList<ChangeLog::Stored> ChangeLog::find(const Filter &filter, int limit, const Stored *after) {
    QVariantList params;
    QString where = whereOf(filter, false, params);
    if (after) {
        where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        where += QStringLiteral("(log_time, rowid) < (?, ?)");
        params << after->timeText << after->id;
    }
    QString sql = QStringLiteral("SELECT rowid, log_time, desk, user_name, action, worker_id, worker_name, day,"
                                 " row_ref, fields, note FROM change_log") +
                  where + QStringLiteral(" ORDER BY log_time DESC, rowid DESC");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << limit;
    }
    QSqlQuery q = m_db.exec(sql, params);
    QList<Stored> out;
    while (q.next()) {
        Stored s;
        s.id = q.value(0).toLongLong();
        s.timeText = q.value(1).toString();
        s.when = QDateTime::fromString(s.timeText, Qt::ISODateWithMs).toLocalTime();
        s.desk = q.value(2).toString();
        s.user = q.value(3).toString();
        s.entry.action = q.value(4).toString();
        s.entry.workerId = q.value(5).toInt();
        s.entry.workerName = q.value(6).toString();
        s.entry.day = q.value(7).toString();
        s.entry.rowRef = q.value(8).toString();
        s.entry.fields = decodeFields(q.value(9).toString());
        s.entry.note = q.value(10).toString();
        out << s;
    }
    m_db.checkRead(q, sql);
    return out;
}

qint64 ChangeLog::count(const Filter &filter) {
    QVariantList params;
    const QString where = whereOf(filter, scansTable(filter, m_db.isServer()), params);
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM change_log") + where, params).toLongLong();
}

QStringList ChangeLog::desks() {
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT DISTINCT desk FROM change_log WHERE desk IS NOT NULL ORDER BY desk"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString ChangeLog::systemUser() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
#endif
}

QString ChangeLog::timeText(const QDateTime &when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

namespace {
// A text as a JSON string, written straight (a day's save encodes thousands).
void appendJson(QString &out, const QString &text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}
} // namespace

QString ChangeLog::encodeFields(const QList<Field> &fields) {
    if (fields.isEmpty())
        return QString();
    // [["name","before","after"], ...]; a value that stayed as it was is kept once.
    QString out;
    out.reserve(32 * fields.size());
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        if (i > 0)
            out += QLatin1Char(',');
        out += QLatin1Char('[');
        appendJson(out, f.name);
        out += QLatin1Char(',');
        appendJson(out, f.before);
        if (f.changed()) {
            out += QLatin1Char(',');
            appendJson(out, f.after);
        }
        out += QLatin1Char(']');
    }
    out += QLatin1Char(']');
    return out;
}

QList<ChangeLog::Field> ChangeLog::decodeFields(const QString &text) {
    QList<Field> out;
    if (text.isEmpty())
        return out;
    const QJsonArray all = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &v : all) {
        const QJsonArray a = v.toArray();
        Field f{a.at(0).toString(), a.at(1).toString(), a.at(a.size() > 2 ? 2 : 1).toString()};
        out << f;
    }
    return out;
}
