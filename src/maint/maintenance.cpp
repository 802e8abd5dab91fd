#include "maint/maintenance.h"

#include "data/database.h"
#include "data/dberror.h"
#include "maint/jetimport.h"
#include "maint/stagedfile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

namespace {

QAtomicInt scratchCounter;

using FileSteps::shown;

QString sqlText(const QSqlError &e) {
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// A short-lived read-only connection of its own to one file, apart from the
// program's connection.
class ScratchConnection {
public:
    explicit ScratchConnection(const QString &file)
        : m_name(QStringLiteral("quillfen-maint-%1").arg(scratchCounter.fetchAndAddRelaxed(1))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_ok = db.open();
        if (!m_ok)
            m_error = sqlText(db.lastError());
    }
    ~ScratchConnection() { close(); }
    ScratchConnection(const ScratchConnection &) = delete;
    ScratchConnection &operator=(const ScratchConnection &) = delete;

    bool isOpen() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    void close() {
        if (!QSqlDatabase::contains(m_name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_ok = false;
    }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// The page count in the header counts only when the file says it is current;
// a shorter file than it announces lost its end.
bool headerSaysTruncated(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return true;
    const auto *p = reinterpret_cast<const uchar *>(h.constData());
    quint32 pageSize = qFromBigEndian<quint16>(p + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(p + 28);
    const bool countValid = pages != 0 && qFromBigEndian<quint32>(p + 24) == qFromBigEndian<quint32>(p + 92);
    if (pageSize < 512 || f.size() % pageSize != 0)
        return true;
    return countValid && quint64(f.size()) < quint64(pages) * pageSize;
}

// Throws unless file (a copy of what the user chose, shown as source) is a
// complete SQLite database with the five tables.
void checkCopy(const QString &file, const QString &source) {
    const Database::FileKind kind = Database::inspect(file);
    if (kind != Database::FileKind::Sqlite)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库备份（不是 SQLite 数据库文件）。").arg(shown(source)));
    if (headerSaysTruncated(file))
        throw DbError(QStringLiteral("文件 %1 不完整（文件被截断），不能用它恢复。").arg(shown(source)));
    ScratchConnection c(file);
    if (!c.isOpen())
        throw DbError(QStringLiteral("无法打开文件 %1：%2").arg(shown(source), c.error()));
    const QStringList missing = Database::missingTables(c.db());
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("文件 %1 缺少数据表 %2，不是本程序的数据库备份。")
                          .arg(shown(source), missing.join(QStringLiteral("、"))));
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    QString verdict;
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        verdict = sqlText(q.lastError());
    else if (q.next() && q.value(0).toString() != QLatin1String("ok"))
        verdict = q.value(0).toString();
    if (!verdict.isEmpty())
        throw DbError(QStringLiteral("文件 %1 已损坏（%2），不能用它恢复。").arg(shown(source), verdict));
}

[[noreturn]] void rethrowWith(const QString &what, const DbError &e) {
    throw DbError(QStringLiteral("%1\n%2").arg(what, e.message()));
}

} // namespace

namespace Maintenance {

QString backupName(const QString &chosen) {
    if (chosen.endsWith(QLatin1String(".gzbk"), Qt::CaseSensitive))
        return chosen;
    return chosen + QStringLiteral(".gzbk");
}

void backup(const QString &dbFile, const QString &target) {
    if (!QFileInfo(dbFile).isFile())
        throw DbError(QStringLiteral("找不到数据库文件 %1，没有备份。").arg(shown(dbFile)));
    const bool older = QFileInfo::exists(target);
    try {
        StagedFile staged(target);
        staged.copyFrom(dbFile);
        staged.commit();
    } catch (const DbError &e) {
        rethrowWith(older ? QStringLiteral("备份没有完成，原有的文件 %1 保持原样。").arg(shown(target))
                          : QStringLiteral("备份没有完成，没有写成文件 %1。").arg(shown(target)),
                    e);
    }
}

void checkDatabaseFile(const QString &file) {
    checkCopy(file, file);
}

QString beforeRestoreName(const QString &dbFile) {
    return dbFile + QStringLiteral(".before-restore");
}

std::optional<RowCounts> restore(const QString &dbFile, const QString &source, const ProgressStep &step) {
    const QString unchanged = QStringLiteral("没有恢复，数据库 %1 保持原样。").arg(shown(dbFile));
    const Database::FileKind kind = Database::inspect(source);
    if (kind == Database::FileKind::Missing)
        throw DbError(QStringLiteral("找不到文件 %1。\n%2").arg(shown(source), unchanged));
    if (kind != Database::FileKind::Sqlite && kind != Database::FileKind::Jet)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库备份（不是 SQLite 数据库文件）。\n%2")
                          .arg(shown(source), unchanged));
    std::optional<RowCounts> converted;
    try {
        // What becomes db.mdb is made and checked beside it first.
        StagedFile staged(dbFile);
        if (kind == Database::FileKind::Jet) {
            converted = JetImport::convert(source, staged.path(), step);
        } else {
            staged.copyFrom(source);
            checkCopy(staged.path(), source);
        }
        if (QFileInfo::exists(dbFile)) {
            StagedFile keep(beforeRestoreName(dbFile));
            keep.copyFrom(dbFile);
            keep.commit();
        }
        staged.commit();
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1\n%2").arg(e.message(), unchanged));
    }
    return converted;
}

QString compactTempName(const QString &dbFile) {
    return QFileInfo(dbFile).absoluteDir().filePath(QStringLiteral("db_temp.mdb"));
}

void compact(const QString &dbFile) {
    const QString unchanged = QStringLiteral("数据库 %1 保持原样。").arg(shown(dbFile));
    const Database::FileKind kind = Database::inspect(dbFile);
    if (kind == Database::FileKind::Missing)
        throw DbError(QStringLiteral("找不到数据库文件 %1，没有压缩。").arg(shown(dbFile)));
    if (kind != Database::FileKind::Sqlite)
        throw DbError(QStringLiteral("文件 %1 不是本程序的数据库 (SQLite) 文件，没有压缩。").arg(shown(dbFile)));

    const QString temp = compactTempName(dbFile);
    try {
        FileSteps::removeIfPresent(temp); // VACUUM INTO wants a new file
    } catch (const DbError &e) {
        rethrowWith(QStringLiteral("无法删除上次压缩留下的临时文件，没有压缩。%1").arg(unchanged), e);
    }
    QString failure;
    {
        ScratchConnection c(dbFile);
        if (!c.isOpen()) {
            failure = c.error();
        } else {
            QSqlQuery q(c.db());
            if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
                failure = sqlText(q.lastError());
            else {
                q.addBindValue(temp);
                if (!q.exec())
                    failure = sqlText(q.lastError());
            }
        }
    }
    if (failure.isEmpty() && Database::inspect(temp) != Database::FileKind::Sqlite)
        failure = QStringLiteral("压缩后的文件没有写成。");
    if (!failure.isEmpty()) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("压缩数据库失败：%1\n%2").arg(failure, unchanged));
    }
    try {
        FileSteps::replace(temp, dbFile);
    } catch (const DbError &e) {
        QFile::remove(temp);
        rethrowWith(QStringLiteral("无法用压缩后的文件替换数据库。%1").arg(unchanged), e);
    }
}

} // namespace Maintenance
