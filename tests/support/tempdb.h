#pragma once

#include "data/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh data directory with an opened db.mdb (the five tables, no rows), also
// made the program's data directory so a TFormMain built in the test uses it.
// With QUILLFEN_TEST_PG set (the test cluster's URL) the database is instead a
// new, empty one on that server, dropped again at the end, and the program's
// database URL points at it.
class TempDb {
public:
    TempDb();
    ~TempDb();
    Database &db() { return *m_db; }
    QString dir() const { return m_dir.path(); }
    QString file() const;
    // What Database opens: file(), or the URL of the server database.
    QString location() const { return m_location; }
    bool isServer() const { return !m_serverName.isEmpty(); }
    // Another desk on the same data: its own connection, opened.
    std::unique_ptr<Database> secondDesk() const;
    // The test cluster's URL, empty when the tests run on SQLite.
    static QString serverUrl();
    // A new empty database on the test cluster; returns its URL.
    static QString createServerDatabase(QString *name);
    static void dropServerDatabase(const QString &name);
    void reopen();
    void closeDb();
    // Plain inserts for fixtures.
    void addClass(int id, const QString &name);
    void addWorker(int id, const QString &name, int classId = 0);
    void addSalary(int id, const QString &day, const QString &unt, double unitPrice, double qty, double dayWage);
    void addJk(int jkid, int id, double money, const QString &day, const QString &expn = QString());
    int count(const QString &table);
    // Makes the store refuse a change, to test what a failure leaves behind:
    // a trigger `name` before `event` (INSERT, UPDATE, DELETE) on table, only
    // where `when` holds (in terms of NEW/OLD) if given, failing with `message`.
    void refuse(const QString &name, const QString &event, const QString &table, const QString &when = QString(),
                const QString &message = QStringLiteral("refused"));
    void dropRefusal(const QString &name, const QString &table);

private:
    QTemporaryDir m_dir;
    QString m_location;
    QString m_serverName;
    std::unique_ptr<Database> m_db;
};
