#include "data/database.h"
#include "data/dberror.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <limits>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/stat.h>
#endif

namespace {

// A page number times this is the page's byte offset in the file, which the reads and the damage
// below depend on.
constexpr int kPage = 4096;

// The data pages of the table with the most of them (salary in the fixtures):
// a data page starts 01 01 and names its table's definition page at offset 4.
QList<int> biggestTablePages(const QByteArray &file) {
    // Keyed by the number of the table's definition page, so pages of one table gather under one
    // key in file order.
    QMap<quint32, QList<int>> owners;
    // Page 0 is the file's header and holds no rows. The division rounds down, so a torn last page
    // is left out and no read passes the end of the file.
    for (int p = 1; p < file.size() / kPage; ++p) {
        const auto *page = reinterpret_cast<const uchar *>(file.constData()) + p * kPage;
        if (page[0] == 1 && page[1] == 1)
            owners[qFromLittleEndian<quint32>(page + 4)].append(p);
    }
    // A tie goes to the table with the lowest definition page, because QMap walks its keys in
    // ascending order and a later list must be strictly longer. A file with no data pages gives an
    // empty list.
    QList<int> best;
    for (const QList<int> &pages : owners)
        if (pages.size() > best.size())
            best = pages;
    return best;
}

#ifdef Q_OS_LINUX
// A process that still runs: neither gone nor a zombie waiting to be reaped.
bool running(qint64 pid) {
    // The entry vanishes once the process has been reaped, so a failed open means it is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program's name stands in brackets and may itself hold spaces or brackets, so the last
    // ')' is the one to trust. In "4711 (my prog) S 1" it is at index 13 and the state letter two
    // further on, at 15.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}
#endif

QByteArray damaged(const QString &how) {
    QByteArray b = fileBytes(jetFixture("sample.mdb"));
    const QList<int> salary = biggestTablePages(b);
    if (how == QLatin1String("cut in half")) // at a page's end: a whole number of pages
        b.truncate(b.size() / 2 / kPage * kPage);
    else if (how == QLatin1String("cut in the header"))
        b.truncate(3000);
    else if (how == QLatin1String("row offset out of the page")) // the fourth row of a salary page
        qToLittleEndian<quint16>(0x1f00, b.data() + salary.at(1) * kPage + 14 + 2 * 3);
    else if (how == QLatin1String("salary page overwritten"))
        b.replace(salary.at(0) * kPage + 8, kPage - 8, QByteArray(kPage - 8, char(0x5a)));
    else if (how == QLatin1String("catalog rows zeroed"))
        b.replace(3 * kPage, kPage, QByteArray(kPage, '\0'));
    else if (how == QLatin1String("last page torn"))
        b.chop(1000);
    else if (how.startsWith(QLatin1String("wage ")) || how.startsWith(QLatin1String("reward "))) {
        // The first stored 16.5 is a day wage (row 72 as read), the first
        // -123.45 the second reward's amount; Jet keeps no checksum over either.
        const double stored = how.startsWith(QLatin1String("wage ")) ? 16.5 : -123.45;
        QByteArray bytes(8, '\0');
        qToLittleEndian(stored, bytes.data());
        const qsizetype at = b.indexOf(bytes);
        if (how.endsWith(QLatin1String("not a number")))
            qToLittleEndian(std::numeric_limits<double>::quiet_NaN(), b.data() + at);
        else if (how.endsWith(QLatin1String("infinite")))
            qToLittleEndian(std::numeric_limits<double>::infinity(), b.data() + at);
        else if (how.endsWith(QLatin1String("tiny"))) // a stored 0 with a bit flipped reads so
            qToLittleEndian(3.2379e-319, b.data() + at);
        else // a bit in the middle of the digits
            b[at + 2] = char(b[at + 2] ^ 0x10);
    } else if (how == QLatin1String("salary row count lowered")) {
        // The row count of the table's definition page, which each data page names.
        const quint32 definition = qFromLittleEndian<quint32>(b.constData() + salary.at(0) * kPage + 4);
        qToLittleEndian<quint32>(100, b.data() + definition * kPage + 16);
    }
    return b;
}

// The expected dump of awkward.mdb: a line with the table and its columns, then one line for each
// row. Quotes inside texts are not escaped, and doubles are written with enough digits to tell
// neighbours apart, so a single 0.1 shows as 0.10000000149011612. Both the direct conversion and
// the restore are held to this list.
const QStringList kAwkward = {
    "worker_class(class_id,class_name)",
    "int:1 | text:'木工'",
    "int:2 | text:'O'Brien's 班'",
    "int:3 | text:''",
    "int:4 | NULL",
    "int:5 | text:'a\"b;c,d'",
    "worker(id,name_worker,class_worker)",
    "int:1 | text:'张三' | int:1",
    "int:-2 | text:'李'四' | int:-1",
    "int:3 | NULL | NULL",
    "int:2147483647 | text:'' | int:0",
    "int:5 | text:'Ünïcødé 工资' | int:2",
    "salary(ord,id,unt,salary_unt,worknum,salary_day,day)",
    "int:20120524 | int:1 | text:'月固定工资' | real:0.30000000000000004 | real:0.10000000149011612 | real:-12.25 | "
    "text:'2012-05-24'",
    "int:20120524 | int:2 | text:'' | real:0 | real:0 | real:0 | text:'2012-05-24'",
    "int:20120525 | int:1 | NULL | NULL | NULL | NULL | text:'2012-05-25'",
    "int:18991229 | int:3 | text:'件's' | real:9.9999999999999995e-08 | real:1234567.875 | "
    "real:9000000000000 | text:'1899-12-29'",
    "int:17000301 | int:5 | text:'m2' | real:0 | real:-1.5 | real:-3000.75 | text:'1700-03-01'",
    "JK(jkid,id,money,jkdate,expn)",
    "int:1 | int:1 | real:500 | text:'2012-05-01' | text:'全勤'奖'",
    "int:2 | int:2 | real:-123.45 | text:'2012-05-02' | text:''",
    "int:3 | int:3 | real:0 | text:'2012-05-31' | NULL",
    "int:4 | int:1 | real:0.10000000000000001 | text:'9999-12-31' | text:'年底'",
    "temp_ffb(xu,workername,classname,worknum,bsc,jl,kf,real)",
    "int:1 | text:'张三' | NULL | NULL | real:3000 | real:100.25 | real:-50 | real:3050.25",
    "int:2 | text:'' | text:'' | NULL | NULL | NULL | NULL | NULL",
};

} // namespace

class TestJetImport : public QObject {
    Q_OBJECT
private slots:
    // A skip in initTestCase skips the whole class, so the tests below need no check of their own
    // for libmdb.
    void initTestCase() {
        if (!JetImport::available())
            QSKIP("built without libmdb");
    }

    // Awkward values: NULL beside empty texts, doubles that are not short
    // decimals, singles, negative and zero amounts, dates with a time, before
    // 1900 and at the end of the range, columns in another order and case, an
    // extra column, and a temp_ffb from before worknum.
    void convertsEveryValueExactly() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("new.mdb"));
        int steps = 0;
        const Maintenance::RowCounts counts = JetImport::convert(jetFixture("awkward.mdb"), out, [&] { ++steps; });
        QCOMPARE(counts, (Maintenance::RowCounts{
                             {"worker_class", 5}, {"worker", 5}, {"salary", 5}, {"JK", 4}, {"temp_ffb", 2}}));
        QVERIFY(steps > 0);
        const QStringList dump = dumpFile(out);
        for (int i = 0; i < std::min(dump.size(), kAwkward.size()); ++i)
            QCOMPARE(dump[i], kAwkward[i]);
        QCOMPARE(dump.size(), kAwkward.size());
        Database db(out);
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Database::schemaVersion);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index'")).toInt(), 10);
    }

    // What the review shows: per month its days, employees and the sums as the
    // month's payroll sheet gives them (each employee rounded to cents), and
    // the piece-rate rows whose wage is not price x quantity.
    void summaryOfAConvertedFile() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("new.mdb"));
        QStringList notes;
        JetImport::convert(jetFixture("review.mdb"), out, {}, &notes);
        QCOMPARE(notes.size(), 1); // employee 9 is not in worker
        const JetImport::Summary s = JetImport::summarize(out);
        QStringList months;
        for (const JetImport::MonthFigures &m : s.months)
            months << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(m.month.toString(QStringLiteral("yyyy-MM-dd")))
                          .arg(m.days)
                          .arg(m.employees)
                          .arg(m.wages.fixed2(), m.rewards.fixed2(), m.penalties.fixed2());
        // January: 王五's two 1.005 are 2.01 (2.02 row by row), his two 0.004 rewards 0.01.
        QCOMPARE(months, (QStringList{"2023-01-01 4 3 420.39 100.01 -20.50", "2023-02-01 2 3 33.50 0.00 -5.00",
                                      "2023-03-01 0 0 0.00 50.00 0.00"}));
        QStringList odd;
        for (const JetImport::WageMismatch &m : s.mismatches)
            odd << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(m.row)
                       .arg(m.id)
                       .arg(m.name, m.day.toString(QStringLiteral("yyyy-MM-dd")), m.unt, m.price.general(),
                            m.quantity.general(), m.product ? m.product->general() : QStringLiteral("-"),
                            m.wage ? m.wage->general() : QStringLiteral("NULL"));
        // Not named: the fixed wage, 25.75 × 8.5 = 218.875 paid as 218.88, the exact products.
        QCOMPARE(odd, (QStringList{"3 1 张三 2023-01-04 件 2.5 8 20 29.5", "8 2 李四 2023-02-01 件 4 5 20 NULL",
                                   "9 9  2023-02-02 件 1.5 2 3 3.5"}));
    }

    // On success the data file's name holds the SQLite data, and the Jet original lies beside it
    // under keptName(), byte for byte.
    void startUpConversionKeepsTheOriginalUntouched() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        const QByteArray original = fileBytes(jetFixture("sample.mdb"));
        writeFile(db, original);
        // An original kept by an earlier conversion is not overwritten.
        writeFile(JetImport::keptName(db), "an older original");

        const Maintenance::RowCounts counts = JetImport::convertInPlace(db);

        QCOMPARE(counts, (Maintenance::RowCounts{
                             {"worker_class", 3}, {"worker", 4}, {"salary", 120}, {"JK", 3}, {"temp_ffb", 1}}));
        QCOMPARE(fileBytes(JetImport::keptName(db)), original);
        // The newest original takes the plain .jet name; the one already there moves on to .jet.1
        // with its content intact.
        QCOMPARE(fileBytes(db + QStringLiteral(".jet.1")), QByteArray("an older original"));
        QCOMPARE(filesIn(dir.path()), (QStringList{"db.mdb", "db.mdb.jet", "db.mdb.jet.1"}));
        Database converted(db);
        converted.open();
        QCOMPARE(converted.scalar(QStringLiteral("select name_worker from worker where id = 1")).toString(),
                 QStringLiteral("张三"));
        // Spot checks of a text, the amounts and a date, so that right row counts with wrong
        // values would not pass.
        QCOMPARE(converted.scalar(QStringLiteral("select sum(salary_day) from salary")).toDouble(), 5554.0);
        QCOMPARE(converted.scalar(QStringLiteral("select count(*) from salary where day = '2023-02-01'")).toInt(), 1);
        QCOMPARE(JetImport::countLines(counts),
                 QStringLiteral("worker_class：3 条\nworker：4 条\nsalary：120 条\nJK：3 条\ntemp_ffb：1 条"));
    }

    void refusedFilesLeaveEverythingAsItWas_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("table missing") << fileBytes(jetFixture("no-jk.mdb")) << QStringList{"缺少数据表 JK"};
        QTest::newRow("column missing") << fileBytes(jetFixture("no-day.mdb")) << QStringList{"salary", "缺少列 day"};
        // The program's own reader (Windows's) stops at the first thing it cannot
        // account for, where libmdb passes over it and the counts tell.
#ifdef QUILLFEN_HAVE_LIBMDB
        const bool own = qgetenv(JetImport::kReaderVariable) == "own";
#else
        const bool own = true;
#endif
        QTest::newRow("cut in half") << damaged("cut in half")
                                     << (own ? QStringList{"的页面表指向第 7 页", "已损坏"}
                                             : QStringList{"salary", "已损坏"});
        QTest::newRow("cut in the header") << damaged("cut in the header") << QStringList{"不是整页", "没有转换"};
        QTest::newRow("unreadable row") << damaged("row offset out of the page")
                                        << (own ? QStringList{"salary 第 76 行无法读取", "已损坏"}
                                                : QStringList{"salary", "行无法读取", "应有 120 行"});
        QTest::newRow("page overwritten") << damaged("salary page overwritten") << QStringList{"salary", "无法读取"};
        QTest::newRow("catalog lost") << damaged("catalog rows zeroed")
                                      << (own ? QStringList{"MSysObjects 的页面表", "已损坏"}
                                              : QStringList{"缺少数据表 worker_class"});
        // A page read twice gives more rows than the table's count.
        QTest::newRow("more rows than counted")
            << damaged("salary row count lowered") << QStringList{"salary", "读出了 120 行", "只有 100 行"};
        QTest::newRow("last page torn") << damaged("last page torn") << QStringList{"不是整页", "没有转换"};
        QTest::newRow("one employee twice on one day")
            << fileBytes(jetFixture("dup-day.mdb")) << QStringList{"salary 第 1 行和第 6 行", "编号 1", "2012-05-24"};
        QTest::newRow("wage without an employee")
            << fileBytes(jetFixture("salary-no-id.mdb")) << QStringList{"salary 第 6 行的列 id 没有员工编号"};
        QTest::newRow("reward without a day")
            << fileBytes(jetFixture("jk-no-day.mdb")) << QStringList{"JK 第 5 行的列 jkdate 没有日期"};
        QTest::newRow("amount beyond money")
            << fileBytes(jetFixture("huge-amount.mdb")) << QStringList{"JK 第 5 行的列 money", "超出范围"};
        // A flipped bit inside a stored number leaves digits no one typed.
        QTest::newRow("wage with a flipped bit")
            << damaged("wage bit flipped") << QStringList{"salary 第 72 行的列 salary_day", "16.50000000372529"};
        QTest::newRow("reward with a flipped bit")
            << damaged("reward bit flipped") << QStringList{"JK 第 2 行的列 money", "不是输入的金额或数量"};
        QTest::newRow("wage not a number")
            << damaged("wage not a number") << QStringList{"salary 第 72 行的列 salary_day"};
        QTest::newRow("reward infinite") << damaged("reward infinite") << QStringList{"JK 第 2 行的列 money"};
        // Subnormal numbers have few digits and looked like short decimals.
        QTest::newRow("wage tiny") << damaged("wage tiny")
                                   << QStringList{"salary 第 72 行的列 salary_day", "3.2379e-319"};
    }
    void refusedFilesLeaveEverythingAsItWas() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        writeFile(db, file);
        QCOMPARE(Database::inspect(db), Database::FileKind::Jet);
        const QString error = errorOf([&] { JetImport::convertInPlace(db); });
        QVERIFY2(error.contains(QDir::toNativeSeparators(db)), qPrintable(error));
        for (const QString &s : says)
            QVERIFY2(error.contains(s), qPrintable(error));
        QCOMPARE(fileBytes(db), file);
        QCOMPARE(filesIn(dir.path()), QStringList{"db.mdb"});
    }

    void restoreOfAJetBackupConvertsIt() {
        TempDb t;
        fillSample(t);
        // Taken before the restore replaces the file, to compare with the copy that restore keeps.
        const QStringList current = dumpTables(t.db());
        t.closeDb();
        // The backups lie in a folder of their own, so the listing of the data folder at the end
        // shows just what restore left there.
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("old.gzbk"));
        QVERIFY(QFile::copy(jetFixture("awkward.mdb"), backup));

        const Maintenance::Restored restored = Maintenance::restore(t.file(), backup);
        const auto &counts = restored.converted;
        QVERIFY(counts.has_value());
        QCOMPARE(counts->size(), 5);
        QCOMPARE(dumpFile(t.file()), kAwkward);
        // The replaced data must still be readable in full from the kept file, while the backup
        // itself stays in Jet format.
        QCOMPARE(dumpFile(restored.kept), current);
        QCOMPARE(fileBytes(backup), fileBytes(jetFixture("awkward.mdb")));

        // A Jet backup that cannot be converted changes nothing.
        const QByteArray now = fileBytes(t.file());
        QVERIFY(QFile::copy(jetFixture("no-jk.mdb"), out.filePath(QStringLiteral("bad.gzbk"))));
        const QString error =
            errorOf([&] { Maintenance::restore(t.file(), out.filePath(QStringLiteral("bad.gzbk"))); });
        QVERIFY2(error.contains(QStringLiteral("缺少数据表 JK")) && error.contains(QStringLiteral("保持原样")),
                 qPrintable(error));
        QCOMPARE(fileBytes(t.file()), now);
        // The one kept file is from the first restore: the refused one must not leave a second.
        QCOMPARE(filesIn(t.dir()), (QStringList{"db.mdb", QFileInfo(restored.kept).fileName()}));
    }

    // A reader that crashes ends only its child; the program says the file is
    // damaged and goes on.
    void crashingReaderIsAClearMessage() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("crash.sh"));
        // The shell sends the signal to itself, so the child ends by a crash and not with an exit
        // code.
        writeFile(script, "#!/bin/sh\nkill -SEGV $$\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray before = qgetenv("QUILLFEN_CONVERTER");
        // convert() then starts this script in place of the real converter.
        qputenv("QUILLFEN_CONVERTER", script.toLocal8Bit());
        const QString error =
            errorOf([&] { JetImport::convert(jetFixture("sample.mdb"), dir.filePath(QStringLiteral("out.mdb"))); });
        // Put back before the check, because a failing QVERIFY2 returns at once and later tests
        // would go on using the crashing script.
        qputenv("QUILLFEN_CONVERTER", before);
        QVERIFY2(error.contains(QStringLiteral("文件已损坏，无法转换")), qPrintable(error));
    }

    // A converter whose program was killed ends too, instead of reading on
    // into a file nobody waits for.
    void converterEndsWithItsKilledParent() {
#ifndef Q_OS_LINUX
        QSKIP("the parent's death reaches the child this way on Linux");
#else
        QTemporaryDir dir;
        // Opening a pipe with no writer waits for ever: a child stuck in its file.
        const QString stuck = dir.filePath(QStringLiteral("stuck.mdb"));
        QCOMPARE(::mkfifo(QFile::encodeName(stuck).constData(), 0600), 0);
        QProcess parent;
        // With sh -c the first argument after the command becomes $0, here the program, and the
        // two paths become $1 and $2. $$ stays the shell's own process number even for the
        // background command, so the child is told its real parent. $! is the child's number, and
        // wait keeps the shell alive until it is killed.
        parent.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("%1=$$ \"$0\" %2 \"$1\" \"$2\" & echo $!; wait")
                          .arg(QLatin1String(JetImport::kParentVariable), QLatin1String(JetImport::kChildOption)),
                      QStringLiteral(QF_PROGRAM), stuck, dir.filePath(QStringLiteral("out.mdb"))});
        QVERIFY(parent.waitForReadyRead(10000));
        const qint64 child = parent.readLine().trimmed().toLongLong();
        QVERIFY(child > 0);
        QTest::qWait(1000); // the child sets itself up and waits in the pipe
        // Without this a child that failed to start would pass the test, as it is not running
        // afterwards either.
        QVERIFY(running(child));
        // SIGKILL gives the shell no chance to pass anything on, so the child has to notice the
        // death by itself.
        parent.kill();
        QVERIFY(parent.waitForFinished(5000));
        // An orphan may stay a zombie for a while before it is reaped; running() already counts
        // that as ended.
        QTRY_VERIFY_WITH_TIMEOUT(!running(child), 5000);
        if (running(child))
            ::kill(pid_t(child), SIGKILL);
#endif
    }

    void convertedRowsAreChecked_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("says");
        // ord is the day written as a number, 2012-05-24 as 20120524, so the two columns must
        // agree within a row.
        QTest::newRow("ord of another day") << "update salary set ord = 20120525 where rowid = 2"
                                            << "数据表 salary 第 2 行的列 ord";
        QTest::newRow("no such date") << "update JK set jkdate = '2012-02-30' where rowid = 3"
                                      << "数据表 JK 第 3 行的列 jkdate";
        // The largest id that fits is 2147483647, which the awkward fixture carries through.
        QTest::newRow("id beyond 32 bits") << "update worker set id = 99999999999 where rowid = 4"
                                           << "数据表 worker 第 4 行的列 id";
        QTest::newRow("amount not a number") << "update salary set salary_day = 'x1' where rowid = 1"
                                             << "数据表 salary 第 1 行的列 salary_day";
        // 1e999 is too large for a double, and SQLite stores it as infinity.
        QTest::newRow("infinite amount") << "update JK set money = 1e999 where rowid = 1"
                                         << "数据表 JK 第 1 行的列 money";
        // Finite but too large: the awkward fixture's wage of 9000000000000 is accepted, so the
        // limit lies between that and 9.3e12.
        QTest::newRow("amount beyond money") << "update salary set salary_day = 9.3e12 where rowid = 3"
                                             << "数据表 salary 第 3 行的列 salary_day";
    }
    void convertedRowsAreChecked() {
        QFETCH(QString, change);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("new.mdb"));
        // Starts from a sound conversion, so the single changed value is the reason for the error.
        JetImport::convert(jetFixture("sample.mdb"), out);
        {
            // The block ends this connection before checkConverted looks at the file.
            Database db(out);
            db.open();
            db.exec(change);
        }
        const QString error = errorOf([&] { JetImport::checkConverted(out, jetFixture("sample.mdb")); });
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    // Damaged copies of a real file: each is converted whole and checked, or
    // refused with a message; the program itself never dies.
    void damagedFilesAreRefusedOrConvertedWhole() {
        const QByteArray original = fileBytes(jetFixture("sample.mdb"));
        QTemporaryDir dir;
        const QString jet = dir.filePath(QStringLiteral("damaged.mdb"));
        // A fixed seed gives the same damage in the same order each run; how far the run gets
        // depends on the machine's speed.
        QRandomGenerator rng(20261216);
        QElapsedTimer spent;
        spent.start();
        int tried = 0, refused = 0;
        // tools/attack-maintenance.sh sets a longer run.
        const qint64 runFor = qEnvironmentVariableIntValue("QUILLFEN_ATTACK_MS") > 0
                                  ? qEnvironmentVariableIntValue("QUILLFEN_ATTACK_MS")
                                  : 4000;
        // At the usual 4000 ms the loop ends after 300 files or when the time is up, whichever
        // comes first. A longer time lifts the limit of 300 and leaves the clock alone to decide.
        while ((tried < 300 || runFor > 4000) && spent.elapsed() < runFor) {
            QByteArray bytes = original;
            // One to eight flips. Two may hit the same bit and cancel out, and a flip may land in
            // unused space, so acceptance is a proper result too.
            const int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i)
                bytes[int(rng.bounded(bytes.size()))] ^= char(1 << rng.bounded(8));
            writeFile(jet, bytes);
            const QString out = dir.filePath(QStringLiteral("out%1.mdb").arg(tried));
            Maintenance::RowCounts counts;
            // An empty error means accepted. Then the row counts are compared and not the values,
            // since a flipped bit in a name can leave another readable name.
            const QString error = errorOf([&] { counts = JetImport::convert(jet, out); });
            if (!error.isEmpty()) {
                ++refused;
                QVERIFY2(error.contains(QDir::toNativeSeparators(jet)), qPrintable(error));
            } else {
                // What is accepted has every row, none twice.
                QCOMPARE(counts, (Maintenance::RowCounts{
                                     {"worker_class", 3}, {"worker", 4}, {"salary", 120}, {"JK", 3}, {"temp_ffb", 1}}));
            }
            QFile::remove(out);
            ++tried;
        }
        qInfo("%d damaged files, %d refused", tried, refused);
        // Low enough for a slow machine, but a loop that hardly ran does not count as a pass.
        QVERIFY(tried >= 3);
    }
};

QTEST_MAIN(TestJetImport)
#include "test_jetimport.moc"
