#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <optional>
#include <vector>

// The old program's wage files (Jet 4, .mdb) taken apart by this program
// itself: the header page, the catalog, table definitions and the rows of
// their data pages. Whatever it does not know how to read it refuses with the
// reason, naming the table and row, rather than guess: a guessed value would
// become someone's wage.
namespace JetReader {

// Column types as the table definitions store them.
enum Type {
    Bool = 0x01,
    Byte = 0x02,
    Int = 0x03,
    Long = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
};

// Why a file is refused: the words that follow the file's name in the message
// ("的数据表 salary 第 3 行……").
struct Refused {
    QString why;
};

// The stored width of a fixed-length column of a type this reader reads; 0 for others.
int fixedWidth(int type);

struct Column {
    QString name;
    int type = 0;
    int number = 0;   // its bit in a row's null mask
    int varIndex = 0; // its place among the variable-length columns
    int fixedOffset = 0;
    int length = 0;
    bool fixed = false;
};

struct Table {
    QString name;
    quint32 definitionPage = 0;
    qint64 rows = 0; // the row count the definition keeps
    int columnSlots = 0;
    int varColumns = 0;
    std::vector<Column> columns;
    // From its usage map, in page order; each checked to be a data page of this table.
    std::vector<quint32> dataPages;
};

class File {
public:
    // Opens path and reads its catalog; throws Refused.
    explicit File(const QString &path);
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // The definition page of the table of this name: the exact name, else
    // the one name differing only in case. None when there is none; two that
    // fit are refused.
    std::optional<quint32> findTable(const QString &name) const;
    // Throws Refused.
    Table readTable(const QString &name, quint32 definitionPage) const;

    quint32 pageCount() const { return quint32(m_size / kPageSize); }
    // A page of the file; throws Refused past its end.
    const uchar *page(quint32 number, const QString &context) const;

    static constexpr int kPageSize = 4096;

private:
    struct Entry {
        QString name;
        quint32 page = 0;
    };
    std::vector<quint32> usageMap(const QString &table, quint32 pointer, quint32 owner) const;
    QByteArray definition(const QString &table, quint32 page) const;

    QFile m_file;
    QByteArray m_copy; // where the file cannot be mapped
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    std::vector<Entry> m_catalog;
};

// The rows of a table in the order they are stored, deleted ones passed over.
class Cursor {
public:
    Cursor(const File &file, const Table &table);

    // The next row; false after the last. Throws Refused.
    bool next();
    // The row just read, counted from 1.
    qint64 row() const { return m_row; }

    bool isNull(int column) const;
    // A Bool column's value (kept in the null mask).
    bool boolean(int column) const;
    // A fixed-length column's bytes (its type's width), or a variable one's
    // stored data; empty for NULL.
    QByteArrayView bytes(int column) const;
    // A Text column's value; throws Refused on text it cannot decode.
    QString text(int column) const;

private:
    [[noreturn]] void refuse(const QString &why) const;
    [[noreturn]] void refuseColumn(int column, const QString &why) const;
    void takeApart(const uchar *page, int start, int end);
    // The bounds of record index on page: throws Refused when they make no sense.
    void recordBounds(const uchar *page, int index, int *start, int *end, quint16 *flags) const;
    const uchar *dataPage(quint32 number) const;

    const File &m_file;
    const Table &m_table;
    std::size_t m_pageIndex = 0;
    int m_record = -1; // on the current page
    qint64 m_row = 0;
    // The row just read.
    const uchar *m_rowData = nullptr;
    int m_rowLength = 0;
    QByteArray m_nullMask;
    std::vector<int> m_varStart, m_varEnd; // per variable column, in the row; -1: absent
    int m_rowColumns = 0;
};

} // namespace JetReader
