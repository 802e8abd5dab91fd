#include "maint/jetimport.h"
#include "testfiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kPage = 4096;

// One conversion's outcome: the refusal, or every row of the five tables.
struct Outcome {
    QString error;
    QStringList rows;
};

// Converts jet through the converter child as the program does, reading with
// libmdb or with the program's own reader (as the Windows program does).
Outcome convert(const QString &jet, const QString &out, bool own) {
    if (own)
        qputenv(JetImport::kReaderVariable, "own");
    else
        qunsetenv(JetImport::kReaderVariable);
    Outcome o;
    QFile::remove(out);
    o.error = errorOf([&] { JetImport::convert(jet, out); });
    if (o.error.isEmpty())
        o.rows = dumpFile(out);
    QFile::remove(out);
    qunsetenv(JetImport::kReaderVariable);
    return o;
}

// Damage a disk does, as tools/attack-damaged.py makes it: flipped bits or
// bytes, pages swapped, doubled or zeroed, a cut at a page or anywhere.
QByteArray mutated(QByteArray b, QRandomGenerator &r) {
    const int pages = int(b.size() / kPage);
    const auto pageAt = [&](int p) { return qsizetype(p) * kPage; };
    switch (r.bounded(7)) {
    case 0:
        for (int i = 1 + int(r.bounded(8)); i > 0; --i)
            b[int(r.bounded(b.size()))] ^= char(1 << r.bounded(8));
        break;
    case 1:
        for (int i = 1 + int(r.bounded(4)); i > 0; --i)
            b[int(r.bounded(b.size()))] = char(r.bounded(256));
        break;
    case 2:
    case 3: { // swapped, or one page written over another
        const int p = 1 + int(r.bounded(pages - 1)), q = 1 + int(r.bounded(pages - 1));
        const QByteArray pp = b.mid(pageAt(p), kPage), qq = b.mid(pageAt(q), kPage);
        b.replace(pageAt(q), kPage, pp);
        if (r.bounded(2))
            b.replace(pageAt(p), kPage, qq);
        break;
    }
    case 4:
        b.replace(pageAt(1 + int(r.bounded(pages - 1))), kPage, QByteArray(kPage, '\0'));
        break;
    case 5:
        b.truncate(pageAt(1 + int(r.bounded(pages - 1))));
        break;
    default:
        b.truncate(100 + r.bounded(b.size() - 100));
    }
    return b;
}

} // namespace

// The program's own Jet reader (the Windows program's) against libmdb (the
// Linux program's): on every file both convert to the same rows, or the own
// reader refuses it.
class TestJetReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
#ifndef QUILLFEN_HAVE_LIBMDB
        QSKIP("built without libmdb: nothing to compare with");
#endif
    }

    void fixturesReadAlike_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expect");
        // The conversion's own fixtures: converted alike, or refused by the
        // checks both share with the same words.
        for (const char *f : {"sample.mdb", "awkward.mdb", "review.mdb"})
            QTest::newRow(f) << QString::fromLatin1(f) << "rows";
        for (const char *f : {"dup-day.mdb", "salary-no-id.mdb", "jk-no-day.mdb", "huge-amount.mdb", "no-day.mdb",
                              "no-jk.mdb", "flag8000.mdb"})
            QTest::newRow(f) << QString::fromLatin1(f) << "refusal";
        // The layouts and types of files Access writes (mkjet-more.py).
        for (const char *f : {"types.mdb", "layout.mdb", "mixed.mdb"})
            QTest::newRow(f) << QString::fromLatin1(f) << "rows";
        // A record marked 0x4000 alone is passed over as deleted, as libmdb does
        // (the row count one lower agrees); 0x8000 alone, a moved row in one
        // description of the format, is refused by ours.
        QTest::newRow("flag4000.mdb") << "flag4000.mdb"
                                      << "rows";
        QTest::newRow("flag8000.mdb, own") << "flag8000.mdb"
                                           << "own refuses";
    }

    void fixturesReadAlike() {
        QFETCH(QString, file);
        QFETCH(QString, expect);
        QTemporaryDir dir;
        const QString jet = jetFixture(file.toLatin1().constData());
        const Outcome mdb = convert(jet, dir.filePath(QStringLiteral("mdb.mdb")), false);
        const Outcome own = convert(jet, dir.filePath(QStringLiteral("own.mdb")), true);
        if (expect == QLatin1String("rows")) {
            QVERIFY2(mdb.error.isEmpty(), qPrintable(mdb.error));
            QVERIFY2(own.error.isEmpty(), qPrintable(own.error));
            QVERIFY(own.rows.size() > 10);
            QCOMPARE(own.rows, mdb.rows);
        } else if (expect == QLatin1String("refusal")) {
            QVERIFY(!mdb.error.isEmpty());
            if (file != QLatin1String("flag8000.mdb"))
                QCOMPARE(own.error, mdb.error);
        } else {
            QVERIFY2(own.error.contains(QStringLiteral("不认识的标记")), qPrintable(own.error));
            QVERIFY2(own.error.contains(QDir::toNativeSeparators(jet)), qPrintable(own.error));
        }
    }

    // The own reader reads Jet 4 only, unencrypted; anything else is refused with the reason.
    void otherFormatsAreRefused_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("says");
        QTest::newRow("Jet 3") << 0x14 << 0 << "不是 Jet 4 格式（格式版本 0）";
        QTest::newRow("Access 2007") << 0x14 << 2 << "不是 Jet 4 格式（格式版本 2）";
        // The settings are kept under RC4: a flipped bit there flips the database key's.
        QTest::newRow("encrypted") << 0x3e << 0 << "已加密";
        QTest::newRow("not Jet at all") << 4 << int('X') << "不是 Jet (.mdb) 数据库";
    }

    void otherFormatsAreRefused() {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QByteArray b = fileBytes(jetFixture("sample.mdb"));
        if (QTest::currentDataTag() == QLatin1String("encrypted"))
            b[offset] = char(b[offset] ^ 0x01);
        else
            b[offset] = char(value);
        const QString jet = dir.filePath(QStringLiteral("other.mdb"));
        writeFile(jet, b);
        const Outcome own = convert(jet, dir.filePath(QStringLiteral("own.mdb")), true);
        QVERIFY2(own.error.contains(says), qPrintable(own.error));
    }

    // Damaged copies of the fixtures, made deterministically: whatever the own
    // reader converts, libmdb converts to the same rows. It refuses more (it
    // reads no record it cannot account for); it never crashes (a crash reaches
    // the parent only as the bare "cannot convert").
    void damagedFilesReadAlikeOrRefused() {
        QTemporaryDir dir;
        const QString jet = dir.filePath(QStringLiteral("damaged.mdb"));
        QList<QByteArray> originals;
        for (const char *f : {"sample.mdb", "awkward.mdb", "review.mdb", "types.mdb", "layout.mdb"})
            originals << fileBytes(jetFixture(f));
        const int files = qEnvironmentVariableIntValue("QUILLFEN_JET_FUZZ") > 0
                              ? qEnvironmentVariableIntValue("QUILLFEN_JET_FUZZ")
                              : 300;
        QRandomGenerator rng(20270103);
        int same = 0, bothRefused = 0, ownOnly = 0, mdbOnly = 0;
        for (int i = 0; i < files; ++i) {
            const QByteArray bytes = mutated(originals.at(i % originals.size()), rng);
            writeFile(jet, bytes);
            const Outcome mdb = convert(jet, dir.filePath(QStringLiteral("mdb.mdb")), false);
            const Outcome own = convert(jet, dir.filePath(QStringLiteral("own.mdb")), true);
            const QString crashed = QStringLiteral("文件已损坏，无法转换。");
            QVERIFY2(!own.error.endsWith(QStringLiteral("：") + crashed), qPrintable(QString::number(i)));
            if (own.error.isEmpty() && mdb.error.isEmpty()) {
                if (own.rows != mdb.rows)
                    writeFile(dir.filePath(QStringLiteral("differs.mdb")), bytes);
                QVERIFY2(own.rows == mdb.rows, qPrintable(QStringLiteral("file %1 read differently").arg(i)));
                ++same;
            } else if (own.error.isEmpty()) {
                // libmdb refuses what the own reader converts: said, not failed (the
                // own reader's rows pass the same checks of what was converted).
                ++mdbOnly;
                qInfo("file %d: libmdb refuses, the own reader converts: %s", i, qPrintable(mdb.error));
            } else if (mdb.error.isEmpty()) {
                ++ownOnly;
                qInfo("file %d: the own reader refuses what libmdb converts: %s", i, qPrintable(own.error));
            } else {
                ++bothRefused;
            }
        }
        qInfo("%d damaged files: %d converted alike, %d refused by both, %d refused by the own reader only, "
              "%d by libmdb only",
              files, same, bothRefused, ownOnly, mdbOnly);
        QVERIFY(same > 0 && bothRefused > 0);
    }
};

QTEST_MAIN(TestJetReader)
#include "test_jetreader.moc"
