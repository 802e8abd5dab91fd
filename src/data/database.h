#pragma once

#include "data/dberror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The one connection to db.mdb and the one place that runs statements.
// Every value reaches SQL as a bound parameter; a failed statement throws DbError.
class Database {
public:
    enum class FileKind { Missing, Empty, Sqlite, Jet, Other };

    explicit Database(QString filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file, creating the five tables in a missing or empty file and
    // bringing older files up to date. A file that is not an SQLite database is
    // never touched: open() throws and the connection stays closed.
    void open();
    void close();
    bool isOpen() const;
    QString filePath() const { return m_path; }
    QSqlDatabase handle() const;

    // Runs one statement with positional parameters ("?"). The returned query is
    // positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Runs fn inside one transaction: everything lands, or the file stays as it was
    // and the error is thrown on.
    void transaction(const std::function<void()> &fn);
    bool inTransaction() const { return m_txDepth > 0; }

    // The start-up step that adds temp_ffb.worknum to files that lack it.
    void migrateTempFfb();

    static FileKind inspect(const QString &path);
    static QStringList tableNames(); // the five tables
    static QStringList missingTables(QSqlDatabase db);
    static constexpr int schemaVersion = 3;

private:
    void createSchema();
    void upgrade();

    QString m_path;
    QString m_connection;
    int m_txDepth = 0;
};
