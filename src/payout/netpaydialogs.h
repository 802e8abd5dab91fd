#pragma once

#include "data/money.h"
#include "settle/netpay.h"

#include <QDate>
#include <QDialog>
#include <optional>

class Database;
class DateField;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
struct SettleRow;

// 借支: one employee's advances, added and removed at once, his balance below.
class AdvanceDialog : public QDialog {
    Q_OBJECT
public:
    AdvanceDialog(Database &db, int workerId, const QString &name, const QDate &day, QWidget *parent = nullptr);

public slots:
    void btnAddAdvanceClick();
    void btnDelAdvanceClick();

private:
    void reload();
    Database &m_db;
    int m_workerId;
    QString m_name; // as the page showed him
    QTableWidget *m_list;
    DateField *m_day;
    NumberEdit *m_amount;
    QComboBox *m_method;
    QLineEdit *m_note;
    QLabel *m_balance;
    QList<int> m_ids;
};

// 代扣: one employee's standing monthly items (edited in the list, saved
// together) and his one-off items (added and removed at once).
class DeductionDialog : public QDialog {
    Q_OBJECT
public:
    DeductionDialog(Database &db, int workerId, const QString &name, const QDate &day, QWidget *parent = nullptr);

public slots:
    void btnAddStandingClick();
    void btnDelStandingClick();
    void btnSaveStandingClick();
    void btnAddOnceClick();
    void btnDelOnceClick();

private:
    void reload();
    Database &m_db;
    int m_workerId;
    QString m_name; // as the page showed him
    QTableWidget *m_standing;
    QTableWidget *m_once;
    QLineEdit *m_onceItem;
    NumberEdit *m_onceAmount;
    DateField *m_onceDay;
    QCheckBox *m_onceDamage;
    QList<int> m_standingIds, m_onceIds;
};

// 借支扣回 of one employee over the settlement's range: the proposal, or the
// clerk's own amount; a net pay below 0 only after a question.
class RepayDialog : public QDialog {
    Q_OBJECT
public:
    RepayDialog(Database &db, const SettleRow &row, const QDate &from, const QDate &to, QWidget *parent = nullptr);

public slots:
    void btnOkClick();
    void btnProposedClick();

private:
    Database &m_db;
    int m_workerId;
    QDate m_from, m_to;
    Money m_balance, m_taken, m_net;
    NumberEdit *m_amount;
};

// 发放设置: payout rounding and the minimum wage, shared by every desk.
class PaySettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PaySettingsDialog(Database &db, QWidget *parent = nullptr);

public slots:
    void btnOkClick();

private:
    Database &m_db;
    QComboBox *m_unit;
    QComboBox *m_mode;
    NumberEdit *m_minimum;
};

// 代发账户: one employee's bank, account number and account name.
class BankAccountDialog : public QDialog {
    Q_OBJECT
public:
    BankAccountDialog(Database &db, int workerId, const QString &name, QWidget *parent = nullptr);

public slots:
    void btnOkClick();

private:
    Database &m_db;
    int m_workerId;
    QString m_name; // as the page showed him
    QLineEdit *m_bank;
    QLineEdit *m_account;
    QLineEdit *m_accountName;
};
