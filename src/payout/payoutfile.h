#pragma once

#include "payout/bankstore.h"
#include "settle/settlementstore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The payout file (代发) a bank takes: one line per employee paid by transfer.
namespace Payout {

// The values a column can hold, by field name: 姓名, 户名, 账号, 开户行, 金额, 备注.
QStringList fields();
QString fieldTitle(const QString &field);
// The layout offered when none is stored: 户名, 账号, 金额, 备注.
QString builtInName();
QList<PayoutColumn> builtInLayout();

struct Line {
    int workerId = 0;
    QString name;
    BankAccount account;
    Money amount; // what the sheet hands him: 实发 (after net pay), in cents
    QString note;
};

// The employees the sheet pays more than 0, in sheet order, with their accounts.
QList<Line> lines(const Settlement &s, const QHash<int, BankAccount> &accounts, const QString &note);

// What to look at before the file goes to the bank.
struct Check {
    QStringList cash;        // no account: paid in cash, not in the file
    QStringList sameAccount; // two or more employees with one account
    QStringList changed;     // the account differs from the one last paid to
    QStringList otherName;   // the account's name is not the employee's
    QStringList notPaid;     // 实发 0 or below: not in the file
    Money fileTotal, cashTotal, unpaidTotal, sheetTotal;
    int fileCount = 0;
    // Every finding on a line of its own, then the totals.
    QString text() const;
    bool totalsAgree() const { return fileTotal + cashTotal + unpaidTotal == sheetTotal; }
};
Check check(const Settlement &s, const QList<Line> &lines, const QHash<int, QString> &lastPaid);

// The lines that have an account, as the bank takes them.
QList<Line> inFile(const QList<Line> &lines);
// CSV: UTF-8 with its byte-order mark, the titles first, amounts with two
// decimals and no thousands separators, fields quoted where they need it.
QByteArray csv(const QList<Line> &lines, const QList<PayoutColumn> &columns);
// .xlsx: accounts as text cells, amounts as numbers with two decimals; written
// beside an older file and renamed over it. Throws std::runtime_error or DbError.
void writeXlsx(const QString &path, const QList<Line> &lines, const QList<PayoutColumn> &columns);
// The CSV as a whole new file. Throws DbError.
void writeCsv(const QString &path, const QList<Line> &lines, const QList<PayoutColumn> &columns);

} // namespace Payout
