#pragma once

#include "data/dberror.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The one connection to db.mdb (or to the shared database on a PostgreSQL
// server) and the one place that runs statements. Every value reaches SQL as a
// bound parameter; a failed statement throws DbError.
class Database {
public:
    // A statement prepared once and run many times (a save runs hundreds).
    class Prepared {
    public:
        Prepared(Database &db, const QString &sql);
        // Binds params by position and runs the statement; throws DbError.
        void run(const QVariantList &params);
        QSqlQuery &query() { return m_query; }

    private:
        Database &m_db;
        QSqlQuery m_query;
        QString m_sql;
    };

    // How long one statement may wait on the server: for a lock another desk
    // holds, and in all (the server's own limits). A server that does not
    // answer at all (stopped, or the network gone quiet) is given up by the
    // program itself a little after statementMs.
    struct Limits {
        int lockMs = 6000;
        int statementMs = 10000;
    };
    // The limits of the long steps (backup, restore, copy, compaction) for the
    // length of a scope, begun and ended outside a transaction.
    class LongWork {
    public:
        explicit LongWork(Database &db);
        ~LongWork();
        LongWork(const LongWork &) = delete;
        LongWork &operator=(const LongWork &) = delete;

    private:
        Database &m_db;
        Limits m_before;
    };

    enum class FileKind { Missing, Empty, Sqlite, Jet, Other };

    // location: the path of db.mdb, or a postgresql:// URL (see ServerUrl).
    explicit Database(QString location);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file, creating the five tables in a missing or empty file and
    // bringing older files up to date. A file that is not an SQLite database is
    // never touched: open() throws and the connection stays closed.
    void open();
    void close();
    // Open, or on the server meant to be open though the connection was lost
    // (the next statement connects again first).
    bool isOpen() const;
    // Connects to the server again after a lost connection: an empty text when
    // it worked, else the reason. Outside a transaction only.
    QString reconnect();
    // The limits of every later statement; on an open connection at once.
    void setLimits(const Limits &limits);
    Limits limits() const { return m_limits; }
    // After rows were read to the end: a read that stopped on an error is a
    // failure, never fewer rows. Throws DbError (ConnectionLostError).
    void checkRead(const QSqlQuery &q, const QString &sql);
    // Before reading the catalog directly through handle(): a lost connection
    // is taken up again first (or ConnectionLostError thrown).
    void ensureConnected();
    // A file that cannot be written (itself, or its folder): open() reads it
    // into memory and brings that copy up to date; the program works on the
    // copy and the file is never written. Every change of the data is refused
    // with the reason; the payroll sheet's scratch rows (temp_ffb) stay in the
    // copy. On a server: the tables are neither created nor brought up to date.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    QString filePath() const { return m_path; }
    // On a PostgreSQL server rather than in a file.
    bool isServer() const { return m_server; }
    // What messages and the title may show: the file, or the URL without its password.
    QString shownName() const;
    // The name this desk goes by in the change log: the computer's host name,
    // unless another is set (two desks run in one test program).
    QString deskName() const;
    void setDeskName(const QString &name) { m_desk = name; }
    QSqlDatabase handle() const;

    // Runs one statement with positional parameters ("?"). The returned query is
    // positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    Prepared prepare(const QString &sql);
    // One row of scan(): its values by column, each read as asked.
    class ScanRow {
    public:
        virtual ~ScanRow() = default;
        virtual qint64 integer(int column) const = 0; // NULL as 0
        virtual double real(int column) const = 0;    // NULL as 0
        virtual QString text(int column) const = 0;   // NULL as ""
    };
    // Runs a select and hands every row to fn, for reports that read hundreds
    // of thousands of rows: in a file straight through SQLite's own interface
    // (Qt's layer costs more there than the read itself), on the server as any
    // select. Throws DbError as exec() does.
    void scan(const QString &sql, const QVariantList &params, const std::function<void(const ScanRow &)> &fn);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Inserts rows (each the values of `columns`, in order) into table, in the
    // order given, so their row ids keep it. In a file each row is one run of a
    // prepared statement; on the server, where every statement is a round trip,
    // many rows go in one statement.
    void insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows);
    // Sets `columns` of rows of one of the five tables named by their row id:
    // each row gives the new values in order, then the row id. In a file each
    // row is one run of a prepared statement; on the server many rows go in
    // one statement, their values typed from the schema.
    void updateRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows);
    // Deletes the rows of one of the five tables with these row ids, in
    // batches on the server.
    void deleteRows(const QString &table, const QVariantList &rowIds);

    // Runs fn inside one transaction: everything lands, or the file stays as it was
    // and the error is thrown on.
    void transaction(const std::function<void()> &fn);
    bool inTransaction() const { return m_txDepth > 0; }
    // Inside a transaction: keeps other connections from writing `table` until
    // it ends, so what was read stays true while writing (id allocation, a
    // day's save). SQLite's write transaction already holds the whole file.
    void lockTable(const QString &table);
    // Runs fn reading one consistent state of the data, even while other desks
    // write: a series of selects that must agree (settlement, reports).
    void readSnapshot(const std::function<void()> &fn);

    // A fingerprint of what a select returns: equal stamps, same rows and values.
    // Taken when data is shown and again inside the save, it tells whether
    // another desk changed the data in between.
    // onRow, when given, sees each row too (a sum taken in the same pass).
    QByteArray stamp(const QString &sql, const QVariantList &params = {},
                     const std::function<void(const QSqlQuery &)> &onRow = {});

    // The schema step the data has reached (SQLite's user_version).
    int userVersion();
    void setUserVersion(int version);

    // The start-up step that adds the columns an older file may lack whatever its
    // step (temp_ffb.worknum).
    void addMissingColumns();

    // The engine's text of a failure, led by its reason in the user's words
    // where the engine names one ("磁盘空间不足" for a full disk): SQLite's
    // result codes for a file, the server's SQLSTATE for a server.
    static QString errorText(const QSqlError &e, bool server = false);
    // What a message shows of a statement: its first words, never the values'
    // hundreds of placeholders.
    static QString briefStatement(const QString &sql);
    // Every table the program makes, the five first.
    static QStringList allTableNames();

    static FileKind inspect(const QString &path);
    // SQLite's full check of an existing file (every page, every index entry):
    // empty when the file is whole, else what is wrong, in the engine's words.
    // Reads only. step, when given, is called every tenth of a second or so
    // while the check runs, from the calling thread (a big file takes seconds).
    static QString integrityProblem(const QString &file, const std::function<void()> &step = {});
    // The file's journal holds a write cut short (a crash, a power cut), which
    // SQLite must roll back before the file can be read: it can only where it
    // may write the file and its folder. Nothing is lost meanwhile: the
    // journal holds what the write had overwritten. Writes nothing.
    static bool unfinishedWrite(const QString &file);
    static QStringList tableNames(); // the five tables
    // Every table the program uses, with its columns in order and the schema
    // step that added it (0 for the five tables).
    struct TableSpec {
        QString name;
        QStringList columns;
        int sinceVersion = 0;
        // The five tables and the change log keep the order rows were written
        // in: the row id on both stores. The other later tables have no such column.
        bool keepsOrder = false;
        bool keepsRowOrder() const { return keepsOrder; }
    };
    static QList<TableSpec> schemaTables();
    // One of those tables (its name in any case), or nothing.
    static std::optional<TableSpec> schemaTable(const QString &table);
    // Whether an older file may lack the column of the table whatever its step: the
    // start adds it (temp_ffb.worknum).
    static bool addedWhenMissing(const QString &table, const QString &column);
    // The CREATE statement of one of those tables as its step made it, for a
    // file or the server.
    static QString createStatement(const QString &table, bool server);
    // What schema step `step` runs: the tables, columns and indexes it adds.
    static QStringList stepStatements(int step, bool server);
    // The first way the tables of db differ from the program's (a missing
    // table, a missing, extra or misplaced column), in words naming the table
    // and column; empty when they match. Every table of schemaTables() counts,
    // those of later steps once the data has reached the step. temp_ffb may lack worknum or have it
    // last, as files from before it was added do.
    static QString schemaProblem(QSqlDatabase db);
    // The step that adds the tables from earned to paid: advances, deductions,
    // payout rounding, bank accounts.
    static constexpr int netPayStep = 5;
    // The step that adds the price table and the work lines.
    static constexpr int workLinesStep = 6;
    // The step that adds the change log (change_log).
    static constexpr int changeLogStep = 7;
    // The step that records from which closed periods a closing took what it
    // carried in (carry_taken) and the shortfall still owed (closed_owed).
    static constexpr int netCarryStep = 8;
    // The last schema step: the highest step of schemaTables().
    static constexpr int schemaVersion = netCarryStep;

private:
    void openFile();
    // Copies the file at m_path into the memory database of memory; empty
    // when it worked, else the reason.
    QString readIntoMemory(QSqlDatabase &memory);
    void openServer();
    void connectServer(QSqlDatabase &db);
    void startSession();
    // Throws unless the server database is this program's or empty; true when
    // it is this program's already (its step table is there).
    bool ensureOurs();
    // A failed statement: the connection lost (or given up as not answering)
    // throws ConnectionLostError, anything else DbError.
    [[noreturn]] void fail(const QSqlError &e, const QString &sql, bool timedOut);
    // Runs step (a statement's round trip) watched: a server that does not
    // answer within the limits is cut off, and timedOut says so. Returns what
    // step returned.
    bool watched(const std::function<bool()> &step, bool &timedOut);
    void createSchema();
    void upgrade();
    void begin(const QString &statement);
    void run(const std::function<void()> &fn); // the body of a begun transaction
    QStringList schemaStatements() const;

    QString m_path;
    bool m_server = false;
    QString m_connection;
    int m_txDepth = 0;
    bool m_readOnly = false;
    bool m_lost = false;
    Limits m_limits;
    QString m_desk;
};
