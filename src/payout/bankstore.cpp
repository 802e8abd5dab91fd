/*
 * Keeps employees' bank accounts, the column layouts of payout files and the account each employee
 * was last paid to, in three tables reached through m_db. Reads go straight to the tables and
 * build fresh values, with nothing cached here. Each change runs in one transaction that also
 * writes the change log, so data and log entry stand or fall together. The old values are read
 * before the rows are deleted and written anew, because the log shows old beside new.
 */
#include "payout/bankstore.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "payout/payoutfile.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
// Qt binds a null QString as SQL NULL, so a missing text is turned into an empty one before it is
// stored.
QString text(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A layout's columns as the log shows them: their titles in order.
QString titles(const QList<PayoutColumn> &columns) {
    QStringList t;
    for (const PayoutColumn &c : columns)
        t << c.title;
    return t.join(QStringLiteral("、"));
}
} // namespace

QHash<int, BankAccount> BankStore::accounts() {
    QHash<int, BankAccount> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select id, bank, account, account_name from worker_bank"));
    while (q.next())
        out.insert(q.value(0).toInt(), BankAccount{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString()});
    return out;
}

// No row gives nullopt, which setAccount turns into blank old values for the log.
std::optional<BankAccount> BankStore::account(int workerId) {
    QSqlQuery q =
        m_db.exec(QStringLiteral("select id, bank, account, account_name from worker_bank where id = ?"), {workerId});
    if (!q.next())
        return std::nullopt;
    return BankAccount{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

void BankStore::setAccount(const BankAccount &a) {
    // Spaces people type to group the digits are not part of the number.
    QString account = a.account;
    // "12 34 56" is stored as "123456"; an entry of spaces alone becomes empty and so removes the
    // account below.
    account.remove(QLatin1Char(' '));
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("worker_bank"));
        // Read under the lock, so the logged old values are those being replaced. The this-> is
        // needed because the local account hides the method.
        const BankAccount before = this->account(a.workerId).value_or(BankAccount{a.workerId, {}, {}, {}});
        // Without a number the whole row goes, so the log shows bank and holder name as emptied
        // too, whatever the caller passed in them.
        const bool kept = !account.isEmpty();
        ChangeLog(m_db).record(ChangeLog::Entry(
            ChangeLog::BankAccount, a.workerId, ChangeLog(m_db).workerNames().value(a.workerId), QString(), QString(),
            {{QStringLiteral("银行"), before.bank, kept ? a.bank.trimmed() : QString()},
             {QStringLiteral("账号"), before.account, account},
             {QStringLiteral("户名"), before.accountName, kept ? a.accountName.trimmed() : QString()}}));
        m_db.exec(QStringLiteral("delete from worker_bank where id = ?"), {a.workerId});
        if (!account.isEmpty())
            m_db.exec(QStringLiteral("insert into worker_bank (id, bank, account, account_name) values (?, ?, ?, ?)"),
                      {a.workerId, text(a.bank.trimmed()), account, text(a.accountName.trimmed())});
    });
}

QStringList BankStore::layoutNames() {
    // The built-in name comes first even when nothing is stored; a layout saved under that same
    // name is not listed twice.
    QStringList out{Payout::builtInName()};
    QSqlQuery q = m_db.exec(QStringLiteral("select distinct layout from bank_layout order by layout"));
    while (q.next())
        if (!out.contains(q.value(0).toString()))
            out << q.value(0).toString();
    return out;
}

QList<PayoutColumn> BankStore::layout(const QString &name) {
    const QList<PayoutColumn> out = storedLayout(name);
    // A stored layout wins, even under the built-in name. A name with no stored columns gets the
    // built-in layout, so the caller can't tell an unknown name from the result.
    return out.isEmpty() ? Payout::builtInLayout() : out;
}

void BankStore::saveLayout(const QString &name, const QList<PayoutColumn> &columns) {
    if (name.trimmed().isEmpty())
        throw DbError(QStringLiteral("格式名称不能为空。"));
    if (columns.isEmpty())
        throw DbError(QStringLiteral("代发文件至少要有一列。"));
    // All checks come before the transaction: a refused layout leaves the stored one and the log
    // untouched.
    for (const PayoutColumn &c : columns)
        if (!Payout::fields().contains(c.field))
            throw DbError(QStringLiteral("代发文件的列「%1」不是程序认识的内容。").arg(c.title));
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("bank_layout"));
        // storedLayout rather than layout: a new name must log an empty old value, not the
        // built-in columns. It has to run before the delete below.
        ChangeLog(m_db).record(ChangeLog::Entry(
            ChangeLog::EditLayout, 0, QString(), QString(), QStringLiteral("代发格式 %1").arg(name.trimmed()),
            {{QStringLiteral("列"), titles(storedLayout(name.trimmed())), titles(columns)}}));
        m_db.exec(QStringLiteral("delete from bank_layout where layout = ?"), {name.trimmed()});
        int pos = 0;
        // Positions count from 1 in list order, and storedLayout sorts by them to give the columns
        // back in that order.
        for (const PayoutColumn &c : columns)
            m_db.exec(QStringLiteral("insert into bank_layout (layout, pos, field, title) values (?, ?, ?, ?)"),
                      {name.trimmed(), ++pos, c.field, text(c.title)});
    });
}

void BankStore::removeLayout(const QString &name) {
    m_db.transaction([&] {
        const QList<PayoutColumn> before = storedLayout(name);
        m_db.exec(QStringLiteral("delete from bank_layout where layout = ?"), {name});
        // Removing a name that has nothing stored leaves no log entry.
        if (!before.isEmpty())
            ChangeLog(m_db).record(ChangeLog::Entry(ChangeLog::DeleteLayout, 0, QString(), QString(),
                                                    QStringLiteral("代发格式 %1").arg(name),
                                                    {{QStringLiteral("列"), titles(before), QString()}}));
    });
}

QList<PayoutColumn> BankStore::storedLayout(const QString &name) {
    QList<PayoutColumn> out;
    QSqlQuery q =
        m_db.exec(QStringLiteral("select field, title from bank_layout where layout = ? order by pos"), {name});
    while (q.next())
        out << PayoutColumn{q.value(0).toString(), q.value(1).toString()};
    return out;
}

QHash<int, QString> BankStore::lastPaidAccounts() {
    QHash<int, QString> out;
    QSqlQuery q = m_db.exec(QStringLiteral("select id, account from payout_account"));
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString());
    return out;
}

// Employees not in accounts keep their earlier row.
void BankStore::markPaid(const QHash<int, QString> &accounts, const QDate &on) {
    m_db.transaction([&] {
        m_db.lockTable(QStringLiteral("payout_account"));
        // One entry per employee: the account his pay went to.
        const QHash<int, QString> before = lastPaidAccounts();
        const QHash<int, QString> names = ChangeLog(m_db).workerNames();
        // QHash has no fixed order; sorting makes the log entries run by employee id.
        QList<int> ids = accounts.keys();
        std::sort(ids.begin(), ids.end());
        QList<ChangeLog::Entry> log;
        for (int id : ids)
            log << ChangeLog::Entry(ChangeLog::PayoutFile, id, names.value(id), DateText::dayText(on), QString(),
                                    {{QStringLiteral("代发账号"), before.value(id), accounts.value(id)}},
                                    QStringLiteral("写出代发文件"));
        ChangeLog(m_db).record(log);
        // Delete then insert leaves one row per employee, whether or not he was paid before.
        for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
            m_db.exec(QStringLiteral("delete from payout_account where id = ?"), {it.key()});
            m_db.exec(QStringLiteral("insert into payout_account (id, account, paid_on) values (?, ?, ?)"),
                      {it.key(), it.value(), DateText::dayText(on)});
        }
    });
}
