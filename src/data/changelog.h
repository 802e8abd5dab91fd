#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The change log (修改记录): who changed what, and when. Every write the program
// makes records itself here in the same transaction as the write, so a write
// that is rolled back leaves no entry and a committed one always has its
// entries. Nothing in the program changes or removes an entry.
//
// How a store logs a write, in one call inside its own transaction:
//
//     m_db.transaction([&] {
//         ... the write ...
//         ChangeLog(m_db).record({ChangeLog::AddReward, workerId, name, dayText,
//                                 QStringLiteral("奖扣编号 %1").arg(jkid),
//                                 {{QStringLiteral("金额"), QString(), amount},
//                                  {QStringLiteral("说明"), QString(), expn}}});
//     });
//
// An entry names the action in the user's words (the constants below; a new
// kind of write adds its own and lists it in actions()), the employee and the
// wage day it concerns where there is one (workerNames() gives the names), which
// row it is where those do not say it ("奖扣编号 17"), and for each value the
// text before and after as the screens show it ("" for none: a new row has no
// before, a removed one no after). Values that did not change may be given too,
// to show the whole row; an entry whose every value is unchanged and that has
// no note is left out, so a write that changed nothing logs nothing. One entry
// per row changed (a day's save: one per employee whose row changed; a list of
// entries in one call). The time (UTC), the desk (host name) and the user (the
// system's user; on the server the role logged in, filled by the server) are
// added here. A write made on behalf of another (an import through the
// stores) puts an Acting scope around it; record() outside a transaction is
// refused. A new table of a later schema step needs nothing here: the clerks'
// grants (docs/server-clerks.sql) cover every table of the schema.
class ChangeLog {
public:
    // The actions the program records, in the words the window shows.
    static inline const QString SaveDay = QStringLiteral("保存日工资");
    static inline const QString AddWorker = QStringLiteral("新增员工");
    static inline const QString EditWorker = QStringLiteral("修改员工");
    static inline const QString DeleteWorker = QStringLiteral("删除员工");
    static inline const QString Leave = QStringLiteral("离职");
    static inline const QString Rejoin = QStringLiteral("取消离职");
    static inline const QString AddJobType = QStringLiteral("新增工种");
    static inline const QString EditJobType = QStringLiteral("修改工种");
    static inline const QString DeleteJobType = QStringLiteral("删除工种");
    static inline const QString AddReward = QStringLiteral("新增奖扣");
    static inline const QString EditReward = QStringLiteral("修改奖扣");
    static inline const QString DeleteReward = QStringLiteral("删除奖扣");
    static inline const QString Close = QStringLiteral("结账");
    static inline const QString Reopen = QStringLiteral("反结账");
    static inline const QString Restore = QStringLiteral("恢复");
    static inline const QString Compact = QStringLiteral("压缩");
    static inline const QString Import = QStringLiteral("导入");
    static inline const QString Convert = QStringLiteral("转换");
    static inline const QString CopyTo = QStringLiteral("复制到服务器");
    // From earned to paid.
    static inline const QString PaySettings = QStringLiteral("修改发放设置");
    static inline const QString AddAdvance = QStringLiteral("新增借支");
    static inline const QString DeleteAdvance = QStringLiteral("删除借支");
    static inline const QString RepayPlan = QStringLiteral("修改借支扣回");
    static inline const QString EditStanding = QStringLiteral("修改代扣");
    static inline const QString AddDeduction = QStringLiteral("新增代扣");
    static inline const QString DeleteDeduction = QStringLiteral("删除代扣");
    static inline const QString BankAccount = QStringLiteral("修改银行账户");
    static inline const QString EditLayout = QStringLiteral("修改代发格式");
    static inline const QString DeleteLayout = QStringLiteral("删除代发格式");
    static inline const QString PayoutFile = QStringLiteral("代发");
    // The price table and the work lines.
    static inline const QString AddPrice = QStringLiteral("新增工价");
    static inline const QString EditPrice = QStringLiteral("修改工价");
    static inline const QString SaveLines = QStringLiteral("保存工序");
    static inline const QString AddTeamWork = QStringLiteral("新增集体计件");
    static inline const QString DeleteTeamWork = QStringLiteral("删除集体计件");
    static inline const QString FinalPrice = QStringLiteral("定价");
    // Every action above, in the order the window's choice lists them. A new
    // kind of write adds its action here.
    static QStringList actions();

    struct Field {
        QString name; // as the screens label it: 工作量, 金额, 姓名 …
        QString before, after;
        bool changed() const { return before != after; }
        bool operator==(const Field &) const = default;
    };
    struct Entry {
        Entry() = default;
        Entry(QString action, int workerId = 0, QString workerName = {}, QString day = {}, QString rowRef = {},
              QList<Field> fields = {}, QString note = {})
            : action(std::move(action)), workerId(workerId), workerName(std::move(workerName)), day(std::move(day)),
              rowRef(std::move(rowRef)), fields(std::move(fields)), note(std::move(note)) {}
        QString action;
        int workerId = 0;   // the employee it concerns; 0 for none
        QString workerName; // his name at the time
        QString day;        // the wage day it concerns (day text); empty for none
        QString rowRef;     // which row, where employee and day do not say it ("JK 17")
        QList<Field> fields;
        QString note; // a reason, or what else there is to say
        // False when it has values and none of them changed, and no note.
        bool worthRecording() const;
        bool operator==(const Entry &) const = default;
    };

    explicit ChangeLog(Database &db) : m_db(db) {}

    // Each employee's name by id as the register holds it now (the first row
    // of an id written twice): what an entry's workerName is filled from.
    QHash<int, QString> workerNames();

    // Writes the entries (those worth recording) inside the caller's
    // transaction; outside one it throws DbError and writes nothing.
    void record(const Entry &entry);
    void record(const QList<Entry> &entries);

    // For the length of its life, the entries recorded on db are of this action
    // (the writes of an import are 导入, whatever store writes them), with the
    // note added where an entry has none.
    class Acting {
    public:
        Acting(Database &db, const QString &action, const QString &note = QString());
        ~Acting();
        Acting(const Acting &) = delete;
        Acting &operator=(const Acting &) = delete;

    private:
        const Database *m_db;
        bool m_had = false;
        QString m_prevAction, m_prevNote;
    };

    // The entries as stored, with who and when.
    struct Stored {
        qint64 id = 0;    // the entry's row id: later entries have greater ones
        QString timeText; // UTC, as stored ("2026-03-05T08:12:03.123Z")
        QDateTime when;   // the same in local time
        QString desk, user;
        Entry entry;
    };
    // What the window looks for; empty parts take everything. The dates are
    // local days, both included.
    struct Filter {
        QDate from, to;
        std::optional<int> workerId;
        QString action;
        QString desk;
    };
    // Entries matching the filter, newest first, at most `limit` of them
    // (0: all), those after `after` (the last one of the page before).
    QList<Stored> find(const Filter &filter, int limit = 0, const Stored *after = nullptr);
    // The entries the window reads at a time.
    static constexpr int kPage = 200;
    qint64 count(const Filter &filter);
    // Every desk named in the log, in alphabetical order.
    QStringList desks();

    // The user of this program on this computer (the system's user name).
    static QString systemUser();
    // The stored form of a time: UTC with milliseconds, in text order.
    static QString timeText(const QDateTime &when);

    // The fields as stored (compact JSON) and back.
    static QString encodeFields(const QList<Field> &fields);
    static QList<Field> decodeFields(const QString &text);

private:
    Database &m_db;
};
