/*
 * Builds test databases, damages or locks them, and turns their contents into text that tests
 * compare. The dump helpers run each value through one formatter, so two stores can be checked as
 * plain string lists. The fillers write through a TempDb, while the index breaker opens the file
 * by a connection of its own. The two guard classes change permissions or the process's user id
 * when built and undo it when destroyed, so their scope decides which code runs restricted.
 */
#include "testfiles.h"

#include "data/database.h"
#include "data/dberror.h"
#include "tempdb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString exact(const QVariant &v) {
    // Null is tested first because a null QVariant can still carry a type and would otherwise
    // print as 0 or as empty text.
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 prints as
        // 0.30000000000000004, not 0.3.
        return QStringLiteral("real:%1").arg(QString::number(v.toDouble(), 'g', 17));
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("int:%1").arg(v.toLongLong());
    case QMetaType::QByteArray:
        return QStringLiteral("blob:%1").arg(QString::fromLatin1(v.toByteArray().toHex()));
    default:
        return QStringLiteral("text:'%1'").arg(v.toString());
    }
}
} // namespace

QStringList dumpTables(Database &db) {
    QStringList out;
    for (const QString &table : Database::tableNames()) {
        // Table names come from the program's own list.
        QSqlQuery q = db.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        // Taken before the first next(), so a table without rows still yields its heading line
        // with the column names.
        const QSqlRecord r = q.record();
        QStringList names;
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i);
        out << QStringLiteral("%1(%2)").arg(table, names.join(QLatin1Char(',')));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << exact(q.value(i));
            out << values.join(QStringLiteral(" | "));
        }
    }
    return out;
}

QStringList dumpFile(const QString &path) {
    Database db(path);
    db.open();
    return dumpTables(db);
}

// Only DbError is caught; any other exception passes through to the caller.
QString errorOf(const std::function<void()> &fn) {
    try {
        fn();
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

QString jetFixture(const char *name) {
    return QStringLiteral(QF_TEST_DATA_DIR "/jet/%1").arg(QLatin1String(name));
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A failed QVERIFY returns from this helper only, so the calling test runs on with the failure
    // recorded.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void breakDayIndex(const QString &file) {
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("break-index"));
    other.setDatabaseName(file);
    QVERIFY(other.open());
    {
        // The inner block destroys the query before the connection is closed and removed, since
        // removeDatabase needs that no query still uses it.
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema = ON")));
        // Only the stored declaration changes; the index entries are not rebuilt.
        QVERIFY(q.exec(QStringLiteral("update sqlite_master set sql = replace(sql, '(day)', '(unt)')"
                                      " where name = 'salary_day_idx'")));
    }
    other.close();
    // Lets go of the last handle, which would otherwise keep the connection in use during
    // removeDatabase.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("break-index"));
}

void fillSample(TempDb &t) {
    t.addClass(1, QStringLiteral("木工"));
    t.addClass(2, QStringLiteral("O'Brien 班"));
    t.addWorker(1, QStringLiteral("张三"), 1);
    t.addWorker(2, QStringLiteral("李四"), 2);
    // Class 0 matches neither class added above.
    t.addWorker(4, QStringLiteral("赵六"), 0);
    t.addSalary(1, QStringLiteral("2012-05-24"), QStringLiteral("月固定工资"), 0, 0, 3000);
    t.addSalary(2, QStringLiteral("2012-05-24"), QStringLiteral("件"), 0.1 + 0.2, 37.5, -12.25);
    t.addSalary(4, QStringLiteral("2012-03-05"), QString(), 1e-7, 1e16, 0);
    t.addJk(1, 1, 500, QStringLiteral("2012-05-01"), QStringLiteral("全勤"));
    t.addJk(2, 2, -123.45, QStringLiteral("2012-05-31"));
    t.db().exec(QStringLiteral("insert into JK (jkid, id, money, jkdate, expn) values (?, ?, ?, ?, ?)"),
                {3, 4, 0.0, QVariant(), QVariant()});
    t.db().exec(QStringLiteral("insert into temp_ffb (xu, workername, classname, worknum, bsc, jl, kf, \"real\")"
                               " values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {1, QStringLiteral("张三"), QVariant(), 21.5, 3000.0, 100.25, -50.0, 3050.25});
}

void addManyDays(TempDb &t, int days) {
    // One transaction spares a commit per row; 100 days make 500 rows.
    t.db().transaction([&] {
        const QDate first(2012, 1, 1);
        for (int i = 0; i < days; ++i)
            for (int id = 1; id <= 5; ++id)
                t.addSalary(id, first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("计件工资"),
                            1.5, i % 13, 1.5 * (i % 13));
    });
}

ReadOnlyPlace::ReadOnlyPlace(const QString &dir) : m_dir(dir) {
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    // The chmod comes first, while the process still has the rights for it. Only the effective id
    // changes, so the real id stays root and the destructor can switch back.
    if (::geteuid() == 0) {
        QVERIFY(::seteuid(65534) == 0);
        m_droppedRoot = true;
    }
#endif
}

ReadOnlyPlace::~ReadOnlyPlace() {
#ifdef Q_OS_UNIX
    // Root comes back before the chmod, which only the owner or root may do.
    if (m_droppedRoot)
        QVERIFY(::seteuid(0) == 0);
    ::chmod(QFile::encodeName(m_dir).constData(), 0755);
#endif
}

void ReadOnlyPlace::openUp(const QString &path) {
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0777 : 0666);
#endif
}

OrdinaryUser::OrdinaryUser() {
#ifdef Q_OS_UNIX
    if (::geteuid() == 0) {
        // The saved id stays 0, which lets the destructor regain root.
        QVERIFY(::setresuid(65534, 65534, 0) == 0);
        m_dropped = true;
    }
#endif
}

OrdinaryUser::~OrdinaryUser() {
#ifdef Q_OS_UNIX
    if (m_dropped)
        QVERIFY(::setresuid(0, 0, 0) == 0);
#endif
}
