#include "import/tablefile.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unicode/ucnv.h>
#include <zip.h>

namespace TableFile {

namespace {

QString gb18030(const QByteArray &bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        return QString::fromLocal8Bit(bytes);
    // GB18030 never takes more UTF-16 units than bytes.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), bytes.constData(),
                                    int32_t(bytes.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status))
        return QString::fromLocal8Bit(bytes);
    out.truncate(n);
    return out;
}

// "AB12" -> 27 (zero-based column of a cell reference).
int columnOf(QStringView ref) {
    int col = 0;
    for (QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    return col - 1;
}

// An open .xlsx. (libzip, not QuaZip: QuaZip carries its own copy of minizip's
// functions, which then stand in for the ones libxlsxwriter calls when it writes.)
class Archive {
public:
    explicit Archive(const QString &path) {
        int error = 0;
#ifdef Q_OS_WIN
        // libzip takes Windows file names as UTF-8.
        m_zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
#else
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
#endif
    }
    ~Archive() {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    bool isOpen() const {
        return m_zip != nullptr;
    }

    bool read(const QString &name, QByteArray *out) const {
        const QByteArray entry = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, entry.constData(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > kLargestPart)
            return false;
        zip_file_t *f = zip_fopen(m_zip, entry.constData(), ZIP_FL_NOCASE);
        if (!f)
            return false;
        out->resize(qsizetype(st.size));
        const zip_int64_t n = zip_fread(f, out->data(), st.size);
        zip_fclose(f);
        return n == zip_int64_t(st.size);
    }

private:
    // A sheet of a million rows is some hundred megabytes; anything larger is no wage sheet.
    static constexpr zip_uint64_t kLargestPart = 512u << 20;
    zip_t *m_zip = nullptr;
};

// The text of an <si> or <is> element: its <t> runs joined (rich text has several),
// phonetic runs (<rPh>) left out.
QString stringItem(QXmlStreamReader &xml) {
    QString text;
    const QStringView end = xml.name();
    const QString endName = end.toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QString firstSheetPath(const Archive &zip) {
    QByteArray workbook, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook))
        return QString();
    QString rid;
    QXmlStreamReader wx(workbook);
    while (!wx.atEnd() && rid.isEmpty()) {
        if (wx.readNextStartElement() && wx.name() == QLatin1String("sheet")) {
            // The relationship id, whatever prefix its namespace was given.
            for (const QXmlStreamAttribute &a : wx.attributes()) {
                if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("/relationships")))
                    rid = a.value().toString();
            }
        }
    }
    if (rid.isEmpty() || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels))
        return QStringLiteral("xl/worksheets/sheet1.xml");
    QXmlStreamReader rx(rels);
    while (!rx.atEnd()) {
        if (rx.readNextStartElement() && rx.name() == QLatin1String("Relationship") &&
            rx.attributes().value(QStringLiteral("Id")) == rid) {
            QString target = rx.attributes().value(QStringLiteral("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

const QString kUnreadable = QStringLiteral("无法读取这个文件：%1");

} // namespace

QString decodeText(const QByteArray &bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf16.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return gb18030(bytes);
}

QList<QStringList> splitCsv(const QString &text) {
    QChar sep = QLatin1Char(',');
    {
        const QStringView first =
            QStringView(text).left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
        qsizetype best = first.count(QLatin1Char(','));
        for (QChar c : {QLatin1Char('\t'), QLatin1Char(';')}) {
            if (first.count(c) > best) {
                best = first.count(c);
                sep = c;
            }
        }
    }
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false; // the current row has begun
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any) {
        row << cell;
        rows << row;
    }
    while (!rows.isEmpty() && rows.last().join(QString()).trimmed().isEmpty())
        rows.removeLast();
    return rows;
}

Table readCsv(const QByteArray &bytes) {
    return {splitCsv(decodeText(bytes)), QString()};
}

Table readXlsx(const QString &path) {
    Table table;
    const Archive zip(path);
    if (!zip.isOpen()) {
        table.error = kUnreadable.arg(path);
        return table;
    }
    QStringList shared;
    QByteArray bytes;
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
        QXmlStreamReader sx(bytes);
        while (!sx.atEnd()) {
            if (sx.readNextStartElement() && sx.name() == QLatin1String("si"))
                shared << stringItem(sx);
        }
    }
    const QString sheet = firstSheetPath(zip);
    if (sheet.isEmpty() || !zip.read(sheet, &bytes)) {
        table.error = QStringLiteral("这个文件不是 Excel 工作簿（.xlsx）：%1").arg(path);
        return table;
    }
    QXmlStreamReader x(bytes);
    int rowIndex = -1;
    int nextCol = 0; // where a cell without its reference stands
    bool inRow = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            // Rows may skip numbers (empty rows are not written), and a sheet may
            // hold styled rows without values down to its last row: a row is made
            // only for a value.
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            nextCol = 0;
            inRow = true;
        } else if (x.name() == QLatin1String("c") && inRow) {
            const QXmlStreamAttributes attrs = x.attributes();
            const QString type = attrs.value(QStringLiteral("t")).toString();
            const int index = rowIndex;
            int col = columnOf(attrs.value(QStringLiteral("r")));
            if (col < 0)
                col = nextCol;
            nextCol = col + 1;
            QString value;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.name() == QLatin1String("is"))
                    value = stringItem(x);
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int k = value.toInt(&ok);
                value = ok && k >= 0 && k < shared.size() ? shared.at(k) : QString();
            } else if (type == QLatin1String("b")) {
                value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            if (value.isEmpty())
                continue;
            while (table.rows.size() <= index)
                table.rows.append(QStringList());
            QStringList &row = table.rows[index];
            while (row.size() <= col)
                row.append(QString());
            row[col] = value;
        }
    }
    if (x.hasError())
        table.error = kUnreadable.arg(path) + QStringLiteral("（%1）").arg(x.errorString());
    while (!table.rows.isEmpty() && table.rows.last().join(QString()).trimmed().isEmpty())
        table.rows.removeLast();
    return table;
}

Table read(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, kUnreadable.arg(path) + QStringLiteral("（%1）").arg(f.errorString())};
    const QByteArray head = f.peek(4);
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {{}, kUnreadable.arg(path) + QStringLiteral("（%1）").arg(f.errorString())};
    return readCsv(bytes);
}

} // namespace TableFile
