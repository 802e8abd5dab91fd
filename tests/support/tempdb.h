#pragma once

#include "data/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh data directory with an opened db.mdb (the five tables, no rows), also
// made the program's data directory so a TFormMain built in the test uses it.
class TempDb {
public:
    TempDb();
    ~TempDb();
    Database &db() { return *m_db; }
    QString dir() const { return m_dir.path(); }
    QString file() const;
    void reopen();
    void closeDb();
    // Plain inserts for fixtures.
    void addClass(int id, const QString &name);
    void addWorker(int id, const QString &name, int classId = 0);
    void addSalary(int id, const QString &day, const QString &unt, double unitPrice, double qty, double dayWage);
    void addJk(int jkid, int id, double money, const QString &day, const QString &expn = QString());
    int count(const QString &table);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};
