#pragma once

#include "data/money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// An employee's bank account for the payout file (代发). The account number is
// text from end to end: leading zeros and 19 digits stay as typed.
struct BankAccount {
    int workerId = 0;
    QString bank, account, accountName;
    bool operator==(const BankAccount &) const = default;
};

// One column of a bank's payout file: which value, under which title.
struct PayoutColumn {
    QString field; // one of Payout::fields()
    QString title;
    bool operator==(const PayoutColumn &) const = default;
};

class BankStore {
public:
    explicit BankStore(Database &db) : m_db(db) {}

    QHash<int, BankAccount> accounts();
    std::optional<BankAccount> account(int workerId);
    // Stores his account; an empty account number removes it.
    void setAccount(const BankAccount &a);

    // The layouts by name, the built-in one first when none is stored under its name.
    QStringList layoutNames();
    // A layout's columns; the built-in layout when the name is not stored.
    QList<PayoutColumn> layout(const QString &name);
    void saveLayout(const QString &name, const QList<PayoutColumn> &columns);
    void removeLayout(const QString &name);

    // The account each employee was last paid to by a payout file.
    QHash<int, QString> lastPaidAccounts();
    // After a file was written: these accounts are now the ones last paid to.
    void markPaid(const QHash<int, QString> &accounts, const QDate &on);

private:
    // The columns stored under the name; none for the built-in layout.
    QList<PayoutColumn> storedLayout(const QString &name);
    Database &m_db;
};
