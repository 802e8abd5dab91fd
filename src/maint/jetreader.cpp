/*
 * Takes a Jet 4 file apart by reading its 4096-byte pages straight from memory. Opening a File
 * checks the header, then reads the catalog into a list of table names and definition pages; a
 * caller goes from findTable to readTable to a Cursor, whose next() makes one row current for
 * isNull, boolean, bytes and text. The constructor reads the catalog with the same readTable and
 * Cursor that later serve the wage tables. Rows are not copied out: the cursor points into the
 * File's memory, so the File and the Table must outlive it. Anything out of range or unknown ends
 * in a thrown Refused.
 */
#include "maint/jetreader.h"

#include <QSet>
#include <QtEndian>
#include <array>
#include <cstring>

namespace JetReader {

namespace {

constexpr int kPage = File::kPageSize;
// Data pages: the page type, the owning table's definition page, the record count and offsets.
constexpr int kDataOwner = 4;
constexpr int kRecordCount = 12;
constexpr int kRecordOffsets = 14;
// The two top bits of a record's offset, both set on a deleted record.
// Offsets themselves take 12 bits.
constexpr quint16 kFlag8000 = 0x8000;
constexpr quint16 kFlag4000 = 0x4000;
constexpr quint16 kOffsetMask = 0x0fff;
// Table definitions.
constexpr int kDefRows = 16;
constexpr int kDefTableType = 40;
// Column numbers run below this count, which may be larger than the number of columns described,
// so numbers can have gaps.
constexpr int kDefColumnSlots = 41;
constexpr int kDefVarColumns = 43;
constexpr int kDefColumns = 45;
constexpr int kDefRealIndexes = 51;
constexpr int kDefUsageMap = 55;
constexpr int kDefFirstIndex = 63;
constexpr int kRealIndexSize = 12;
constexpr int kColumnSize = 25;
// A usage map's bitmap page covers this many pages.
constexpr int kMapPageSpan = (kPage - 4) * 8;

// Records start at any byte, so numbers are read through qFromLittleEndian, which needs no
// alignment and works on a host of either byte order.
quint16 u16(const uchar *p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar *p) {
    return qFromLittleEndian<quint32>(p);
}

// The header's settings are kept under RC4 with a fixed key.
QByteArray rc4(const QByteArray &key, const uchar *data, int size) {
    // The usual RC4 key schedule: the table starts as 0 to 255 and is shuffled by the key, whose
    // bytes repeat when it is shorter than 256.
    std::array<uchar, 256> s;
    for (int i = 0; i < 256; ++i)
        s[std::size_t(i)] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[std::size_t(i)] + uchar(key.at(i % key.size()))) & 0xff;
        std::swap(s[std::size_t(i)], s[std::size_t(j)]);
    }
    // Each byte is XORed with the next byte of the key stream, so the same call would encrypt or
    // decrypt. The stream depends on position: decryption has to begin at the first byte of the
    // encrypted block.
    QByteArray out(size, '\0');
    for (int n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[std::size_t(i)]) & 0xff;
        std::swap(s[std::size_t(i)], s[std::size_t(j)]);
        out[n] = char(data[n] ^ s[std::size_t((s[std::size_t(i)] + s[std::size_t(j)]) & 0xff)]);
    }
    return out;
}

// Adds the closing words of a message; what must read on from the file's name, which the catcher
// puts in front.
QString damaged(const QString &what) {
    return what + QStringLiteral("，文件已损坏。");
}

// Usage maps are stored as records on pages of this kind too, so usageMap tests its own page with
// this as well as the pages of rows.
bool isDataPage(const uchar *p) {
    return p[0] == 0x01 && p[1] == 0x01;
}

} // namespace

// Bool falls under 0 because its value is a bit of the null mask and takes no bytes in the row.
// For other types giving 0, bytes() returns an empty view of a fixed column.
int fixedWidth(int type) {
    switch (type) {
    case Byte:
        return 1;
    case Int:
        return 2;
    case Long:
    case Float:
        return 4;
    case Money:
    case Double:
    case DateTime:
        return 8;
    default:
        return 0;
    }
}

File::File(const QString &path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw Refused{QStringLiteral("无法读取：%1").arg(m_file.errorString())};
    m_size = m_file.size();
    // Where mapping fails, the whole file is read into m_copy and m_data points inside it, so
    // m_copy must not change while the File lives.
    m_data = m_file.map(0, m_size);
    if (!m_data) {
        m_copy = m_file.readAll();
        if (m_copy.size() != m_size)
            throw Refused{QStringLiteral("无法读取：%1").arg(m_file.errorString())};
        m_data = reinterpret_cast<const uchar *>(m_copy.constData());
    }
    // The comparison takes in the literal's closing NUL: 4 + 15 + 1 = 20 bytes, which ends just
    // before the version byte at 0x14. The size test stands first so that neither is read past the
    // end of a short file, and it also guarantees that page 2 exists.
    static const char kMagic[] = "\x00\x01\x00\x00Standard Jet DB";
    if (m_size < 3 * kPage || memcmp(m_data, kMagic, sizeof kMagic) != 0)
        throw Refused{QStringLiteral("无法打开：文件已损坏，或者不是 Jet (.mdb) 数据库。")};
    if (m_data[0x14] != 1)
        throw Refused{QStringLiteral("不是 Jet 4 格式（格式版本 %1），这个程序只转换 Jet 4 (Access 2000–2003) 的文件。")
                          .arg(int(m_data[0x14]))};
    // With whole pages only, pageCount() loses nothing in its division, and a pointer from page()
    // has a full page of bytes behind it.
    if (m_size % kPage != 0)
        throw Refused{damaged(QStringLiteral("的长度不是整页"))};
    // A database key other than 0 means every page is encrypted.
    const QByteArray settings = rc4(QByteArray("\xc7\xda\x39\x6b", 4), m_data + 0x18, 128);
    // The decrypted block begins at header offset 0x18, so header offset 0x3e is byte 38 of it.
    if (qFromLittleEndian<quint32>(settings.constData() + (0x3e - 0x18)) != 0)
        throw Refused{QStringLiteral("已加密，这个程序无法读取加密的文件。")};

    // The catalog: MSysObjects, whose definition is always on page 2.
    const QString catalog = QStringLiteral("MSysObjects");
    // readTable needs just m_data and m_size, both set by now; m_catalog is still empty at this
    // point, so findTable could not be used here.
    const Table objects = readTable(catalog, 2);
    // Columns are found by name and type, not by position; -1 stands for not found. The type and
    // width tests matter because the loop below reads the id as four bytes and the type as two.
    int id = -1, name = -1, type = -1;
    for (int i = 0; i < int(objects.columns.size()); ++i) {
        const Column &c = objects.columns[std::size_t(i)];
        const bool fixed = c.fixed && c.length == fixedWidth(c.type);
        if (c.name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0 && c.type == Long && fixed)
            id = i;
        else if (c.name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && c.type == Text && !c.fixed)
            name = i;
        else if (c.name.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0 && c.type == Int && fixed)
            type = i;
    }
    if (id < 0 || name < 0 || type < 0)
        throw Refused{QStringLiteral("的目录无法读取，文件已损坏。")};
    // NULLs are tested before the values are read: bytes() gives an empty view for NULL, and
    // reading a number from it would run past its end.
    Cursor rows(*this, objects);
    while (rows.next()) {
        // Type 1: a table of this file (linked tables, queries and forms have others).
        if (rows.isNull(type) || rows.isNull(id) || rows.isNull(name) ||
            qFromLittleEndian<qint16>(rows.bytes(type).data()) != 1)
            continue;
        // The low 24 bits of a table's id are its definition page: an id of 0x01000005 gives page
        // 5.
        const quint32 page = u32(reinterpret_cast<const uchar *>(rows.bytes(id).data())) & 0x00ffffff;
        m_catalog.push_back({rows.text(name), page});
    }
}

// The bounds check for page numbers taken from the file; context says what held the number, for
// the message. The pointer stays good as long as the File does, but covers one page, so offsets
// within it are the caller's to check.
const uchar *File::page(quint32 number, const QString &context) const {
    if (number >= pageCount())
        throw Refused{
            damaged(QStringLiteral("的%1指向第 %2 页，而文件只有 %3 页").arg(context).arg(number).arg(pageCount()))};
    return m_data + qint64(number) * kPage;
}

std::optional<quint32> File::findTable(const QString &name) const {
    std::vector<quint32> exact, other;
    for (const Entry &e : m_catalog) {
        if (e.name == name)
            exact.push_back(e.page);
        else if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            other.push_back(e.page);
    }
    // With both Salary and salary in the catalog, asking for salary finds the second, while asking
    // for SALARY matches two names by case alone and is refused.
    const std::vector<quint32> &found = exact.empty() ? other : exact;
    if (found.size() > 1)
        throw Refused{damaged(QStringLiteral("的目录中数据表 %1 出现了 %2 次").arg(name).arg(found.size()))};
    if (found.empty())
        return std::nullopt;
    return found.front();
}

QByteArray File::definition(const QString &table, quint32 number) const {
    const uchar *p = page(number, QStringLiteral("数据表 %1 的定义").arg(table));
    if (p[0] != 0x02 || p[1] != 0x01)
        throw Refused{damaged(QStringLiteral("的数据表 %1 的定义页（第 %2 页）无法读取").arg(table).arg(number))};
    // A definition too long for one page goes on on another; the old
    // program's tables are far from that long, and how such a definition
    // continues is not known well enough here to read one.
    if (u32(p + 4) != 0)
        throw Refused{QStringLiteral("的数据表 %1 的定义超过一页，这个程序无法读取。").arg(table)};
    // A copy of exactly one page, so def.size() is the limit readTable measures its offsets
    // against.
    return QByteArray(reinterpret_cast<const char *>(p), kPage);
}

Table File::readTable(const QString &name, quint32 definitionPage) const {
    const QByteArray def = definition(name, definitionPage);
    const auto *d = reinterpret_cast<const uchar *>(def.constData());
    const auto bad = [&](const QString &what) {
        return Refused{damaged(QStringLiteral("的数据表 %1 的定义无法读取（%2）").arg(name, what))};
    };
    Table t;
    t.name = name;
    t.definitionPage = definitionPage;
    t.rows = u32(d + kDefRows);
    if (d[kDefTableType] != 0x4e && d[kDefTableType] != 0x53)
        throw bad(QStringLiteral("表的类型"));
    t.columnSlots = u16(d + kDefColumnSlots);
    t.varColumns = u16(d + kDefVarColumns);
    const int columns = u16(d + kDefColumns);
    const quint32 realIndexes = u32(d + kDefRealIndexes);
    // These limits come before the counts are used: they bound the loops and the sizes of the
    // per-row vectors, and keep the offsets computed below small.
    if (columns < 1 || columns > 255 || t.columnSlots < columns || t.varColumns > columns || realIndexes > 1000)
        throw bad(QStringLiteral("列数或索引数"));
    // Column descriptions follow the index entries, and the names follow the descriptions. With 2
    // indexes and 5 columns the descriptions start at 63 + 24 = 87 and the names at 87 + 125 =
    // 212. The one check of namesAt covers every read of the description loop.
    qint64 at = kDefFirstIndex + qint64(realIndexes) * kRealIndexSize;
    const qint64 namesAt = at + qint64(columns) * kColumnSize;
    if (namesAt > def.size())
        throw bad(QStringLiteral("列的说明超出定义页"));
    // Two columns with one number would share a null bit, and two with one varIndex would share
    // their bytes, so a repeat of either is refused. The varIndex of a fixed column is not used
    // and so not checked.
    QSet<int> numbers, varIndexes;
    for (int i = 0; i < columns; ++i, at += kColumnSize) {
        Column c;
        c.type = d[at];
        c.number = u16(d + at + 5);
        c.varIndex = u16(d + at + 7);
        c.fixed = (d[at + 15] & 0x01) != 0;
        c.fixedOffset = u16(d + at + 21);
        c.length = u16(d + at + 23);
        if (c.number >= t.columnSlots || numbers.contains(c.number))
            throw bad(QStringLiteral("列号"));
        numbers.insert(c.number);
        if (!c.fixed) {
            if (c.varIndex >= t.varColumns || varIndexes.contains(c.varIndex))
                throw bad(QStringLiteral("变长列的序号"));
            varIndexes.insert(c.varIndex);
        }
        t.columns.push_back(c);
    }
    // Names are stored in the order of the descriptions, each behind its length in bytes, so the
    // names can only be matched by walking them all. A length of 12 gives six characters and moves
    // on by 14 bytes.
    at = namesAt;
    for (Column &c : t.columns) {
        if (at + 2 > def.size())
            throw bad(QStringLiteral("列名超出定义页"));
        const int bytes = u16(d + at);
        if (bytes == 0 || bytes % 2 != 0 || bytes > 128 || at + 2 + bytes > def.size())
            throw bad(QStringLiteral("列名"));
        c.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(def.constData() + at + 2), bytes / 2);
        at += 2 + bytes;
    }
    t.dataPages = usageMap(name, u32(d + kDefUsageMap), definitionPage);
    return t;
}

std::vector<quint32> File::usageMap(const QString &table, quint32 pointer, quint32 owner) const {
    // The usage map is a record on some page (its number above the low byte,
    // the record's index in it): a bitmap of the pages the table's rows are on.
    const QString context = QStringLiteral("数据表 %1 的页面表").arg(table);
    const auto bad = [&](const QString &what) {
        return Refused{damaged(QStringLiteral("的数据表 %1 的页面表无法读取（%2）").arg(table, what))};
    };
    // A pointer of 0x00000a03 means page 10, record 3.
    const uchar *p = page(pointer >> 8, context);
    const int index = int(pointer & 0xff);
    if (!isDataPage(p) || index >= u16(p + kRecordCount) || kRecordOffsets + 2 * u16(p + kRecordCount) > kPage)
        throw bad(QStringLiteral("位置"));
    // Records are stacked from the page's end downwards. With offsets 4000 and 3900, record 0 is
    // bytes 4000 to 4095 and record 1 is 3900 to 3999. The smallest map accepted is 5 bytes: its
    // type and a four-byte number.
    const int start = u16(p + kRecordOffsets + 2 * index) & kOffsetMask;
    const int end = index == 0 ? kPage : u16(p + kRecordOffsets + 2 * (index - 1)) & kOffsetMask;
    if (start < kRecordOffsets + 2 * u16(p + kRecordCount) || end < start + 5)
        throw bad(QStringLiteral("长度"));
    const uchar *map = p + start;
    const int size = end - start;
    std::vector<quint32> pages;
    // Lowest bit first: a first byte of 0x05 with first = 100 adds pages 100 and 102.
    const auto addBits = [&](const uchar *bits, int bytes, qint64 first) {
        for (int i = 0; i < bytes * 8; ++i)
            if (bits[i / 8] & (1 << (i % 8)))
                pages.push_back(quint32(first + i));
    };
    // The small form holds the bitmap itself, after the number of the page its first bit stands
    // for.
    if (map[0] == 0) {
        addBits(map + 5, size - 5, u32(map + 1));
    } else if (map[0] == 1) {
        // Pointers to whole pages of bitmap, each covering the next stretch of pages.
        for (int i = 0; 1 + 4 * (i + 1) <= size; ++i) {
            const quint32 bitmap = u32(map + 1 + 4 * i);
            // An empty pointer still counts as a stretch: i moves on, so the pointer at index 1
            // starts at page 32736 whether or not the one before it was used.
            if (bitmap == 0)
                continue;
            const uchar *bp = page(bitmap, context);
            if (bp[0] != 0x05)
                throw bad(QStringLiteral("第 %1 页不是页面表").arg(bitmap));
            addBits(bp + 4, kPage - 4, qint64(i) * kMapPageSpan);
        }
    } else {
        throw bad(QStringLiteral("类型 %1").arg(int(map[0])));
    }
    // Checked before any row is read, so a map naming another table's page is refused instead of
    // mixing in its rows.
    for (const quint32 n : pages) {
        const uchar *dp = page(n, context);
        if (!isDataPage(dp) || u32(dp + kDataOwner) != owner)
            throw bad(QStringLiteral("第 %1 页不是这个表的数据页").arg(n));
    }
    return pages;
}

Cursor::Cursor(const File &file, const Table &table) : m_file(file), m_table(table) {}

// m_row counts finished rows, so the row being taken apart is m_row + 1. refuseColumn uses m_row
// as it is, since by the time a column is read next() has counted its row.
void Cursor::refuse(const QString &why) const {
    throw Refused{
        damaged(QStringLiteral("的数据表 %1 第 %2 行无法读取（%3）").arg(m_table.name).arg(m_row + 1).arg(why))};
}

void Cursor::refuseColumn(int column, const QString &why) const {
    throw Refused{QStringLiteral("的数据表 %1 第 %2 行的列 %3 %4")
                      .arg(m_table.name)
                      .arg(m_row)
                      .arg(m_table.columns[std::size_t(column)].name, why)};
}

const uchar *Cursor::dataPage(quint32 number) const {
    const uchar *p = m_file.page(number, QStringLiteral("数据表 %1 的行").arg(m_table.name));
    if (!isDataPage(p) || u32(p + kDataOwner) != m_table.definitionPage)
        refuse(QStringLiteral("第 %1 页不是这个表的数据页").arg(number));
    return p;
}

void Cursor::recordBounds(const uchar *page, int index, int *start, int *end, quint16 *flags) const {
    const int count = u16(page + kRecordCount);
    if (index >= count || kRecordOffsets + 2 * count > kPage)
        refuse(QStringLiteral("页中没有第 %1 条记录").arg(index + 1));
    const quint16 raw = u16(page + kRecordOffsets + 2 * index);
    // Bit 0x1000 would put the record beyond the page; bit 0x2000 has no known meaning.
    if (raw & 0x3000)
        refuse(QStringLiteral("记录的位置 0x%1 无法识别").arg(raw, 4, 16, QLatin1Char('0')));
    *flags = raw & (kFlag8000 | kFlag4000);
    *start = raw & kOffsetMask;
    // A record ends where the one before it starts (the first at the page's end).
    *end = kPage;
    // When the neighbour's offset makes no sense the end becomes 0, which the range check below
    // always refuses.
    if (index > 0) {
        const quint16 before = u16(page + kRecordOffsets + 2 * (index - 1));
        *end = (before & 0x3000) ? 0 : before & kOffsetMask;
    }
    if (*start < kRecordOffsets + 2 * count || *end <= *start)
        refuse(QStringLiteral("记录的位置超出范围"));
}

// Walks the pages and the records within each until a live row turns up. After the last page
// m_pageIndex stays at the end, so further calls keep returning false.
bool Cursor::next() {
    for (;;) {
        if (m_pageIndex >= m_table.dataPages.size())
            return false;
        const uchar *p = dataPage(m_table.dataPages[m_pageIndex]);
        // m_record starts at -1 on each page, so the increment reaches record 0 first, and a page
        // without records is simply passed.
        if (++m_record >= u16(p + kRecordCount)) {
            ++m_pageIndex;
            m_record = -1;
            continue;
        }
        int start = 0, end = 0;
        quint16 flags = 0;
        recordBounds(p, m_record, &start, &end, &flags);
        // 0x4000 marks a deleted record, with 0x8000 or alone: passed over, as
        // the Linux conversion's reader does. Passing a live row over by mistake
        // leaves fewer rows than the table's definition counts, and the
        // conversion refuses the file for it. 0x8000 alone, which a description
        // of the format reads as a row moved to another page, is not followed:
        // refused rather than guessed.
        if (flags & kFlag4000)
            continue;
        if (flags != 0)
            throw Refused{QStringLiteral("的数据表 %1 第 %2 行（第 %3 页第 %4 条记录）带有这个程序不认识的标记 0x%5"
                                         "（已移动到别处的行），无法转换。")
                              .arg(m_table.name)
                              .arg(m_row + 1)
                              .arg(m_table.dataPages[m_pageIndex])
                              .arg(m_record + 1)
                              .arg(flags, 4, 16, QLatin1Char('0'))};
        // The row is counted after it has been taken apart, which the + 1 in refuse relies on.
        takeApart(p, start, end);
        ++m_row;
        return true;
    }
}

// Checks the row's whole layout and notes where its values lie, so that isNull and bytes can index
// without checks of their own. The order is column count, fixed values, variable values, their
// offsets, the number of variable values, null mask.
void Cursor::takeApart(const uchar *page, int start, int end) {
    const uchar *r = page + start;
    const int len = end - start;
    if (len < 3)
        refuse(QStringLiteral("行太短"));
    m_rowColumns = u16(r);
    // One bit a column, rounded up to whole bytes: 9 columns take 2. Since each column's number is
    // required to be below the row's count, its bit is sure to lie inside the mask.
    const int maskSize = (m_rowColumns + 7) / 8;
    for (const Column &c : m_table.columns)
        if (c.number >= m_rowColumns)
            refuse(QStringLiteral("行中只有 %1 列").arg(m_rowColumns));
    if (m_rowColumns > m_table.columnSlots || 2 + maskSize + (m_table.varColumns > 0 ? 2 : 0) > len)
        refuse(QStringLiteral("行中的列数 %1").arg(m_rowColumns));
    m_rowData = r;
    m_rowLength = len;
    m_nullMask = QByteArray(reinterpret_cast<const char *>(r + len - maskSize), maskSize);
    // Fixed-length values follow the column count; variable ones follow them,
    // their offsets kept at the row's end, before the null mask, last first.
    int fixedEnd = len - maskSize;
    m_varStart.assign(std::size_t(m_table.varColumns), -1);
    m_varEnd.assign(std::size_t(m_table.varColumns), -1);
    if (m_table.varColumns > 0) {
        // In a 40-byte row with a 2-byte mask the count is at 36. If it says 2, there are three
        // offsets, at 34, 32 and 30, the third being the end of the second value. The row may hold
        // more variable values than the table describes, but not fewer.
        const int countAt = len - maskSize - 2;
        const int varCount = u16(r + countAt);
        const int tableAt = countAt - 2 * (varCount + 1);
        if (varCount < m_table.varColumns || tableAt < 2)
            refuse(QStringLiteral("变长列的个数 %1").arg(varCount));
        std::vector<int> offsets(std::size_t(varCount + 1));
        for (int i = 0; i <= varCount; ++i)
            offsets[std::size_t(i)] = u16(r + countAt - 2 - 2 * i);
        // Equal neighbours are allowed and give a value of no bytes; a falling offset would give a
        // negative length.
        for (int i = 0; i < varCount; ++i)
            if (offsets[std::size_t(i)] > offsets[std::size_t(i + 1)])
                refuse(QStringLiteral("变长列的位置"));
        if (offsets.front() < 2 || offsets.back() > tableAt)
            refuse(QStringLiteral("变长列的位置"));
        for (int i = 0; i < m_table.varColumns; ++i) {
            m_varStart[std::size_t(i)] = offsets[std::size_t(i)];
            m_varEnd[std::size_t(i)] = offsets[std::size_t(i + 1)];
        }
        // Fixed values must end where the first variable value starts; in a table without variable
        // columns they may reach up to the null mask.
        fixedEnd = offsets.front();
    }
    for (const Column &c : m_table.columns) {
        if (!c.fixed)
            continue;
        if (2 + c.fixedOffset + fixedWidth(c.type) > fixedEnd)
            refuse(QStringLiteral("定长列 %1 超出行").arg(c.name));
    }
}

// A set bit means a value is present: column number 10 is bit 2 of byte 1. A Bool uses that bit
// for its value and so is never NULL.
bool Cursor::isNull(int column) const {
    const Column &c = m_table.columns[std::size_t(column)];
    if (c.type == Bool)
        return false;
    return (uchar(m_nullMask.at(c.number / 8)) & (1 << (c.number % 8))) == 0;
}

// The type is not tested: on a column other than Bool this would tell whether it holds a value.
bool Cursor::boolean(int column) const {
    const Column &c = m_table.columns[std::size_t(column)];
    return (uchar(m_nullMask.at(c.number / 8)) & (1 << (c.number % 8))) != 0;
}

// A view into the File's memory, not a copy. An empty view can mean NULL or a stored value of no
// bytes; isNull tells them apart.
QByteArrayView Cursor::bytes(int column) const {
    if (isNull(column))
        return {};
    const Column &c = m_table.columns[std::size_t(column)];
    const auto *base = reinterpret_cast<const char *>(m_rowData);
    if (c.fixed)
        return QByteArrayView(base + 2 + c.fixedOffset, fixedWidth(c.type));
    const int s = m_varStart[std::size_t(c.varIndex)];
    return QByteArrayView(base + s, m_varEnd[std::size_t(c.varIndex)] - s);
}

// NULL and empty text both come back as an empty string, so a caller who needs the difference asks
// isNull first.
QString Cursor::text(int column) const {
    const QByteArrayView b = bytes(column);
    const auto *p = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    QString s;
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        // Compressed: one byte a character (U+0001 to U+00FF); a 0 byte
        // switches to two bytes a character, and a 0 byte where the next of
        // those would start switches back.
        bool compressed = true;
        // The bytes ff fe 41 00 42 4e 00 43 read as A, then U+4E42 from two bytes, then C after
        // the second switch.
        for (qsizetype i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                s.append(QChar(char16_t(p[i++])));
            } else {
                if (i + 1 >= n)
                    refuseColumn(column, damaged(QStringLiteral("的文字长度不是整字符")));
                s.append(QChar(char16_t(p[i] | (p[i + 1] << 8))));
                i += 2;
            }
        }
    } else {
        if (n % 2 != 0)
            refuseColumn(column, damaged(QStringLiteral("的文字长度不是整字符")));
        s.reserve(n / 2);
        for (qsizetype i = 0; i < n; i += 2)
            s.append(QChar(char16_t(p[i] | (p[i + 1] << 8))));
    }
    // A NUL or a half of a surrogate pair is not text anyone typed.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        const bool pairStart = ch.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        if (ch.unicode() == 0 || (ch.isSurrogate() && !pairStart))
            refuseColumn(column, damaged(QStringLiteral("的文字中有无效的字符")));
        // The second half of a valid pair is skipped, as the next turn would take it for a stray
        // half and refuse the text.
        if (pairStart)
            ++i;
    }
    return s;
}

} // namespace JetReader
