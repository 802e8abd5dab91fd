/*
 * Tests the import of employees and of day entries from table files into a temporary database. A
 * file goes through TableFile, which turns .xlsx or .csv into rows of text cells; ImportPlan then
 * checks those rows against the database and holds the result, with a problem text for each row it
 * refuses. Building a plan stores nothing: rows reach the worker and salary tables when write() is
 * called. Tests therefore look at the plan first, then at the count write() returns, then at what
 * is stored. Employees have to be in the database before a day plan is built, because rows are
 * matched to them by name.
 */
#include "data/datetext.h"
#include "data/dberror.h"
#include "import/importplan.h"
#include "import/tablefile.h"
#include "settle/closingstore.h"
#include "staff/staffstore.h"
#include "tempdb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {
// QF_TEST_DATA_DIR has to be defined by the build as a string literal, since it is joined to
// "/import/" at compile time.
QString fixture(const QString &name) {
    return QStringLiteral(QF_TEST_DATA_DIR "/import/") + name;
}
// This returns a value, so the QVERIFY and QCOMPARE macros, which leave by a bare return, can't be
// used here. An unreadable fixture ends the whole run through qFatal instead.
QList<QStringList> tableOf(const QString &file) {
    const TableFile::Table t = TableFile::read(fixture(file));
    if (!t.error.isEmpty())
        qFatal("%s", qPrintable(t.error));
    return t.rows;
}
// Fixes how nested braces are read: each inner brace is one row, even when a table has just a
// single row.
QList<QStringList> rows(std::initializer_list<QStringList> r) {
    return QList<QStringList>(r);
}
// A .xlsx of the given parts, as other programs than LibreOffice write them.
QString makeXlsx(const QString &dir, const QList<std::pair<QString, QByteArray>> &parts) {
    const QString path = dir + QStringLiteral("/odd.xlsx");
    int error = 0;
    // The file name is fixed, so ZIP_TRUNCATE makes a second call in the same directory start from
    // an empty archive rather than add to the earlier one.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        qFatal("cannot write %s", qPrintable(path));
    for (const auto &[name, content] : parts) {
        // The buffers of `parts` live until the archive is closed below.
        zip_source_t *src = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        // Once zip_file_add succeeds, the archive owns the source, so it must not be freed here.
        if (!src || zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("cannot add %s", qPrintable(name));
    }
    // libzip reads the sources and writes the file at this point, so the path is of use to a
    // reader only after the close has succeeded.
    if (zip_close(zip) != 0)
        qFatal("cannot close %s", qPrintable(path));
    return path;
}

// The titles in the usual order, which is also the order assumed for a table without a title row.
// The rows in cells_data() follow it by position, so a change here means changing them too.
const QStringList kDayHead{"日期", "姓名", "计费方式", "单价", "工作量", "今日工资"};

// The problems of a plan as "line: text".
QStringList problems(const ImportPlan &plan) {
    QStringList out;
    for (const ImportPlan::Row &r : plan.rows()) {
        if (!r.problem.isEmpty())
            out << QStringLiteral("%1: %2").arg(r.line).arg(r.problem);
    }
    return out;
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data isn't run by itself
// but fills the table for the test of the same name, which then runs once per row and fetches the
// columns by their exact names. The helpers stay above "private slots" so that they aren't taken
// for tests.
class TestImportPlan : public QObject {
    Q_OBJECT

    // Salary rows as "day name unt price qty wage", in day and name order.
    QStringList salaryRows(Database &db) {
        QStringList out;
        QSqlQuery q = db.exec(QStringLiteral("select s.day, w.name_worker, s.unt, s.salary_unt, s.worknum, s.salary_day"
                                             " from salary s join worker w on w.id = s.id order by s.ord, w.id"));
        while (q.next()) {
            // The day is parsed and formatted again, so the expected strings don't depend on how
            // the column spells it. The three texts go in with one arg() call, which keeps a "%"
            // inside a name from being taken as a placeholder. The doubles print without trailing
            // zeros, as in "1.5 10 15".
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(DateText::dayText(DateText::fromDayText(q.value(0).toString())), q.value(1).toString(),
                            q.value(2).toString())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble())
                       .arg(q.value(5).toDouble());
        }
        return out;
    }

    // Stores the forty employees that the day fixtures refer to. Tests rely on the ids this gives:
    // 1 is 张三 and 40 is 吴丽.
    void importEmployees(TempDb &t) {
        const ImportPlan plan = ImportPlan::employees(t.db(), tableOf(QStringLiteral("employees.xlsx")));
        QCOMPARE(plan.fileProblem(), QString());
        QCOMPARE(plan.write(t.db(), false), 40);
    }

private slots:
    // What a clerk saves from LibreOffice: forty employees, then two hundred
    // entries of which three are wrong.
    void spreadsheetFromLibreOffice() {
        TempDb t;
        // With 车工 already there, the plan should report just the other two job types of the file
        // as new; after the write the table holds 1 + 2 = 3.
        t.addClass(1, QStringLiteral("车工"));
        const ImportPlan staff = ImportPlan::employees(t.db(), tableOf(QStringLiteral("employees.xlsx")));
        QCOMPARE(staff.rows().size(), 40);
        QCOMPARE(problems(staff), QStringList());
        QCOMPARE(staff.newJobTypes(), (QStringList{QStringLiteral("钳工"), QStringLiteral("包装")}));
        // The new employees and job types exist only in the plan so far; the table is still empty.
        QCOMPARE(t.count(QStringLiteral("worker")), 0);
        QCOMPARE(staff.write(t.db(), false), 40);
        QCOMPARE(t.count(QStringLiteral("worker_class")), 3);
        const QList<StaffMember> members = StaffStore(t.db()).staff();
        QCOMPARE(members.size(), 40);
        QCOMPARE(members.first().name, QStringLiteral("张三"));
        QCOMPARE(members.first().className, QStringLiteral("车工"));
        QCOMPARE(members.at(1).className, QStringLiteral("钳工"));

        // Built after the employees are written, as names are looked up while the plan is made;
        // otherwise every row would have an unknown name.
        const ImportPlan days = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days.xlsx")));
        QCOMPARE(days.rows().size(), 200);
        // Three kinds of error, each reported with its line in the file: a name that isn't on the
        // staff, a quantity written as a word, and 31 November. They don't stop the others: 200 -
        // 3 = 197 rows are imported.
        QCOMPARE(problems(days),
                 (QStringList{QStringLiteral("19: 没有这名员工"), QStringLiteral("90: 工作量不是有效的数字：八"),
                              QStringLiteral("152: 日期无法识别：2026-11-31")}));
        QCOMPARE(days.importCount(false), 197);
        QVERIFY(days.summary(false).contains(QStringLiteral("3 行有错误不导入")));
        QCOMPARE(t.count(QStringLiteral("salary")), 0); // nothing before it is confirmed
        QCOMPARE(days.write(t.db(), false), 197);
        QCOMPARE(t.count(QStringLiteral("salary")), 197);
        const QStringList stored = salaryRows(t.db());
        QVERIFY(stored.contains(QStringLiteral("2026-11-02 张三 计件 1.5 10 15")));
        // A piece-rate row without its day wage gets price x quantity.
        QVERIFY(stored.contains(QStringLiteral("2026-11-02 张小红 计件 2 17 34")));
        // A fixed monthly wage is stored as given, with price and quantity 0, and isn't recomputed
        // as 0 x 0.
        QVERIFY(stored.contains(QStringLiteral("2026-11-02 王小红 月固定工资 0 0 150")));
    }

    // Parts written differently from LibreOffice: another prefix for the
    // relationships, the sheet under another name, inline and rich-text strings
    // (phonetic runs left out), cells without references, an empty first row,
    // styled rows without values at the end, a date as ISO text.
    void xlsxAsOthersWriteIt() {
        QTemporaryDir dir;
        // The sheet is found through its relationship id, rId7, and not through a fixed path. The
        // prefix "rel" is bound to the relationships namespace, so a reader that looks for the
        // literal "r:id" would miss it.
        const QByteArray workbook =
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
            " xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"工资\" sheetId=\"1\" rel:id=\"rId7\"/></sheets></workbook>";
        // rId1 comes first and points to another part, so taking the first relationship would
        // fail. The target of rId7 starts with a slash and is thus counted from the root of the
        // package, not from the folder xl.
        const QByteArray rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"x\" Target=\"styles.xml\"/>"
            "<Relationship Id=\"rId7\" Type=\"y\" Target=\"/xl/worksheets/days.xml\"/></Relationships>";
        // Shared string 0 is 姓名. String 1 is made of two runs that must be joined to 张三, without
        // the phonetic text in rPh.
        const QByteArray shared =
            QStringLiteral(
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<si><t>姓名</t></si><si><r><t>张</t></r><r><t>三</t></r><rPh><t>ちょう</t></rPh></si></sst>")
                .toUtf8();
        // Row 2 comes first, so row 1 has to appear as an empty row to keep the line numbers
        // right. Its first two cells have no reference and take columns A and B; F2 then jumps
        // ahead and leaves C to E blank. The styled row 1048576 must not make the table a million
        // rows long.
        const QByteArray sheet =
            QStringLiteral(
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                "<row r=\"2\"><c t=\"inlineStr\"><is><t>日期</t></is></c><c t=\"s\"><v>0</v></c>"
                "<c r=\"F2\" t=\"inlineStr\"><is><t>今日工资</t></is></c></row>"
                "<row r=\"3\"><c r=\"A3\" t=\"d\"><v>2026-11-03T00:00:00</v></c><c r=\"B3\" t=\"s\"><v>1</v></c>"
                "<c r=\"F3\"><v>12.5</v></c></row>"
                "<row r=\"4\"><c r=\"A4\"><v>46329.5</v></c><c r=\"B4\" t=\"s\"><v>1</v></c><c r=\"F4\" "
                "t=\"e\"><v>#VALUE!</v></c></row>"
                "<row r=\"5\" s=\"3\"/><row r=\"1048576\" s=\"3\"><c r=\"A1048576\" s=\"3\"/></row>"
                "</sheetData></worksheet>")
                .toUtf8();
        const QString file = makeXlsx(dir.path(), {{"xl/workbook.xml", workbook},
                                                   {"xl/_rels/workbook.xml.rels", rels},
                                                   {"xl/sharedStrings.xml", shared},
                                                   {"xl/worksheets/days.xml", sheet}});
        const TableFile::Table t = TableFile::read(file);
        QCOMPARE(t.error, QString());
        // The reader hands on the text of the cells as it stands, with the time, the day number
        // and the error value included. Making sense of them is left to ImportPlan.
        QCOMPARE(t.rows, (QList<QStringList>{{},
                                             {"日期", "姓名", "", "", "", "今日工资"},
                                             {"2026-11-03T00:00:00", "张三", "", "", "", "12.5"},
                                             {"46329.5", "张三", "", "", "", "#VALUE!"}}));
        TempDb db;
        db.addWorker(1, QStringLiteral("张三"));
        const ImportPlan plan = ImportPlan::dayEntries(db.db(), t.rows);
        QCOMPARE(problems(plan), QStringList{QStringLiteral("4: 今日工资不是有效的数字：#VALUE!")});
        QCOMPARE(plan.rows().first().day, QDate(2026, 11, 3));
        // The cell holds 46329.5: day number 46329 is 3 November 2026, and the half day after the
        // point is dropped.
        QCOMPARE(plan.rows().at(1).day, QDate(2026, 11, 3));
    }

    void csvCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("plain, CRLF") << "a,b\r\nc,d\r\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        // The comma inside quotes doesn't split the cell, and a doubled quote stands for one quote
        // character.
        QTest::newRow("quoted comma and quote") << "\"1,200\",\"say \"\"hi\"\"\"\n"
                                                << QList<QStringList>{{"1,200", "say \"hi\""}};
        QTest::newRow("line break in quotes") << "\"a\nb\",c" << QList<QStringList>{{"a\nb", "c"}};
        // The separator isn't passed in, so splitCsv() has to find out from the text whether it is
        // a comma, a semicolon or a tab.
        QTest::newRow("semicolons") << "日期;姓名\n2026-11-3;张三"
                                    << QList<QStringList>{{"日期", "姓名"}, {"2026-11-3", "张三"}};
        QTest::newRow("tabs") << "日期\t姓名\n2026-11-3\t张三"
                              << QList<QStringList>{{"日期", "姓名"}, {"2026-11-3", "张三"}};
        // Blank cells after "a" are kept so that the columns stay in place, while rows at the end
        // with nothing but blank cells are dropped.
        QTest::newRow("empty cells, trailing blank rows") << "a,,\n,,\n\n" << QList<QStringList>{{"a", "", ""}};
        QTest::newRow("no final line break") << "a,b" << QList<QStringList>{{"a", "b"}};
    }
    void csvCells() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(TableFile::splitCsv(text), rows);
    }

    void unreadable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Empty bytes are a marker for unreadable(): it then builds a valid zip that holds only
        // hello.txt, so the zip opens but has no workbook in it.
        QTest::newRow("zip without a workbook") << QByteArray() << "这个文件不是 Excel 工作簿（.xlsx）";
        // Begins with the signature of a zip entry, so the file looks like an archive but can't be
        // opened as one.
        QTest::newRow("broken zip") << QByteArray("PK\x03\x04garbage") << "无法读取这个文件";
    }
    void unreadable() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QString path = dir.path() + QStringLiteral("/x.xlsx");
        if (bytes.isEmpty()) {
            path = makeXlsx(dir.path(), {{"hello.txt", "hello"}});
        } else {
            // The file object lives only in this block; leaving it closes the file and flushes the
            // bytes to disk before read() opens the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const TableFile::Table t = TableFile::read(path);
        // Only the start is compared, so the message may go on with details of the failure.
        QVERIFY2(t.error.startsWith(error), qPrintable(t.error));
        QVERIFY(t.rows.isEmpty());
    }

    // The same rows saved as .csv give the same checks.
    void csvLikeXlsx() {
        TempDb t;
        importEmployees(t);
        const ImportPlan x = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days.xlsx")));
        const ImportPlan c = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days.csv")));
        // Has to come before the loop: a failed QCOMPARE leaves the test, which keeps the index
        // within both lists.
        QCOMPARE(c.rows().size(), x.rows().size());
        for (int i = 0; i < c.rows().size(); ++i) {
            // Takes the second to the fifth cell as text. Date and wage are compared as parsed
            // values below, since the two formats may spell them differently.
            QCOMPARE(c.rows()[i].cells.mid(1, 4), x.rows()[i].cells.mid(1, 4));
            QCOMPARE(c.rows()[i].day, x.rows()[i].day);
            QCOMPARE(c.rows()[i].wage, x.rows()[i].wage);
            QCOMPARE(c.rows()[i].problem, x.rows()[i].problem);
        }
    }

    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QFile f(fixture(QStringLiteral("days-gb18030.csv")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray gb = f.readAll();
        // One fixture serves for all encodings: its decoded text is encoded again for the other
        // rows, so all four must give the same three entries. A wrong decoding here would show in
        // encodings(), which compares with fixed texts.
        const QString text = TableFile::decodeText(gb);
        QTest::newRow("GB18030") << gb;
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" + text.toUtf8());
        QByteArray utf16("\xFF\xFE");
        // text.size() counts 16-bit units, hence the factor 2 for bytes. They are copied in the
        // byte order of the machine, which fits the little-endian mark FF FE on a little-endian
        // one.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with its mark") << utf16;
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        TempDb t;
        importEmployees(t);
        const TableFile::Table table = TableFile::readCsv(bytes);
        // The title row is still part of the table; ImportPlan takes it off. Comparing it first
        // shows a wrong decoding directly, before it turns into unknown columns or names.
        QCOMPARE(table.rows.first(), kDayHead);
        const ImportPlan plan = ImportPlan::dayEntries(t.db(), table.rows);
        QCOMPARE(problems(plan), QStringList());
        QCOMPARE(plan.write(t.db(), false), 3);
        QCOMPARE(salaryRows(t.db()), (QStringList{QStringLiteral("2026-11-09 张三 计件 1.5 12 18"),
                                                  QStringLiteral("2026-11-09 张小红 月固定工资 0 0 150"),
                                                  QStringLiteral("2026-11-09 张建国 计件 2 7 14")}));
    }

    // An employee who has a row on the day: the clerk chooses to replace it or to skip it.
    void enteredDay_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("stored");
        // Only 张三 differs between the two cases. The other two have no row on that day and are
        // imported either way.
        QTest::newRow("skip") << false
                              << QStringList{QStringLiteral("2026-11-09 张三 计时 3 4 12"),
                                             QStringLiteral("2026-11-09 张小红 月固定工资 0 0 150"),
                                             QStringLiteral("2026-11-09 张建国 计件 2 7 14")};
        QTest::newRow("replace") << true
                                 << QStringList{QStringLiteral("2026-11-09 张三 计件 1.5 12 18"),
                                                QStringLiteral("2026-11-09 张小红 月固定工资 0 0 150"),
                                                QStringLiteral("2026-11-09 张建国 计件 2 7 14")};
    }
    void enteredDay() {
        QFETCH(bool, replace);
        QFETCH(QStringList, stored);
        TempDb t;
        importEmployees(t);
        t.addSalary(1, QStringLiteral("2026-11-09"), QStringLiteral("计时"), 3, 4, 12);
        // Another employee's row that day is not the import's to touch.
        t.addSalary(40, QStringLiteral("2026-11-09"), QStringLiteral("计件"), 1, 1, 1);
        const ImportPlan plan = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days-gb18030.csv")));
        // The plan counts only employees of the file who already have a row that day. 吴丽 has one
        // too but isn't in the file, so the count is 1 and not 2.
        QCOMPARE(plan.enteredCount(), 1);
        QVERIFY(plan.rows().first().entered);
        QCOMPARE(plan.importCount(replace), replace ? 3 : 2);
        QCOMPARE(plan.write(t.db(), replace), replace ? 3 : 2);
        stored.insert(1, QStringLiteral("2026-11-09 吴丽 计件 1 1 1"));
        // Both lists are sorted as text because the query orders by worker id, which puts 吴丽 (40)
        // last, while the expected row was inserted at position 1.
        std::sort(stored.begin(), stored.end());
        QStringList now = salaryRows(t.db());
        std::sort(now.begin(), now.end());
        QCOMPARE(now, stored);
    }

    // 张三's day was entered as work lines: his day row is their sum. Replacing it
    // by the import takes the lines with it (the output report would count them,
    // the payroll not); skipping keeps both. A team's share is refused, writing nothing.
    void replacedDayTakesItsWorkLines_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("team");
        QTest::newRow("skip") << false << 0;
        QTest::newRow("replace") << true << 0;
        QTest::newRow("replace a team's share") << true << 5;
    }
    void replacedDayTakesItsWorkLines() {
        QFETCH(bool, replace);
        QFETCH(int, team);
        TempDb t;
        importEmployees(t);
        // The day row must agree with the two lines added below: each is 5 x 2 = 10, which
        // together give quantity 10 at price 2 and a wage of 20.
        t.addSalary(1, QStringLiteral("2026-11-09"), QStringLiteral("计件明细"), 2, 10, 20);
        const QString insertLine =
            QStringLiteral("insert into work_line (id, day, seq, item_id, quantity, price, amount,"
                           " note, team_id) values (?, '2026-11-09', ?, 1, 5, 2, 10, '', ?)");
        t.db().exec(insertLine, {1, 1, QVariant()});
        // A team id of 0 in the test data stands for no team and is stored as null. Just the
        // second line gets the team, so one shared line among several is enough for the
        // replacement to be refused.
        t.db().exec(insertLine, {1, 2, team ? QVariant(team) : QVariant()});
        // Another employee's lines that day are not the import's to touch.
        t.db().exec(insertLine, {40, 1, QVariant()});
        const ImportPlan plan = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days-gb18030.csv")));
        const ImportPlan::Row &first = plan.rows().first();
        QVERIFY(first.entered);
        // The text shown to the clerk names what replacing costs: the wage worked out as 1.5 x 12
        // = 18 and the two work lines that go with the old row. It is the same for the team case,
        // which is refused only by write().
        QCOMPARE(ImportPlan::resultText(first, true),
                 QStringLiteral("当天已录入，替换（今日工资按单价×工作量算出：18；当天的 2 条计件明细一并删除）"));
        QCOMPARE(ImportPlan::resultText(first, false), QStringLiteral("当天已录入，跳过"));
        const auto lines = [&t] {
            return t.db().scalar(QStringLiteral("select count(*) from work_line where id = 1")).toInt();
        };
        const QStringList before = salaryRows(t.db());
        if (team) {
            // Turns the outcome into a text: the message of the DbError, or an empty string if
            // write() goes through, which then fails the comparison below.
            const QString error = [&] {
                try {
                    plan.write(t.db(), replace);
                } catch (const DbError &e) {
                    return e.message();
                }
                return QString();
            }();
            QCOMPARE(error, QStringLiteral("第 2 行：张三 在 2026/11/9 有集体计件，不能用导入替换。"
                                           "请先在他的计件明细中删除集体计件，再导入。"));
            // The other two employees of the file could be imported without trouble, but the
            // refusal covers the whole write, so their rows must be missing as well.
            QCOMPARE(salaryRows(t.db()), before);
            QCOMPARE(lines(), 2);
        } else {
            QCOMPARE(plan.write(t.db(), replace), replace ? 3 : 2);
            QCOMPARE(lines(), replace ? 0 : 2);
            QVERIFY(salaryRows(t.db()).contains(replace ? QStringLiteral("2026-11-09 张三 计件 1.5 12 18")
                                                        : QStringLiteral("2026-11-09 张三 计件明细 2 10 20")));
        }
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from work_line where id = 40")).toInt(), 1);
    }

    // One cell at a time, by the rules of the day grid.
    void cells_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("wage");
        const QString day = QStringLiteral("2026-11-03");
        const QString n = QStringLiteral("张三");
        // The wage left blank is worked out for piece rate: 1.5 x 10 = 15.
        QTest::newRow("plain") << QStringList{day, n, "计件", "1.5", "10", ""} << ""
                               << "15";
        QTest::newRow("full-width digits") << QStringList{day, n, "计件", "１.５", "１０", "15"} << ""
                                           << "15";
        QTest::newRow("thousands") << QStringList{day, n, "月固定工资", "", "", "1,200.50"} << ""
                                   << "1200.5";
        // Price and quantity are there, but 3 x 4 is worked out only for a billing method that
        // pays by quantity. The wage stays 0 and the row is still valid, as it has values to
        // store.
        QTest::newRow("fixed wage not computed") << QStringList{day, n, "月固定工资", "3", "4", ""} << ""
                                                 << "0";
        QTest::newRow("no billing method not computed") << QStringList{day, n, "", "3", "4", ""} << ""
                                                        << "0";
        // A wage in the file wins over the product: 3 x 4 would be 12, but 11 is kept.
        QTest::newRow("wage kept as given") << QStringList{day, n, "计件", "3", "4", "11"} << ""
                                            << "11";
        QTest::newRow("not a number") << QStringList{day, n, "计件", "1.5", "十", ""} << "工作量不是有效的数字：十"
                                      << "0";
        QTest::newRow("negative") << QStringList{day, n, "计件", "-2", "3", ""} << "单价不能是负数：-2"
                                  << "0";
        QTest::newRow("beyond an amount") << QStringList{day, n, "", "", "", "99999999999999"}
                                          << "今日工资 99999999999999 超出金额范围（不能超过约 9.2 万亿），没有录入。"
                                          << "0";
        // Each factor is well within the limit; only their product, about 100 万亿, is beyond 9.2
        // 万亿. The product therefore needs its own check, with a message that shows both factors.
        QTest::newRow("product beyond")
            << QStringList{day, n, "计件", "9999999", "9999999", ""}
            << "单价×工作量（9999999 × 9999999）超出金额范围（不能超过约 9.2 万亿），没有录入。"
            << "0";
        QTest::newRow("no values") << QStringList{day, n, "", "", "", ""} << "没有要录入的数值"
                                   << "0";
        QTest::newRow("slashes") << QStringList{"2026/11/3", n, "", "", "", "5"} << ""
                                 << "5";
        QTest::newRow("Chinese date") << QStringList{"2026年11月3日", n, "", "", "", "5"} << ""
                                      << "5";
        QTest::newRow("compact date") << QStringList{"20261103", n, "", "", "", "5"} << ""
                                      << "5";
        QTest::newRow("day number") << QStringList{"46329", n, "", "", "", "5"} << ""
                                    << "5";
        QTest::newRow("with a time") << QStringList{"2026-11-03 00:00:00", n, "", "", "", "5"} << ""
                                     << "5";
        // A problem with the date, the name or the period leaves the parsed wage in place, so 5 is
        // expected here and in the refused rows below, unlike the 0 after a bad number.
        QTest::newRow("no such day") << QStringList{"2026-02-30", n, "", "", "", "5"} << "日期无法识别：2026-02-30"
                                     << "5";
        // 张三丰 begins with the name of an existing employee, so a match on part of a name would
        // wrongly accept it.
        QTest::newRow("unknown name") << QStringList{day, "张三丰", "", "", "", "5"} << "没有这名员工"
                                      << "5";
        QTest::newRow("two of a name") << QStringList{day, "李四", "", "", "", "5"} << "有 2 名员工同名，无法区分"
                                       << "5";
        // 王五 left on 2 November. An entry for the 3rd is refused, while the next case shows that
        // the leaving day itself can still be entered.
        QTest::newRow("left before") << QStringList{day, "王五", "", "", "", "5"} << "已于 2026/11/2 离职"
                                     << "5";
        QTest::newRow("left that day") << QStringList{"2026-11-02", "王五", "", "", "", "5"} << ""
                                       << "5";
        QTest::newRow("closed period") << QStringList{"2026-10-15", n, "", "", "", "5"}
                                       << "2026年10月已结账，不能修改。如需修改请先反结账。"
                                       << "5";
    }
    void cells() {
        QFETCH(QStringList, row);
        QFETCH(QString, problem);
        QFETCH(QString, wage);
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("李四"));
        t.addWorker(4, QStringLiteral("王五"));
        // Leaving day and closing are set before the plan is made, since the checks run while it
        // is built. Both apply in every case, so the other dates must lie after October 2026.
        StaffStore(t.db()).setLeftDay({4}, QDate(2026, 11, 2));
        ClosingStore(t.db()).close(QDate(2026, 10, 1), QDate(2026, 10, 31));
        const ImportPlan plan = ImportPlan::dayEntries(t.db(), {kDayHead, row});
        QCOMPARE(plan.rows().size(), 1);
        QCOMPARE(plan.rows().first().problem, problem);
        QCOMPARE(plan.rows().first().wage.general(), wage);
        // A row with a problem is passed over by write() without an exception and just isn't
        // counted.
        QCOMPARE(plan.write(t.db(), false), problem.isEmpty() ? 1 : 0);
    }

    void sameDayTwice() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        const ImportPlan plan = ImportPlan::dayEntries(
            t.db(), rows({kDayHead, {"2026-11-03", "张三", "", "", "", "5"}, {"2026/11/3", "张三", "", "", "", "6"}}));
        // The two dates are spelled differently, so duplicates are found by the parsed day. The
        // first row stays valid and only the later one is refused, even though the wages differ.
        QCOMPARE(problems(plan), QStringList{QStringLiteral("3: 与第 2 行同一天同一人")});
    }

    void columnsByTitle() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        // Other order, an extra column, no 计费方式.
        ImportPlan plan = ImportPlan::dayEntries(
            t.db(), rows({{"备注", "姓名", "今日工资", "日期"}, {"x", "张三", "7", "2026-11-03"}}));
        // Columns are found by title, the unknown 备注 is ignored, and the missing optional columns
        // count as blank.
        QCOMPARE(problems(plan), QStringList());
        QCOMPARE(plan.rows().first().wage.general(), QStringLiteral("7"));
        QCOMPARE(plan.rows().first().day, QDate(2026, 11, 3));
        // No title row: the usual order.
        plan = ImportPlan::dayEntries(t.db(), rows({{"2026-11-03", "张三", "计件", "2", "3", ""}}));
        QCOMPARE(problems(plan), QStringList());
        // The first row holds no titles, so it is read as an entry and not skipped; its wage is 2
        // x 3 = 6.
        QCOMPARE(plan.rows().first().wage.general(), QStringLiteral("6"));
        plan = ImportPlan::dayEntries(t.db(), rows({{"姓名", "工作量"}, {"张三", "3"}}));
        // With a title row that lacks a required column, the whole file is refused: the problem
        // belongs to the file and not to a row, and write() stores nothing.
        QCOMPARE(plan.fileProblem(), QStringLiteral("表头缺少「日期」列"));
        QCOMPARE(plan.write(t.db(), true), 0);
    }

    void employeeChecks() {
        TempDb t;
        t.addWorker(1, QStringLiteral("张三"));
        const ImportPlan plan = ImportPlan::employees(t.db(), rows({{"姓名", "工种"},
                                                                    {"张三", "车工"},
                                                                    {"李四", "未分类"},
                                                                    {"", "车工"},
                                                                    {"李四", ""},
                                                                    {"王五", "车工"}}));
        QCOMPARE(problems(plan), (QStringList{QStringLiteral("2: 已有同名员工"), QStringLiteral("4: 姓名为空"),
                                              QStringLiteral("5: 与第 3 行同名")}));
        // 未分类 means no job type: it isn't listed as new, and 李四 gets class id 0 below. 车工 is
        // listed once although several rows use it.
        QCOMPARE(plan.newJobTypes(), QStringList{QStringLiteral("车工")});
        QCOMPARE(plan.write(t.db(), false), 2);
        const QList<StaffMember> staff = StaffStore(t.db()).staff();
        // 张三 from the start plus the two that were written, 李四 and 王五.
        QCOMPARE(staff.size(), 3);
        QCOMPARE(staff.at(1).name, QStringLiteral("李四"));
        QCOMPARE(staff.at(1).classId, 0);
        QCOMPARE(staff.at(2).className, QStringLiteral("车工"));
    }

    // A failure on the way leaves the data as it was: no job type, no employee, no day.
    void allOrNothing() {
        TempDb t;
        // Makes the database refuse the insert of one employee from the file, so that write()
        // fails on a row the plan had found correct.
        t.refuse(QStringLiteral("no_wang"), QStringLiteral("INSERT"), QStringLiteral("worker"),
                 QStringLiteral("NEW.name_worker = '王三'"));
        const ImportPlan staff = ImportPlan::employees(t.db(), tableOf(QStringLiteral("employees.csv")));
        QVERIFY_THROWS_EXCEPTION(DbError, staff.write(t.db(), false));
        QCOMPARE(t.count(QStringLiteral("worker")), 0);
        QCOMPARE(t.count(QStringLiteral("worker_class")), 0);
        t.dropRefusal(QStringLiteral("no_wang"), QStringLiteral("worker"));
        // The same plan is written again: a failed write() leaves the plan usable, and all forty
        // rows go in once the refusal is gone.
        QCOMPARE(staff.write(t.db(), false), 40);

        t.refuse(QStringLiteral("no_fifth"), QStringLiteral("INSERT"), QStringLiteral("salary"),
                 QStringLiteral("NEW.ord = 20261106"));
        // Needs the employees stored just above. A refused salary row must then take back the days
        // already inserted in the same write.
        const ImportPlan days = ImportPlan::dayEntries(t.db(), tableOf(QStringLiteral("days.csv")));
        QVERIFY_THROWS_EXCEPTION(DbError, days.write(t.db(), false));
        QCOMPARE(t.count(QStringLiteral("salary")), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestImportPlan)
#include "test_importplan.moc"
