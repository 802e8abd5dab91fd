#pragma once

#include "data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// An import read and checked, before anything is written: one entry per row of
// the file with what will happen to it. The checks are the ones the screens
// make (a name the register knows once, a number the day grid would take, a day
// outside the closed periods); write() stores the good rows in one transaction.
class ImportPlan {
public:
    enum class Kind { Employees, DayEntries };

    struct Row {
        int line = 0;         // the row's number in the file, the first being 1
        QStringList cells;    // the row's values under columns()
        QString problem;      // why it is not imported; empty when it is
        QString note;         // what else happens (a job type created, a wage computed)
        bool entered = false; // a day entry for an employee who has a row that day
        // What is written.
        int workerId = 0;
        QDate day;
        QString unt;
        Money price, quantity, wage;
    };

    // Checks the rows of a table (its first row may name the columns; without
    // such a row they are taken in the order 姓名, 工种 / 日期, 姓名, 计费方式,
    // 单价, 工作量, 今日工资) against the data as it is now.
    static ImportPlan employees(Database &db, const QList<QStringList> &table);
    static ImportPlan dayEntries(Database &db, const QList<QStringList> &table);

    Kind kind() const { return m_kind; }
    // The preview's column titles, the check result last.
    QStringList columns() const;
    const QList<Row> &rows() const { return m_rows; }
    // A fault of the whole file (no rows, a missing column): nothing can be imported.
    QString fileProblem() const { return m_fileProblem; }
    QStringList newJobTypes() const { return m_newJobTypes; }

    int problemCount() const;
    int enteredCount() const;
    // The rows write() would store.
    int importCount(bool replaceEntered) const;
    // What the preview says above the rows.
    QString summary(bool replaceEntered) const;
    // A date cell as the imports read it (2026-11-03, 2026/11/3, 2026年11月3日,
    // 20261103, a spreadsheet's day number); invalid when it is none.
    static QDate dateOf(const QString &text);
    // The check-result text of one row.
    static QString resultText(const Row &row, bool replaceEntered);

    // Stores every row without a problem in one transaction: all of them, or
    // nothing and the error thrown on. Day entries of an employee who has a row
    // that day (looked at again inside the transaction) replace it, or are left
    // out. Returns the number of rows stored. Every row stored is logged as 导入,
    // with the file it came from (source) where given.
    int write(Database &db, bool replaceEntered, const QString &source = QString()) const;

private:
    Kind m_kind = Kind::Employees;
    QList<Row> m_rows;
    QString m_fileProblem;
    QStringList m_newJobTypes;
};
