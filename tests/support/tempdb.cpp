#include "tempdb.h"

#include "data/datapaths.h"

#include <QDate>
#include <QDir>

TempDb::TempDb() {
    DataPaths::setDataDir(m_dir.path());
    m_db = std::make_unique<Database>(file());
    m_db->open();
}

TempDb::~TempDb() {
    m_db.reset();
    DataPaths::setDataDir(QString());
}

QString TempDb::file() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("db.mdb"));
}

void TempDb::reopen() {
    m_db->close();
    m_db->open();
}

void TempDb::closeDb() {
    m_db->close();
}

void TempDb::addClass(int id, const QString &name) {
    m_db->exec(QStringLiteral("insert into worker_class (class_id, class_name) values (?, ?)"), {id, name});
}

void TempDb::addWorker(int id, const QString &name, int classId) {
    m_db->exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"),
               {id, name, classId});
}

void TempDb::addSalary(int id, const QString &day, const QString &unt, double unitPrice, double qty, double dayWage) {
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    const int ord = d.year() * 10000 + d.month() * 100 + d.day();
    m_db->exec(QStringLiteral("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                              " values (?, ?, ?, ?, ?, ?, ?)"),
               {ord, id, unt, unitPrice, qty, dayWage, day});
}

void TempDb::addJk(int jkid, int id, double money, const QString &day, const QString &expn) {
    m_db->exec(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
               {jkid, id, money, day, expn});
}

int TempDb::count(const QString &table) {
    // Table names come from the test code only.
    return m_db->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}
