#include "maint/jetimport.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/dberror.h"
#include "data/money.h"
#include "maint/jetreader.h"
#include "maint/stagedfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#ifdef QUILLFEN_HAVE_LIBMDB
// mdbtools.h wraps its own glib include in extern "C": glib must come first.
#include <glib.h>
#include <mdbtools.h>
#endif

namespace {

using FileSteps::shown;

bool textLike(int type) {
    return type == JetReader::Text || type == JetReader::Memo || type == JetReader::Numeric || type == JetReader::Guid;
}

#ifdef QUILLFEN_HAVE_LIBMDB
static_assert(int(MDB_BOOL) == JetReader::Bool && int(MDB_BYTE) == JetReader::Byte && int(MDB_INT) == JetReader::Int &&
              int(MDB_LONGINT) == JetReader::Long && int(MDB_MONEY) == JetReader::Money &&
              int(MDB_FLOAT) == JetReader::Float && int(MDB_DOUBLE) == JetReader::Double &&
              int(MDB_DATETIME) == JetReader::DateTime && int(MDB_TEXT) == JetReader::Text &&
              int(MDB_MEMO) == JetReader::Memo && int(MDB_REPID) == JetReader::Guid &&
              int(MDB_NUMERIC) == JetReader::Numeric);
#endif

bool readable(int type) {
    switch (type) {
    case JetReader::Bool:
    case JetReader::Byte:
    case JetReader::Int:
    case JetReader::Long:
    case JetReader::Money:
    case JetReader::Float:
    case JetReader::Double:
    case JetReader::DateTime:
        return true;
    default:
        return textLike(type);
    }
}

// Whether a number read from a wage or reward row is one a person typed or the
// old program computed from typed numbers (a unit price times a quantity): a
// decimal of at most six places or ten significant digits, give or take the
// rounding of its last bits. Jet keeps no checksum; a bit flipped inside a
// stored number mostly leaves a long tail of digits that nobody typed.
bool plausibleNumber(double v, bool single) {
    if (!std::isfinite(v))
        return false;
    // The tiniest numbers (the subnormal ones above all) have so few digits
    // that they pass for short decimals: a flipped bit in a stored 0 makes one.
    if (v != 0 && std::fabs(v) < 1e-10)
        return false;
    const auto near = [&](const QString &decimal) {
        const double d = decimal.toDouble();
        if (single) // a single holds about seven digits: the decimal must come back as the same single
            return float(d) == float(v);
        const double ulp = std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v);
        return std::fabs(d - v) <= 2 * ulp;
    };
    return single ? near(QString::number(v, 'f', 4)) || near(QString::number(v, 'g', 7))
                  : near(QString::number(v, 'f', 6)) || near(QString::number(v, 'g', 10));
}

// One column of the new table and where its values come from.
struct ColumnPlan {
    QString name;
    int sourceIndex = -1; // the Jet table's column; none (-1): the column stays NULL
    int type = 0;         // that column's type
    // Neighbouring rows often repeat a value (the billing method, the day):
    // the last one is reused instead of decoded again.
    QByteArray lastBytes;
    QString lastText;
    double lastDays = std::nan("");
#ifdef QUILLFEN_HAVE_LIBMDB
    MdbColumn *source = nullptr;
    std::vector<char> text; // bound buffer of a text-like column
    int textLen = 0;
#endif
};

// One of the five tables as found in the Jet file.
struct TablePlan {
    QString name;
    qint64 headerRows = 0; // the count the table's definition keeps
    QStringList sourceNames;
    QList<int> sourceTypes;
    std::vector<ColumnPlan> columns;
};

// What the Jet file itself gets wrong, as apart from the new file failing to take the rows.
class JetFault : public DbError {
public:
    using DbError::DbError;
};

// Copies the five tables of a Jet file into a new SQLite file, whichever reader
// takes the Jet file apart: the checks of what is read are the same for both.
class Converter {
public:
    Converter(const QString &jetFile, const Maintenance::ProgressStep &step) : m_file(jetFile), m_step(step) {}
    virtual ~Converter() = default;

    Maintenance::RowCounts run(const QString &sqliteFile) {
        openFile();
        findTables();
        try {
            return copyInto(sqliteFile);
        } catch (const JetFault &) {
            throw;
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("无法写入转换后的数据库：%1").arg(e.message()));
        }
    }

protected:
    virtual void openFile() = 0;
    // The handle of the table of this name, or -1 when the file has none.
    virtual int findTable(const QString &name) = 0;
    // Reads the table's definition into t (header rows, its columns' names and types).
    virtual void readTable(TablePlan &t, int handle) = 0;
    virtual bool readableType(int type) const { return readable(type); }
    virtual void bind(TablePlan &, ColumnPlan &) {}
    virtual void rewind(int table) = 0;
    virtual bool fetch(int table) = 0;
    // The value of the row just fetched for the new table's column index.
    virtual QVariant value(int table, int index, qint64 row) = 0;

    [[noreturn]] void fail(const QString &what) const {
        throw JetFault(QStringLiteral("旧格式数据库文件 %1 %2").arg(shown(m_file), what));
    }

    [[noreturn]] void unreadable(const TablePlan &t, qint64 row, const QString &column) const {
        fail(QStringLiteral("的数据表 %1 第 %2 行的列 %3 无法读取，文件已损坏。").arg(t.name).arg(row + 1).arg(column));
    }

    // A stored number as read; one that only damage writes (NaN, infinity, or
    // in a wage or reward row a number no one typed) refuses the file.
    QVariant number(const TablePlan &t, const ColumnPlan &c, qint64 row, double v, bool single) const {
        const bool amounts = t.name == QLatin1String("salary") || t.name == QLatin1String("JK");
        if (std::isfinite(v) && (!amounts || plausibleNumber(v, single)))
            return v;
        fail(QStringLiteral("的数据有误，没有转换：数据表 %1 第 %2 行的列 %3 的数值 %4 不是输入的金额或数量"
                            "（位数太多或不是数字），文件已损坏。")
                 .arg(t.name)
                 .arg(row + 1)
                 .arg(c.name, QString::number(v, 'g', single ? 9 : QLocale::FloatingPointShortest)));
    }

    // A fixed-length value of a type other than Bool, from its stored bytes.
    QVariant fixedValue(const TablePlan &t, ColumnPlan &c, qint64 row, const uchar *p) const {
        switch (c.type) {
        case JetReader::Byte:
            return int(*p);
        case JetReader::Int:
            return int(qFromLittleEndian<qint16>(p));
        case JetReader::Long:
            return qlonglong(qFromLittleEndian<qint32>(p));
        case JetReader::Money: // fixed point, four decimals
            return double(qFromLittleEndian<qint64>(p)) / 10000.0;
        case JetReader::Float:
            return number(t, c, row, double(qFromLittleEndian<float>(p)), true);
        case JetReader::Double:
            return number(t, c, row, qFromLittleEndian<double>(p), false);
        default: { // DateTime: days since 1899-12-30, the time as a fraction
            const double days = qFromLittleEndian<double>(p);
            if (!std::isfinite(days) || days < -657434.0 || days > 2958466.0)
                unreadable(t, row, c.name);
            // The whole part counts the days; before 1899-12-30 the fraction
            // (the time) counts away from zero, so truncate rather than floor.
            if (days != c.lastDays) {
                c.lastDays = days;
                c.lastText =
                    QDate(1899, 12, 30).addDays(qint64(std::trunc(days))).toString(QStringLiteral("yyyy-MM-dd"));
            }
            return c.lastText;
        }
        }
    }

    const QString &jetFile() const { return m_file; }

    std::vector<TablePlan> m_tables;

private:
    Maintenance::RowCounts copyInto(const QString &sqliteFile) {
        Database out(sqliteFile);
        out.open();
        Maintenance::RowCounts counts;
        for (TablePlan &t : m_tables)
            planColumns(out, t);
        qint64 total = 0;
        for (const TablePlan &t : m_tables)
            total += t.headerRows;
        m_every = std::max<qint64>(1, total / 20);
        out.transaction([&] {
            // Filling the tables first and building the lookup indexes once
            // afterwards is many times faster than keeping them up to date row by row.
            QStringList indexes;
            QStringList names;
            QSqlQuery q = out.exec(QStringLiteral("select name, sql from sqlite_master"
                                                  " where type = 'index' and sql is not null"));
            while (q.next()) {
                names << q.value(0).toString();
                indexes << q.value(1).toString();
            }
            q.finish();
            for (const QString &name : names)
                out.exec(QStringLiteral("drop index \"%1\"")
                             .arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
            for (int i = 0; i < int(m_tables.size()); ++i)
                counts.append({m_tables[std::size_t(i)].name, copyTable(out, i)});
            for (const QString &sql : indexes)
                out.exec(sql);
            ChangeLog(out).record(ChangeLog::Entry(ChangeLog::Convert, 0, QString(), QString(), QString(),
                                                   {{QStringLiteral("旧格式数据库"), QString(), shown(m_file)}}));
        });
        out.close();
        return counts;
    }

    void findTables() {
        QStringList missing;
        std::vector<int> handles;
        for (const QString &name : Database::tableNames()) {
            const int h = findTable(name);
            if (h < 0)
                missing << name;
            handles.push_back(h);
        }
        if (!missing.isEmpty())
            fail(QStringLiteral("缺少数据表 %1。").arg(missing.join(QStringLiteral("、"))));
        for (std::size_t i = 0; i < handles.size(); ++i) {
            TablePlan t;
            t.name = Database::tableNames().at(int(i));
            readTable(t, handles[i]);
            m_tables.push_back(std::move(t));
        }
    }

    void planColumns(Database &out, TablePlan &t) {
        // Table names come from the program's own list.
        const QSqlRecord target = out.exec(QStringLiteral("select * from \"%1\" limit 0").arg(t.name)).record();
        t.columns.resize(std::size_t(target.count()));
        for (int i = 0; i < target.count(); ++i) {
            ColumnPlan &c = t.columns[std::size_t(i)];
            c.name = target.fieldName(i);
            for (int k = 0; k < t.sourceNames.size(); ++k) {
                const QString &colName = t.sourceNames.at(k);
                if (colName.compare(c.name, Qt::CaseInsensitive) == 0 && (c.sourceIndex < 0 || colName == c.name)) {
                    c.sourceIndex = k;
                    c.type = t.sourceTypes.at(k);
                }
            }
            // Older files lack temp_ffb.worknum; the program adds it empty, as at start-up.
            const bool mayLack = Database::addedWhenMissing(t.name, c.name);
            if (c.sourceIndex < 0 && !mayLack)
                fail(QStringLiteral("的数据表 %1 缺少列 %2。").arg(t.name, c.name));
            if (c.sourceIndex >= 0 && !readableType(c.type))
                fail(QStringLiteral("的数据表 %1 的列 %2 的类型 (%3) 无法转换。").arg(t.name, c.name).arg(c.type));
            if (c.sourceIndex >= 0)
                bind(t, c);
        }
    }

    qint64 copyTable(Database &out, int index) {
        TablePlan &t = m_tables[std::size_t(index)];
        QStringList names, marks;
        for (const ColumnPlan &c : t.columns) {
            names << QStringLiteral("\"%1\"").arg(c.name);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("insert into \"%1\" (%2) values (%3)")
                                .arg(t.name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        Database::Prepared insert = out.prepare(sql);
        rewind(index);
        qint64 rows = 0;
        QVariantList values(qsizetype(t.columns.size()));
        while (fetch(index)) {
            for (int i = 0; i < int(t.columns.size()); ++i)
                values[i] = value(index, i, rows);
            insert.run(values);
            ++rows;
            if (m_step && ++m_sinceStep >= m_every) {
                m_sinceStep = 0;
                m_step();
            }
        }
        // A reader passes over rows it cannot take apart (libmdb does), and
        // reads a page that appears twice twice; the table's own count tells either.
        if (rows < t.headerRows)
            fail(QStringLiteral("的数据表 %1 有 %2 行无法读取（应有 %3 行），文件已损坏。")
                     .arg(t.name)
                     .arg(t.headerRows - rows)
                     .arg(t.headerRows));
        if (rows > t.headerRows)
            fail(QStringLiteral("的数据表 %1 读出了 %2 行，而表中记载只有 %3 行（多出 %4 行），文件已损坏。")
                     .arg(t.name)
                     .arg(rows)
                     .arg(t.headerRows)
                     .arg(rows - t.headerRows));
        return rows;
    }

    QString m_file;
    Maintenance::ProgressStep m_step;
    qint64 m_every = 1;
    qint64 m_sinceStep = 0;
};

#ifdef QUILLFEN_HAVE_LIBMDB

// Long enough for any text or memo value in UTF-8.
constexpr size_t kBindSize = 256 * 1024;
// Row offsets on a data page carry flags above these bits.
constexpr int kRowOffsetMask = 0x1fff;

struct JetCloser {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using JetHandle = std::unique_ptr<MdbHandle, JetCloser>;
using JetTable = std::unique_ptr<MdbTableDef, TableFreer>;

// The Jet file read through libmdb (Debian's mdbtools).
class MdbConverter : public Converter {
public:
    using Converter::Converter;

private:
    void openFile() override {
        m_mdb.reset(mdb_open(QFile::encodeName(jetFile()).constData(), MDB_NOFLAGS));
        if (!m_mdb)
            fail(QStringLiteral("无法打开：文件已损坏，或者不是 Jet (.mdb) 数据库。"));
        mdb_set_bind_size(m_mdb.get(), kBindSize);
        if (!mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            fail(QStringLiteral("的目录无法读取，文件已损坏。"));
    }

    MdbCatalogEntry *catalogEntry(const QString &name) const {
        MdbCatalogEntry *found = nullptr;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type != MDB_TABLE)
                continue;
            const QString entryName = QString::fromUtf8(e->object_name);
            if (entryName == name)
                return e;
            if (!found && entryName.compare(name, Qt::CaseInsensitive) == 0)
                found = e;
        }
        return found;
    }

    int findTable(const QString &name) override {
        MdbCatalogEntry *e = catalogEntry(name);
        if (!e)
            return -1;
        m_entries.push_back(e);
        return int(m_entries.size()) - 1;
    }

    void readTable(TablePlan &t, int handle) override {
        JetTable def(mdb_read_table(m_entries[std::size_t(handle)]));
        if (!def || !mdb_read_columns(def.get()) || def->num_cols == 0)
            fail(QStringLiteral("的数据表 %1 无法读取，文件已损坏。").arg(t.name));
        t.headerRows = qint64(def->num_rows);
        for (unsigned k = 0; k < def->num_cols; ++k) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, k));
            t.sourceNames << QString::fromUtf8(col->name);
            t.sourceTypes << col->col_type;
        }
        m_defs.push_back(std::move(def));
    }

    void bind(TablePlan &t, ColumnPlan &c) override {
        MdbTableDef *def = m_defs[std::size_t(&t - m_tables.data())].get();
        c.source = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, unsigned(c.sourceIndex)));
        if (textLike(c.type)) {
            c.text.assign(kBindSize, '\0');
            mdb_bind_column(def, c.sourceIndex + 1, c.text.data(), &c.textLen);
        }
    }

    void rewind(int table) override { mdb_rewind_table(m_defs[std::size_t(table)].get()); }
    bool fetch(int table) override { return mdb_fetch_row(m_defs[std::size_t(table)].get()); }

    // Whether the text column at index is NULL in the row just fetched; an empty
    // text and a NULL look alike in the bound buffer.
    bool textIsNull(int table, int index, qint64 row) const {
        const TablePlan &t = m_tables[std::size_t(table)];
        MdbTableDef *def = m_defs[std::size_t(table)].get();
        MdbHandle *mdb = m_mdb.get();
        int start = 0;
        size_t len = 0;
        if (def->cur_row == 0 || mdb_find_row(mdb, int(def->cur_row) - 1, &start, &len) != 0)
            unreadable(t, row, t.columns[std::size_t(index)].name);
        std::vector<MdbField> fields(def->num_cols);
        if (mdb_crack_row(def, start & kRowOffsetMask, len, fields.data()) < 0)
            unreadable(t, row, t.columns[std::size_t(index)].name);
        return fields[std::size_t(t.columns[std::size_t(index)].sourceIndex)].is_null;
    }

    QVariant value(int table, int index, qint64 row) override {
        TablePlan &t = m_tables[std::size_t(table)];
        ColumnPlan &c = t.columns[std::size_t(index)];
        const MdbColumn *col = c.source;
        if (!col)
            return QVariant();
        const int type = c.type;
        if (type == MDB_BOOL) // the value lives in the null mask
            return col->cur_value_len ? 0 : 1;
        if (textLike(type)) {
            if (c.textLen == 0)
                // A default QString would bind as NULL.
                return textIsNull(table, index, row) ? QVariant() : QVariant(QStringLiteral(""));
            const QByteArrayView bytes(c.text.data(), c.textLen);
            if (bytes != c.lastBytes) {
                c.lastBytes = bytes.toByteArray();
                c.lastText = QString::fromUtf8(bytes);
            }
            // A decimal stays text here; the column's affinity makes it a number.
            return c.lastText;
        }
        if (col->cur_value_len == 0)
            return QVariant();
        const int size = JetReader::fixedWidth(type);
        const int start = col->cur_value_start;
        if (start < 0 || col->cur_value_len < size || start + size > int(sizeof(m_mdb->pg_buf)))
            unreadable(t, row, c.name);
        return fixedValue(t, c, row, m_mdb->pg_buf + start);
    }

    JetHandle m_mdb;
    std::vector<MdbCatalogEntry *> m_entries;
    std::vector<JetTable> m_defs;
};

#endif

// The Jet file read by the program's own reader (the Windows build, which has no libmdb).
class OwnConverter : public Converter {
public:
    using Converter::Converter;

private:
    [[noreturn]] void refused(const JetReader::Refused &r) const { fail(r.why); }

    void openFile() override {
        try {
            m_jet = std::make_unique<JetReader::File>(jetFile());
        } catch (const JetReader::Refused &r) {
            refused(r);
        }
    }

    int findTable(const QString &name) override {
        try {
            const std::optional<quint32> page = m_jet->findTable(name);
            if (!page)
                return -1;
            m_pages.push_back(*page);
            return int(m_pages.size()) - 1;
        } catch (const JetReader::Refused &r) {
            refused(r);
        }
    }

    void readTable(TablePlan &t, int handle) override {
        try {
            m_defs.push_back(m_jet->readTable(t.name, m_pages[std::size_t(handle)]));
        } catch (const JetReader::Refused &r) {
            refused(r);
        }
        const JetReader::Table &def = m_defs.back();
        t.headerRows = def.rows;
        for (const JetReader::Column &c : def.columns) {
            t.sourceNames << c.name;
            t.sourceTypes << c.type;
        }
    }

    // What this reader takes apart: the types of the five tables; memo, decimal
    // and GUID columns are refused rather than read without a file to test them on.
    bool readableType(int type) const override {
        return type == JetReader::Text || JetReader::fixedWidth(type) > 0 || type == JetReader::Bool;
    }

    void bind(TablePlan &t, ColumnPlan &c) override {
        // The fixed-length types must be stored as such, their width the type's.
        const JetReader::Column &col = m_defs[std::size_t(&t - m_tables.data())].columns[std::size_t(c.sourceIndex)];
        const bool fixedType = JetReader::fixedWidth(c.type) > 0;
        if ((fixedType && (!col.fixed || col.length != JetReader::fixedWidth(c.type))) ||
            (c.type == JetReader::Text && col.fixed))
            fail(QStringLiteral("的数据表 %1 的列 %2 的定义无法识别（类型 %3，长度 %4），文件已损坏。")
                     .arg(t.name, c.name)
                     .arg(c.type)
                     .arg(col.length));
    }

    void rewind(int table) override {
        while (m_cursors.size() <= std::size_t(table))
            m_cursors.emplace_back();
        m_cursors[std::size_t(table)] = std::make_unique<JetReader::Cursor>(*m_jet, m_defs[std::size_t(table)]);
    }

    bool fetch(int table) override {
        try {
            return m_cursors[std::size_t(table)]->next();
        } catch (const JetReader::Refused &r) {
            refused(r);
        }
    }

    QVariant value(int table, int index, qint64 row) override {
        TablePlan &t = m_tables[std::size_t(table)];
        ColumnPlan &c = t.columns[std::size_t(index)];
        if (c.sourceIndex < 0)
            return QVariant();
        const JetReader::Cursor &cur = *m_cursors[std::size_t(table)];
        if (c.type == JetReader::Bool)
            return cur.boolean(c.sourceIndex) ? 1 : 0;
        if (cur.isNull(c.sourceIndex))
            return QVariant();
        const QByteArrayView bytes = cur.bytes(c.sourceIndex);
        if (c.type == JetReader::Text) {
            if (bytes != c.lastBytes) {
                try {
                    c.lastText = cur.text(c.sourceIndex);
                } catch (const JetReader::Refused &r) {
                    refused(r);
                }
                c.lastBytes = bytes.toByteArray();
            }
            // A default QString would bind as NULL.
            return c.lastText.isNull() ? QVariant(QStringLiteral("")) : QVariant(c.lastText);
        }
        return fixedValue(t, c, row, reinterpret_cast<const uchar *>(bytes.data()));
    }

    std::unique_ptr<JetReader::File> m_jet;
    std::vector<quint32> m_pages;
    std::vector<JetReader::Table> m_defs;
    std::vector<std::unique_ptr<JetReader::Cursor>> m_cursors;
};

// An earlier conversion's original is never overwritten: it moves to the first
// free numbered name.
void moveAsideOlder(const QString &kept) {
    if (!QFileInfo::exists(kept))
        return;
    for (int n = 1;; ++n) {
        const QString aside = QStringLiteral("%1.%2").arg(kept).arg(n);
        if (!QFileInfo::exists(aside)) {
            FileSteps::replace(kept, aside);
            return;
        }
    }
}

// libmdb where the program has it (Linux); the program's own reader on
// Windows, and on Linux where a test asks for it to compare the two.
std::unique_ptr<Converter> makeConverter(const QString &jetFile, const Maintenance::ProgressStep &step) {
#ifdef QUILLFEN_HAVE_LIBMDB
    if (qEnvironmentVariable(JetImport::kReaderVariable) != QLatin1String("own"))
        return std::make_unique<MdbConverter>(jetFile, step);
#endif
    return std::make_unique<OwnConverter>(jetFile, step);
}

} // namespace

namespace JetImport {

bool available() {
#if defined(QUILLFEN_HAVE_LIBMDB) || defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

namespace {

// The program that converts: this one, or the one a test names.
QString converterProgram() {
    const QString named = qEnvironmentVariable("QUILLFEN_CONVERTER");
    return named.isEmpty() ? QCoreApplication::applicationFilePath() : named;
}

// A child that says nothing for this long is taken to be stuck in a damaged file.
constexpr int kSilenceMs = 120000;

// A Jet file is a whole number of pages (2 KB in Jet 3, 4 KB from Jet 4 on):
// any other length is a file cut short, whose last rows would read as empty.
void checkWholePages(const QString &jetFile) {
    QFile f(jetFile);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(shown(jetFile), f.errorString()));
    const QByteArray head = f.read(0x15);
    const qint64 page = head.size() > 0x14 && head.at(0x14) == 0 ? 2048 : 4096;
    if (f.size() < 2 * page || f.size() % page != 0)
        throw DbError(QStringLiteral("旧格式数据库文件 %1 的长度（%2 字节）不是整页（每页 %3 字节），"
                                     "文件不完整或已损坏，没有转换。")
                          .arg(shown(jetFile))
                          .arg(f.size())
                          .arg(page));
}

} // namespace

Maintenance::RowCounts convert(const QString &jetFile, const QString &sqliteFile, const Maintenance::ProgressStep &step,
                               QStringList *notes) {
    if (!available()) {
        Q_UNUSED(sqliteFile);
        throw DbError(
            QStringLiteral("文件 %1 是旧格式 (Jet/Access) 的数据库，这个版本的程序不能读取它。").arg(shown(jetFile)));
    }
    checkWholePages(jetFile);
    QProcess child;
    child.setProgram(converterProgram());
    child.setArguments({QString::fromLatin1(kChildOption), jetFile, sqliteFile});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kParentVariable), QString::number(QCoreApplication::applicationPid()));
    child.setProcessEnvironment(env);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(30000))
        throw DbError(QStringLiteral("无法启动转换程序：%1").arg(child.errorString()));
    QByteArray out;
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        const bool ended = child.waitForFinished(100);
        const QByteArray got = child.readAllStandardOutput();
        if (!got.isEmpty())
            quiet.restart();
        if (step)
            for (int i = 0; i < got.count('.'); ++i)
                step();
        out += got;
        if (ended || child.state() == QProcess::NotRunning)
            break;
        if (quiet.elapsed() > kSilenceMs) {
            child.kill();
            child.waitForFinished();
            break;
        }
    }
    const QString corrupt = QStringLiteral("旧格式数据库文件 %1：文件已损坏，无法转换。").arg(shown(jetFile));
    if (child.exitStatus() != QProcess::NormalExit)
        throw DbError(corrupt);
    if (child.exitCode() != 0) {
        const QString said = QString::fromUtf8(child.readAllStandardError()).trimmed();
        throw DbError(said.isEmpty() ? corrupt : said);
    }
    Maintenance::RowCounts counts;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('\t');
        if (parts.size() == 3 && parts[0].endsWith("count"))
            counts.append({QString::fromUtf8(parts[1]), parts[2].toLongLong()});
    }
    if (counts.size() != Database::tableNames().size())
        throw DbError(corrupt);
    const QStringList found = checkConverted(sqliteFile, jetFile);
    if (notes)
        *notes = found;
    return counts;
}

int runChild(const QString &jetFile, const QString &sqliteFile) {
#if defined(QUILLFEN_HAVE_LIBMDB) || defined(Q_OS_WIN)
    // A converter whose program was killed would go on reading and writing
    // a file nobody waits for: it ends with its parent.
    const qint64 parent = qEnvironmentVariableIntValue(kParentVariable);
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
#ifdef Q_OS_UNIX
    const auto orphaned = [parent] { return parent > 0 && qint64(::getppid()) != parent; };
#else
    // Windows: the parent's death does not reach this child yet.
    Q_UNUSED(parent);
    const auto orphaned = [] { return false; };
#endif
    if (orphaned()) // the parent died before the line above
        return 4;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 3;
    try {
        const Maintenance::ProgressStep step = [&out, &orphaned] {
            if (orphaned())
                std::_Exit(4);
            out.write(".");
        };
        const Maintenance::RowCounts counts = makeConverter(jetFile, step)->run(sqliteFile);
        for (const auto &c : counts)
            out.write(QStringLiteral("\ncount\t%1\t%2").arg(c.first).arg(c.second).toUtf8());
        out.write("\n");
        return 0;
    } catch (const DbError &e) {
        QFile err;
        if (err.open(stderr, QIODevice::WriteOnly))
            err.write(e.message().toUtf8());
        return 2;
    }
#else
    Q_UNUSED(jetFile);
    Q_UNUSED(sqliteFile);
    return 2;
#endif
}

QStringList checkConverted(const QString &sqliteFile, const QString &jetFile) {
    Database db(sqliteFile);
    db.open();
    const QString lead = QStringLiteral("旧格式数据库文件 %1 的数据有误，没有转换：").arg(shown(jetFile));
    // Each rule: table, the column named, the condition of a bad row, what it means.
    // Old files hold NULLs, negative ids and extreme amounts the program
    // itself wrote; what only damage produces is refused.
    const QString badId =
        QStringLiteral("(%1 is not null and (typeof(%1) <> 'integer' or %1 < -2147483648 or %1 > 2147483647))");
    // date() takes 30 February as written; one day later and back tells.
    const QString badDay = QStringLiteral("(%1 is not null and date(%1, '+1 day', '-1 day') is not %1)");
    // Amounts and quantities beyond what the program's money type holds
    // (about ±9.2 million million) cannot be summed: only damage writes them.
    const QString badNumber =
        QStringLiteral("(%1 is not null and (typeof(%1) not in ('integer', 'real') or abs(%1) > %2))")
            .arg(QStringLiteral("%1"),
                 QString::number(double(std::numeric_limits<qint64>::max() / Money::kScale), 'f', 0));
    // A wage or reward row belongs to an employee and a day.
    const QString missing = QStringLiteral("(%1 is null)");
    const struct {
        const char *table;
        const char *column;
        QString bad;
        const char *meaning;
    } rules[] = {
        {"worker_class", "class_id", badId.arg(QStringLiteral("class_id")), "编号无效"},
        {"worker", "id", badId.arg(QStringLiteral("id")), "员工编号无效"},
        {"worker", "class_worker", badId.arg(QStringLiteral("class_worker")), "工种编号无效"},
        {"worker", "id", missing.arg(QStringLiteral("id")), "没有员工编号"},
        {"salary", "id", missing.arg(QStringLiteral("id")), "没有员工编号"},
        {"salary", "day", missing.arg(QStringLiteral("day")), "没有日期"},
        {"salary", "id", badId.arg(QStringLiteral("id")), "员工编号无效"},
        {"salary", "day", badDay.arg(QStringLiteral("day")), "日期无效"},
        {"salary", "ord",
         QStringLiteral("((ord is not null or day is not null) and (ord is null or typeof(ord) <> 'integer' or"
                        " cast(ord as text) is not replace(day, '-', '')))"),
         "与日期 day 不符"},
        {"salary", "salary_unt", badNumber.arg(QStringLiteral("salary_unt")), "数值无效或超出范围"},
        {"salary", "worknum", badNumber.arg(QStringLiteral("worknum")), "数值无效或超出范围"},
        {"salary", "salary_day", badNumber.arg(QStringLiteral("salary_day")), "数值无效或超出范围"},
        {"JK", "id", missing.arg(QStringLiteral("id")), "没有员工编号"},
        {"JK", "jkdate", missing.arg(QStringLiteral("jkdate")), "没有日期"},
        {"JK", "jkid", badId.arg(QStringLiteral("jkid")), "编号无效"},
        {"JK", "id", badId.arg(QStringLiteral("id")), "员工编号无效"},
        {"JK", "money", badNumber.arg(QStringLiteral("money")), "数值无效或超出范围"},
        {"JK", "jkdate", badDay.arg(QStringLiteral("jkdate")), "日期无效"},
    };
    for (const auto &r : rules) {
        // Table and column names and conditions are the program's own text.
        QSqlQuery q = db.exec(QStringLiteral("select rowid, \"%1\" from \"%2\" where %3 order by rowid limit 1")
                                  .arg(QLatin1String(r.column), QLatin1String(r.table), r.bad));
        if (q.next()) {
            const QVariant v = q.value(1);
            throw DbError(QStringLiteral("%1数据表 %2 第 %3 行的列 %4 %5（%6）。")
                              .arg(lead, QLatin1String(r.table))
                              .arg(q.value(0).toLongLong())
                              .arg(QLatin1String(r.column), QString::fromUtf8(r.meaning),
                                   v.isNull() ? QStringLiteral("空") : v.toString()));
        }
    }
    // One employee's wage of one day is one row; a second is a page read
    // twice or a row written into the wrong place, and would be paid twice.
    {
        QSqlQuery q = db.exec(QStringLiteral("select min(rowid), max(rowid), id, day, count(*) from salary"
                                             " group by id, day having count(*) > 1 order by min(rowid) limit 1"));
        if (q.next())
            throw DbError(QStringLiteral("%1数据表 salary 第 %2 行和第 %3 行是同一员工（编号 %4）同一天（%5）的工资"
                                         "（这一天共有 %6 行）。")
                              .arg(lead)
                              .arg(q.value(0).toLongLong())
                              .arg(q.value(1).toLongLong())
                              .arg(q.value(2).toString(), q.value(3).toString())
                              .arg(q.value(4).toLongLong()));
    }
    QStringList notes;
    for (const char *table : {"salary", "JK"}) {
        QSqlQuery q = db.exec(QStringLiteral("select count(*), group_concat(distinct id) from \"%1\""
                                             " where id not in (select id from worker where id is not null)")
                                  .arg(QLatin1String(table)));
        if (q.next() && q.value(0).toLongLong() > 0) {
            QStringList ids = q.value(1).toString().split(QLatin1Char(','));
            const bool more = ids.size() > 10;
            ids = ids.mid(0, 10);
            notes << QStringLiteral("数据表 %1 中有 %2 行属于员工表中没有的员工（编号 %3%4），已照原样转换。")
                         .arg(QLatin1String(table))
                         .arg(q.value(0).toLongLong())
                         .arg(ids.join(QStringLiteral("、")), more ? QStringLiteral("……") : QString());
        }
    }
    return notes;
}

QString keptName(const QString &dbFile) {
    return dbFile + QStringLiteral(".jet");
}

Summary summarize(const QString &sqliteFile) {
    Database db(sqliteFile);
    db.open();
    // Per month: its days, its employees, and each employee's sums, rounded to
    // cents only once they are whole.
    struct Month {
        QSet<QString> days;
        QSet<int> employees;
        QHash<int, Money> wages, rewards, penalties;
    };
    QMap<QString, Month> months;
    const auto monthOf = [](const QString &day) { return day.left(7); };
    const auto add = [](QHash<int, Money> &sums, int id, const QVariant &v) {
        if (const std::optional<Money> m = Money::fromVariant(v))
            sums[id] += *m;
    };
    QString month;
    try {
        QSqlQuery q = db.exec(QStringLiteral("select id, day, salary_day from salary order by rowid"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString day = q.value(1).toString();
            month = monthOf(day);
            Month &m = months[month];
            m.days.insert(day);
            m.employees.insert(id);
            add(m.wages, id, q.value(2));
        }
        q = db.exec(QStringLiteral("select id, jkdate, money from JK order by rowid"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            month = monthOf(q.value(1).toString());
            Month &m = months[month];
            const QVariant v = q.value(2);
            if (!v.isNull() && v.toDouble() != 0)
                add(v.toDouble() > 0 ? m.rewards : m.penalties, id, v);
        }
    } catch (const std::overflow_error &) {
        throw DbError(QStringLiteral("转换后的数据中 %1 的金额合计超出范围，文件已损坏，没有转换。").arg(month));
    }
    Summary s;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        month = it.key();
        const Month &m = it.value();
        MonthFigures f;
        f.month = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        f.days = int(m.days.size());
        f.employees = int(m.employees.size());
        const auto paid = [&month](const QHash<int, Money> &sums) {
            try {
                Money total;
                for (const Money &one : sums)
                    total += one.cents();
                return total;
            } catch (const std::overflow_error &) {
                throw DbError(
                    QStringLiteral("转换后的数据中 %1 的金额合计超出范围，文件已损坏，没有转换。").arg(month));
            }
        };
        f.wages = paid(m.wages);
        f.rewards = paid(m.rewards);
        f.penalties = paid(m.penalties);
        s.months.append(f);
    }
    // The piece-rate rows as the day page's save asks about them: a billing
    // method other than the fixed wage, a price and a quantity, neither 0.
    QHash<int, QString> names;
    QSqlQuery w = db.exec(QStringLiteral("select id, name_worker from worker where id is not null order by rowid"));
    while (w.next())
        names.insert(w.value(0).toInt(), w.value(1).toString());
    QSqlQuery q = db.exec(QStringLiteral("select rowid, id, day, unt, salary_unt, worknum, salary_day from salary"
                                         " where unt is not null and unt <> '' and unt <> ?"
                                         " and salary_unt <> 0 and worknum <> 0 order by rowid"),
                          {QStringLiteral("月固定工资")});
    while (q.next()) {
        WageMismatch r;
        r.row = q.value(0).toLongLong();
        r.id = q.value(1).toInt();
        r.name = names.value(r.id);
        r.day = DateText::fromDayText(q.value(2).toString());
        r.unt = q.value(3).toString();
        r.price = Money::fromVariant(q.value(4)).value_or(Money());
        r.quantity = Money::fromVariant(q.value(5)).value_or(Money());
        r.wage = Money::fromVariant(q.value(6));
        try {
            r.product = r.price.times(r.quantity);
        } catch (const std::overflow_error &) {
        }
        // A wage of the product in whole cents is what the worker is paid either way.
        if (r.product && r.wage && (*r.wage == *r.product || *r.wage == r.product->cents()))
            continue;
        s.mismatches.append(r);
    }
    return s;
}

Maintenance::RowCounts convertInPlace(const QString &dbFile, const Maintenance::ProgressStep &step,
                                      QStringList *notes) {
    return *convertInPlace(dbFile, step, notes, {});
}

std::optional<Maintenance::RowCounts> convertInPlace(const QString &dbFile, const Maintenance::ProgressStep &step,
                                                     QStringList *notes, const Maintenance::ConversionReview &review) {
    StagedFile staged(dbFile);
    QStringList found;
    const Maintenance::RowCounts counts = convert(dbFile, staged.path(), step, &found);
    if (notes)
        *notes = found;
    // Until the user says the figures are theirs, only the staged file exists
    // beside db.mdb (and a start after a kill sweeps it away).
    if (review) {
        Summary s = summarize(staged.path());
        s.counts = counts;
        s.notes = found;
        if (!review(s))
            return std::nullopt;
    }
    const QString kept = keptName(dbFile);
    moveAsideOlder(kept);
    // A second name for the original keeps db.mdb in place until the new file
    // replaces it; where the file system has no such links, rename it.
    if (!FileSteps::hardLink(dbFile, kept)) {
        FileSteps::replace(dbFile, kept);
        try {
            staged.commit();
        } catch (...) {
            FileSteps::replace(kept, dbFile);
            throw;
        }
        return counts;
    }
    try {
        staged.commit();
    } catch (...) {
        QFile::remove(kept);
        throw;
    }
    return counts;
}

QString countLines(const Maintenance::RowCounts &counts) {
    QStringList lines;
    for (const auto &c : counts)
        lines << QStringLiteral("%1：%2 条").arg(c.first).arg(c.second);
    return lines.join(QLatin1Char('\n'));
}

} // namespace JetImport
