// The change log: every write of the stores leaves its entries in the same
// transaction, with before and after; a write rolled back leaves none; the log
// is searched newest first by time, employee, action and desk. Runs on SQLite
// and on the server.

#include "adjust/jkstore.h"
#include "daily/daysheet.h"
#include "daily/daystore.h"
#include "data/changelog.h"
#include "data/database.h"
#include "import/importplan.h"
#include "payout/bankstore.h"
#include "payout/payoutfile.h"
#include "settle/closingstore.h"
#include "settle/netpaystore.h"
#include "staff/sqlrows.h"
#include "staff/staffstore.h"
#include "tempdb.h"
#include "worklines/finalprice.h"
#include "worklines/pricestore.h"
#include "worklines/worklinestore.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The log as "action|employee|day|row|fields|note", in the order written.
QStringList logRows(Database &db, qint64 after = 0) {
    // Sorted by rowid, the order of writing, and not by time, since entries of one transaction may
    // lie too close together to tell apart. Passing an earlier lastLogId as after leaves the
    // entries written since.
    return sqlRows(db,
                   QStringLiteral("select action, worker_name, day, row_ref, fields, note from change_log"
                                  " where rowid > ? order by rowid"),
                   {after});
}

// A mark to read before a write and hand to logRows after it. An empty log gives 0 instead of
// null, and a mark of 0 selects the whole log.
qint64 lastLogId(Database &db) {
    return db.scalar(QStringLiteral("select coalesce(max(rowid), 0) from change_log")).toLongLong();
}

// Expected fields go through the same encoder as the log, so the tests compare names, values and
// their order without spelling out the format. The encoding itself is checked in
// fieldsComeBackAsWritten.
QString fields(const QList<ChangeLog::Field> &f) {
    return ChangeLog::encodeFields(f);
}

// 1 张三 (车工), 2 李四 (车工), 3 王五; 2026-03-12: 张三 and 李四 entered.
void fillWorkshop(TempDb &t) {
    // These rows are put in without log entries, which lets the tests compare the whole log with
    // what one write left. The wages of 15 and 40 and the reward of 10 make up the 65.00 that a
    // closing of March reports.
    t.addClass(1, QStringLiteral("车工"));
    t.addWorker(1, QStringLiteral("张三"), 1);
    t.addWorker(2, QStringLiteral("李四"), 1);
    t.addWorker(3, QStringLiteral("王五"));
    t.addSalary(1, QStringLiteral("2026-03-12"), QStringLiteral("件"), 1.5, 10, 15);
    t.addSalary(2, QStringLiteral("2026-03-12"), QStringLiteral("件"), 2, 20, 40);
    // The reward has number 1 and belongs to 李四, so the next ones added get 2 and 3.
    t.addJk(1, 2, 10, QStringLiteral("2026-03-12"), QStringLiteral("全勤"));
}

// Chooses the branch in everyWriteLogsItself. Each value has one data row there and one case in
// the switch, and a new value needs both.
enum class Write {
    AddWorker,
    RenameWorker,
    MoveWorker,
    DeleteWorker,
    Leave,
    Rejoin,
    JobTypes,
    AddReward,
    ModifyReward,
    RemoveReward,
    Close,
    Reopen,
    ImportStaff,
    ImportDays
};

} // namespace

// Lets a Write be kept as a test data column, which goes through QVariant. The macro has to stand
// outside the namespace, after the enum.
Q_DECLARE_METATYPE(Write)

class TestChangeLog : public QObject {
    Q_OBJECT
private slots:
    // A day's save logs one entry per row it changed, with the four values
    // before and after, and nothing for rows it left as they were.
    void daySaveLogsTheRowsItChanged() {
        TempDb t;
        fillWorkshop(t);
        t.addWorker(4, QStringLiteral("赵六"));
        t.addSalary(4, QStringLiteral("2026-03-12"), QStringLiteral("月"), 0, 0, 100);
        // Five seconds of slack are allowed here and again at the upper end, so that the check of
        // the entry times does not hang on the exact moment.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
        DayStore store(t.db());
        // 张三 as he was, 李四 a new quantity and wage, 王五 new, 赵六 emptied.
        store.saveDay(QStringLiteral("2026-03-12"), 20260312,
                      {{1, QStringLiteral("件"), 1.5, 10, 15},
                       {2, QStringLiteral("件"), 2, 25, 50},
                       {3, QStringLiteral("米"), 0.5, 7, 3.5}},
                      QByteArray(), {1, 2, 3, 4});
        const QString day = QStringLiteral("2026-03-12");
        // A changed row lists all four values, including those that stayed the same, such as 件 for
        // 李四. A new row has empty texts before, a removed one empty texts after, so the stored 0
        // of 赵六 reads "0" and not empty. 张三 was saved with his old values and has no entry.
        QCOMPARE(logRows(t.db()), (QStringList{QStringLiteral("保存日工资|李四|%1||%2|")
                                                   .arg(day, fields({{"计费方式", "件", "件"},
                                                                     {"单价", "2", "2"},
                                                                     {"工作量", "20", "25"},
                                                                     {"今日工资", "40", "50"}})),
                                               QStringLiteral("保存日工资|王五|%1||%2|")
                                                   .arg(day, fields({{"计费方式", "", "米"},
                                                                     {"单价", "", "0.5"},
                                                                     {"工作量", "", "7"},
                                                                     {"今日工资", "", "3.5"}})),
                                               QStringLiteral("保存日工资|赵六|%1||%2|")
                                                   .arg(day, fields({{"计费方式", "月", ""},
                                                                     {"单价", "0", ""},
                                                                     {"工作量", "0", ""},
                                                                     {"今日工资", "100", ""}}))}));
        // Who and when: this desk, the system's user (the server's role), now.
        const QList<ChangeLog::Stored> found = ChangeLog(t.db()).find({});
        QCOMPARE(found.size(), 3);
        for (const ChangeLog::Stored &s : found) {
            // No desk name was set here, so the entries carry the host name of the machine.
            QCOMPARE(s.desk, QSysInfo::machineHostName());
            QCOMPARE(s.user, t.isServer() ? QStringLiteral("quillfen") : ChangeLog::systemUser());
            QVERIFY2(s.when.toUTC() >= before && s.when.toUTC() <= QDateTime::currentDateTimeUtc().addSecs(5),
                     qPrintable(s.timeText));
            // The time is kept as UTC text, marked by the Z at its end, so desks do not depend on
            // each other's time zone.
            QVERIFY(s.timeText.endsWith(QLatin1Char('Z')));
        }
        QCOMPARE(found[0].entry.workerId, 4); // newest first: the last written
        // The fields keep the order in which they were recorded, so index 3 is the day wage.
        QCOMPARE(found[0].entry.fields[3], (ChangeLog::Field{"今日工资", "100", ""}));

        // The same day saved again unchanged logs nothing.
        const qint64 last = lastLogId(t.db());
        store.saveDay(day, 20260312,
                      {{1, QStringLiteral("件"), 1.5, 10, 15},
                       {2, QStringLiteral("件"), 2, 25, 50},
                       {3, QStringLiteral("米"), 0.5, 7, 3.5}},
                      QByteArray(), {1, 2, 3, 4});
        QCOMPARE(logRows(t.db(), last), QStringList{});
    }

    // Each store's writes, the entries they leave.
    void everyWriteLogsItself_data() {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QStringList>("expected");
        // Builds an expected line with the six columns in the order logRows selects them. The two
        // must be changed together.
        const auto row = [](const QString &action, const QString &name, const QString &day, const QString &ref,
                            const QList<ChangeLog::Field> &f, const QString &note = QString()) {
            return QStringList{action, name, day, ref, fields(f), note}.join(QLatin1Char('|'));
        };
        // The workshop has employees 1 to 3, so the new one gets number 4. The job type is logged
        // by its name and not by its id.
        QTest::newRow("new employee") << Write::AddWorker
                                      << QStringList{row("新增员工", "孙七", "", "员工编号 4",
                                                         {{"姓名", "", "孙七"}, {"工种", "", "车工"}})};
        // The entry is filed under the new name, and the old one remains in the field. The job
        // type is missing because the update did not touch it.
        QTest::newRow("renamed") << Write::RenameWorker
                                 << QStringList{
                                        row("修改员工", "张三丰", "", "员工编号 1", {{"姓名", "张三", "张三丰"}})};
        // Here a job type is passed, so both fields are logged, the name too although it is the
        // same before and after.
        QTest::newRow("moved to another job type")
            << Write::MoveWorker
            << QStringList{row("修改员工", "王五", "", "员工编号 3", {{"姓名", "王五", "王五"}, {"工种", "", "车工"}})};
        // All three fields are listed although 王五 had neither a job type nor a leaving day. An
        // empty pair records that there was nothing to lose.
        QTest::newRow("deleted") << Write::DeleteWorker
                                 << QStringList{row("删除员工", "王五", "", "员工编号 3",
                                                    {{"姓名", "王五", ""}, {"工种", "", ""}, {"离职日期", "", ""}})};
        QTest::newRow("left") << Write::Leave
                              << QStringList{row("离职", "李四", "", "员工编号 2", {{"离职日期", "", "2026/3/31"}})};
        QTest::newRow("back again") << Write::Rejoin
                                    << QStringList{
                                           row("离职", "李四", "", "员工编号 2", {{"离职日期", "", "2026/3/31"}}),
                                           row("取消离职", "李四", "", "员工编号 2", {{"离职日期", "2026/3/31", ""}})};
        // Deleting a type logs the type itself and then one entry for each employee who loses it.
        // Deletions come before additions, so 焊工 can take the number 1 that 车工 has just given up.
        QTest::newRow("job types deleted, renamed and added")
            << Write::JobTypes
            << QStringList{row("删除工种", "", "", "工种编号 1", {{"工种名称", "车工", ""}}),
                           row("删除工种", "张三", "", "员工编号 1", {{"工种", "车工", ""}}),
                           row("删除工种", "李四", "", "员工编号 2", {{"工种", "车工", ""}}),
                           row("修改工种", "", "", "工种编号 2", {{"工种名称", "钳工", "钳工组"}}),
                           row("新增工种", "", "", "工种编号 1", {{"工种名称", "", "焊工"}})};
        // A batch leaves one entry per employee, each with its own reward number, following number
        // 1 of the workshop.
        QTest::newRow("reward for two") << Write::AddReward
                                        << QStringList{row("新增奖扣", "张三", "2026-03-13", "奖扣编号 2",
                                                           {{"金额", "", "-5.5"}, {"说明", "", "迟到"}}),
                                                       row("新增奖扣", "王五", "2026-03-13", "奖扣编号 3",
                                                           {{"金额", "", "-5.5"}, {"说明", "", "迟到"}})};
        QTest::newRow("reward changed") << Write::ModifyReward
                                        << QStringList{row("修改奖扣", "李四", "2026-03-12", "奖扣编号 1",
                                                           {{"金额", "10", "20"}, {"说明", "全勤", "全勤"}})};
        QTest::newRow("reward deleted") << Write::RemoveReward
                                        << QStringList{row("删除奖扣", "李四", "2026-03-12", "奖扣编号 1",
                                                           {{"金额", "10", ""}, {"说明", "全勤", ""}})};
        // 65.00 is 15 for 张三 plus 40 and the reward of 10 for 李四. 王五 has no entries in March but
        // still counts among the 3 people.
        QTest::newRow("closed") << Write::Close
                                << QStringList{row(
                                       "结账", "", "", "结账编号 1",
                                       {{"结账期间", "", "2026年3月"}, {"实发合计", "", "65.00"}, {"人数", "", "3"}})};
        // Reopening discards the closed figures, so its entry keeps them as the values before,
        // with a line per employee. 王五 has an empty line because he earned nothing. The reason
        // becomes the note.
        QTest::newRow("reopened")
            << Write::Reopen
            << QStringList{row("结账", "", "", "结账编号 1",
                               {{"结账期间", "", "2026年3月"}, {"实发合计", "", "65.00"}, {"人数", "", "3"}}),
                           row("反结账", "", "", "结账编号 1",
                               {{"结账期间", "2026年3月", ""},
                                {"实发合计", "65.00", ""},
                                {"人数", "3", ""},
                                {"张三", "工作量 10，基本工资 15.00，实发 15.00", ""},
                                {"李四", "工作量 20，基本工资 40.00，奖励 10.00，实发 50.00", ""},
                                {"王五", "", ""}},
                               "李四的工作量录错了")};
        // The job type the sheet names does not exist yet, so it is created first and gets number
        // 2. Both entries carry the import as their action, not that of adding, and the note gives
        // the file name without its folder.
        QTest::newRow("employees imported")
            << Write::ImportStaff
            << QStringList{row("导入", "", "", "工种编号 2", {{"工种名称", "", "焊工"}}, "导入员工：staff.xlsx"),
                           row("导入", "孙七", "", "员工编号 4", {{"姓名", "", "孙七"}, {"工种", "", "焊工"}},
                               "导入员工：staff.xlsx")};
        // No file was passed to this import, so the note ends without a name.
        QTest::newRow("day entries imported")
            << Write::ImportDays
            << QStringList{row("导入", "王五", "2026-03-14", "",
                               {{"计费方式", "", "件"}, {"单价", "", "2"}, {"工作量", "", "3"}, {"今日工资", "", "6"}},
                               "导入工资记录")};
    }
    void everyWriteLogsItself() {
        QFETCH(Write, write);
        QFETCH(QStringList, expected);
        TempDb t;
        fillWorkshop(t);
        // Just the job type case needs a second type to rename. Adding it for all cases would
        // shift the number 2 that the staff import expects for its new type.
        if (write == Write::JobTypes)
            t.addClass(2, QStringLiteral("钳工"));
        StaffStore staff(t.db());
        JkStore jk(t.db());
        ClosingStore closing(t.db());
        switch (write) {
        case Write::AddWorker:
            staff.addWorker(QStringLiteral("孙七"), 1);
            break;
        case Write::RenameWorker:
            // An empty optional leaves the job type as it is, whereas the next case passes an id
            // to change it.
            staff.updateWorker(1, QStringLiteral("张三丰"), std::nullopt);
            break;
        case Write::MoveWorker:
            staff.updateWorker(3, QStringLiteral("王五"), 1);
            break;
        case Write::DeleteWorker:
            staff.deleteWorkers({3});
            break;
        case Write::Leave:
            staff.setLeftDay({2}, QDate(2026, 3, 31));
            break;
        case Write::Rejoin:
            staff.setLeftDay({2}, QDate(2026, 3, 31));
            // A null date takes the leaving day back, which is logged as an action of its own.
            staff.setLeftDay({2}, QDate());
            break;
        case Write::JobTypes:
            // An entry with id 0 is a new type and one with an id is a rename. The second list
            // holds the ids to delete.
            staff.saveJobTypes({{2, QStringLiteral("钳工组")}, {0, QStringLiteral("焊工")}}, {1});
            break;
        case Write::AddReward:
            jk.addBatch({1, 3}, -5.5, QStringLiteral("2026-03-13"), QStringLiteral("迟到"));
            break;
        case Write::ModifyReward:
            jk.modify(1, 20, QStringLiteral("全勤"));
            break;
        case Write::RemoveReward:
            jk.remove({1});
            break;
        case Write::Close:
            closing.close(QDate(2026, 3, 1), QDate(2026, 3, 31));
            break;
        case Write::Reopen:
            closing.close(QDate(2026, 3, 1), QDate(2026, 3, 31));
            // The blanks around the reason are deliberate: the expected note has none, so the text
            // is trimmed before it is logged.
            closing.reopen(1, QStringLiteral("  李四的工作量录错了 "));
            break;
        case Write::ImportStaff:
            // The first list is the header row and the following ones are data, as they would come
            // from a spreadsheet. The path has a folder so that the test can see it left out of
            // the note.
            ImportPlan::employees(t.db(), {{QStringLiteral("姓名"), QStringLiteral("工种")},
                                           {QStringLiteral("孙七"), QStringLiteral("焊工")}})
                .write(t.db(), false, QStringLiteral("/tmp/staff.xlsx"));
            break;
        case Write::ImportDays:
            // The plan is built and written in one go, and write returns 1 for the single day
            // entry.
            QCOMPARE(ImportPlan::dayEntries(
                         t.db(), {{QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("计费方式"),
                                   QStringLiteral("单价"), QStringLiteral("工作量"), QStringLiteral("今日工资")},
                                  {QStringLiteral("2026-03-14"), QStringLiteral("王五"), QStringLiteral("件"),
                                   QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")}})
                         .write(t.db(), false),
                     1);
            break;
        }
        // The whole log is compared, so an extra entry fails the test as much as a missing one.
        QCOMPARE(logRows(t.db()), expected);
        // The import's scope ends with it: later writes are their own again.
        staff.addWorker(QStringLiteral("后来"), 0);
        QVERIFY(logRows(t.db()).last().startsWith(QStringLiteral("新增员工|后来|")));
    }

    // The writes from earned to paid and those of the price table and the
    // work lines: each leaves its entries, with before and after.
    void netPayAndLinesLogThemselves() {
        TempDb t;
        fillWorkshop(t);
        // Keeps action and name (parts 0 and 1) and fields and note (parts 4 and 5) of each entry
        // after the mark. Day and row number are dropped, so the lists below need not repeat them.
        const auto since = [&t](qint64 mark) {
            QStringList out;
            for (const QString &r : logRows(t.db(), mark))
                out << r.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + r.section(QLatin1Char('|'), 4, 5);
            return out;
        };
        // Whole yuan as Money, which counts in millionths: m(50) is 50,000,000 of them. The cast
        // to 64 bits comes before the product, as an int would overflow from 2148 yuan on.
        const auto m = [](int yuan) { return Money::fromMillionths(std::int64_t(yuan) * Money::kScale); };
        NetPayStore net(t.db());
        qint64 mark = lastLogId(t.db());
        // Id 0 marks a new advance, and the number it was given comes back for the removal.
        const int adv =
            net.addAdvance({0, 2, QDate(2026, 3, 2), m(500), QStringLiteral("现金"), QStringLiteral("看病")});
        net.removeAdvance(adv);
        // A removal logs the same fields as the addition with the two sides swapped, so the entry
        // alone tells what was deleted.
        QCOMPARE(since(mark),
                 (QStringList{"新增借支|李四|" +
                                  fields({{"金额", "", "500.00"}, {"方式", "", "现金"}, {"说明", "", "看病"}}) + "|",
                              "删除借支|李四|" +
                                  fields({{"金额", "500.00", ""}, {"方式", "现金", ""}, {"说明", "看病", ""}}) + "|"}));
        mark = lastLogId(t.db());
        NetPay::Settings settings;
        // One setting is changed, but the entry lists all three: the rounding mode has the same
        // text on both sides and the minimum wage is empty on both.
        settings.unit = NetPay::RoundUnit::Yuan;
        net.setSettings(settings);
        // A standing deduction is logged with its own name as the field and the monthly amount and
        // first month as the value. The one-off deduction below has separate fields for item,
        // amount and compensation.
        net.saveStanding(1, {{0, 1, QStringLiteral("住宿费"), m(50), QStringLiteral("2026-03"), QString(), false}});
        const int once = net.addOneOff({0, 1, QStringLiteral("工具"), m(20), QDate(2026, 3, 5), true});
        net.removeOneOff(once);
        // The plan covers March and comes into play again at the closing further down. Its period
        // is part of the field name in the log.
        net.setRepayPlan(2, QDate(2026, 3, 1), QDate(2026, 3, 31), m(100));
        QCOMPARE(
            since(mark),
            (QStringList{
                "修改发放设置||" +
                    fields(
                        {{"实发取整到", "不取整", "元"}, {"取整方式", "四舍五入", "四舍五入"}, {"最低工资", "", ""}}) +
                    "|",
                "修改代扣|张三|" + fields({{"住宿费", "", "每月 50.00，2026-03 起"}}) + "|",
                "新增代扣|张三|" + fields({{"项目", "", "工具"}, {"金额", "", "20.00"}, {"赔偿", "", "是"}}) + "|",
                "删除代扣|张三|" + fields({{"项目", "工具", ""}, {"金额", "20.00", ""}, {"赔偿", "是", ""}}) + "|",
                "修改借支扣回|李四|" + fields({{"借支扣回（2026/3/1至2026/3/31）", "", "100.00"}}) + "|"}));

        mark = lastLogId(t.db());
        BankStore bank(t.db());
        // The account is typed with a blank and expected in the log without it, as 62284800.
        bank.setAccount({1, QStringLiteral("农行"), QStringLiteral("6228 4800"), QStringLiteral("张三")});
        bank.saveLayout(QStringLiteral("农行"), Payout::builtInLayout().mid(0, 2));
        bank.removeLayout(QStringLiteral("农行"));
        bank.markPaid({{1, QStringLiteral("62284800")}}, QDate(2026, 4, 5));
        // The column titles are read from the built-in layout, so the expected text follows when a
        // title changes there. The layout saved above has the same first two columns.
        const QStringList titles{Payout::builtInLayout().value(0).title, Payout::builtInLayout().value(1).title};
        QCOMPARE(since(mark),
                 (QStringList{"修改银行账户|张三|" +
                                  fields({{"银行", "", "农行"}, {"账号", "", "62284800"}, {"户名", "", "张三"}}) + "|",
                              "修改代发格式||" + fields({{"列", "", titles.join(QStringLiteral("、"))}}) + "|",
                              "删除代发格式||" + fields({{"列", titles.join(QStringLiteral("、")), ""}}) + "|",
                              "代发|张三|" + fields({{"代发账号", "", "62284800"}}) + "|写出代发文件"}));

        // Closing with the advance taken back: the net total is recorded and
        // given back with the reopening.
        mark = lastLogId(t.db());
        // The first advance was removed again, so 30 is all that 李四 owes. The plan set above asks
        // for 100 in March, and the closing takes back 30, which the reopening entry shows as
        // -30.00.
        net.addAdvance({0, 2, QDate(2026, 3, 3), m(30), QStringLiteral("现金"), QString()});
        ClosingStore closing(t.db());
        closing.close(QDate(2026, 3, 1), QDate(2026, 3, 31));
        closing.reopen(1, QStringLiteral("借支扣错了"));
        const QStringList closed = since(mark);
        QCOMPARE(closed.size(), 3);
        // The advance does not lower the earned total, which stays at 65.00. What is paid after
        // deductions is a separate field beside it. The search texts are the encoded form, with
        // name, before and after in brackets.
        QVERIFY2(closed[1].contains(QStringLiteral("[\"实发合计\",\"\",\"65.00\"]")) &&
                     closed[1].contains(QStringLiteral("[\"实付合计\",\"\",\"")),
                 qPrintable(closed[1]));
        QVERIFY2(closed[2].contains(QStringLiteral("借支扣回 -30.00")) && closed[2].contains(QStringLiteral("实付 ")),
                 qPrintable(closed[2]));

        // The price table, a day's lines and a team work, a final price.
        mark = lastLogId(t.db());
        PriceStore prices(t.db());
        WorkLines::PriceItem item;
        item.code = QStringLiteral("A1");
        item.product = QStringLiteral("衬衫");
        item.process = QStringLiteral("缝合");
        item.unit = QStringLiteral("件");
        item.provisional = true;
        item.rates = {{QString(), Money::fromMillionths(250'000)}};
        // The saved item comes back with its id. Without taking it over, the second save would add
        // another item instead of changing this one, and the lines below could not refer to it.
        item = prices.save({item}).first();
        item.retired = true;
        prices.save({item});
        // Two saves, two entries: one for adding the item and one for changing it.
        QCOMPARE(since(mark).size(), 2);
        QVERIFY(since(mark)[0].startsWith(QStringLiteral("新增工价||")));
        // All fields of the item are listed although just one changed. A yes-or-no value reads 是
        // when set and is empty when not.
        QCOMPARE(since(mark)[1], "修改工价||" +
                                     fields({{"编号", "A1", "A1"},
                                             {"款号", "衬衫", "衬衫"},
                                             {"工序", "缝合", "缝合"},
                                             {"单位", "件", "件"},
                                             {"单价", "0.25", "0.25"},
                                             {"停用", "", "是"},
                                             {"工价待定", "是", "是"}}) +
                                     "|");
        mark = lastLogId(t.db());
        WorkLineStore lines(t.db());
        const QString day = QStringLiteral("2026-04-02");
        // The amount goes in ready-made and has to fit the rest: 30 × 0.25 is 7.5, or 7,500,000
        // millionths.
        const WorkLines::Line line{item.id,   m(30), Money::fromMillionths(250'000), Money::fromMillionths(7'500'000),
                                   QString(), 0};
        // The caller opens the transaction, since log entries can be recorded only inside one. In
        // the program the lines can so be written together with other rows of the day.
        t.db().transaction([&] { lines.replaceLines(day, {{1, {line}}}); });
        t.db().transaction([&] { lines.replaceLines(day, {{1, {line}}}); }); // the same again: nothing
        QCOMPARE(since(mark),
                 QStringList{"保存工序|张三|" + fields({{"工序1", "", "A1 衬衫 缝合 30 × 0.25 = 7.5"}}) + "|"});
        mark = lastLogId(t.db());
        // The -1 is a temporary id of the caller for a team work that is not stored yet. The
        // amount is 10 × 0.25 = 2.5, and employee 2 gets the remainder of the split.
        WorkLines::Team team{-1,
                             item.id,
                             m(10),
                             Money::fromMillionths(250'000),
                             Money::fromMillionths(2'500'000),
                             QStringLiteral("平均"),
                             2,
                             QString()};
        int teamId = 0;
        // writeTeams returns the stored ids under the temporary ones, so value(-1) is the new team
        // work. Its id is passed as the one to delete in the next call.
        t.db().transaction([&] { teamId = lines.writeTeams(day, {team}, {}).value(-1); });
        t.db().transaction([&] { lines.writeTeams(day, {}, {teamId}); });
        QCOMPARE(since(mark).size(), 2);
        // The remainder's receiver is logged by name, 李四, and not by the id 2 that was passed in.
        QVERIFY2(since(mark)[0].startsWith(QStringLiteral("新增集体计件||")) &&
                     since(mark)[0].contains(QStringLiteral("[\"尾数给\",\"\",\"李四\"]")),
                 qPrintable(since(mark)[0]));
        QVERIFY(since(mark)[1].startsWith(QStringLiteral("删除集体计件||")));
        mark = lastLogId(t.db());
        // The day wage that belongs to the line saved above, 30 × 0.25 = 7.5. It is put in
        // directly and leaves no entry, so the mark may be read before it.
        t.addSalary(1, day, QStringLiteral("按工序"), 0.25, 30, 7.5);
        // The final price of 0.30 applies to the days from 1 to 30 April, which include the line
        // of 2 April. The amount becomes 30 × 0.30 = 9.
        FinalPrice::apply(t.db(), item.id, QDate(2026, 4, 1), QDate(2026, 4, 30), Money::fromMillionths(300'000));
        const QStringList priced = since(mark);
        // One entry for the price as a whole with the totals, then one for each employee whose day
        // wage changed. The team work is deleted by now, so both go from 7.5 to 9.
        QCOMPARE(priced.size(), 2);
        QVERIFY2(priced[0].startsWith(QStringLiteral("定价||")) &&
                     priced[0].contains(QStringLiteral("[\"金额合计\",\"7.5\",\"9\"]")),
                 qPrintable(priced[0]));
        QVERIFY2(priced[1].startsWith(QStringLiteral("定价|张三|")) &&
                     priced[1].contains(QStringLiteral("[\"今日工资\",\"7.5\",\"9\"]")),
                 qPrintable(priced[1]));
    }

    // A write that is refused or fails part-way leaves no entry: the log lands
    // with the write or not at all.
    void refusedWritesLeaveNoEntry_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("day save in a closed period") << "closed";
        QTest::newRow("day save whose statement fails") << "failing statement";
        QTest::newRow("day saved by another desk since") << "changed";
        QTest::newRow("reward in a closed period") << "reward closed";
        QTest::newRow("reopening without a reason") << "no reason";
        QTest::newRow("log statement itself fails") << "log fails";
    }
    void refusedWritesLeaveNoEntry() {
        QFETCH(QString, how);
        TempDb t;
        fillWorkshop(t);
        ClosingStore closing(t.db());
        // These three cases need March closed first. The closing succeeds and logs itself, so it
        // has to come before the mark is read.
        const bool closed = how == QLatin1String("closed") || how == QLatin1String("reward closed") ||
                            how == QLatin1String("no reason");
        if (closed)
            closing.close(QDate(2026, 3, 1), QDate(2026, 3, 31));
        const qint64 last = lastLogId(t.db());
        // The table is compared as well as the log, as a refused write must leave neither an entry
        // nor a changed row.
        const QStringList salary = sqlRows(t.db(), QStringLiteral("select * from salary order by rowid"));
        DayStore store(t.db());
        // The rows change 张三 and add 王五, while 李四 is covered by the save without a row. A save
        // that went through would thus change, insert and remove.
        const QList<DayStore::SalaryRow> rows{{1, QStringLiteral("件"), 1.5, 12, 18},
                                              {3, QStringLiteral("件"), 1, 1, 1}};
        try {
            if (how == QLatin1String("closed")) {
                store.saveDay(QStringLiteral("2026-03-12"), 20260312, rows, QByteArray(), {1, 2, 3});
            } else if (how == QLatin1String("failing statement")) {
                // The update goes through, the insert of 王五's row fails after it.
                t.refuse(QStringLiteral("no_insert"), QStringLiteral("INSERT"), QStringLiteral("salary"));
                // By the time the insert fails, the save has already changed a row, so this case
                // needs a rollback and not just an early refusal.
                store.saveDay(QStringLiteral("2026-03-12"), 20260312, rows, QByteArray(), {1, 2, 3});
            } else if (how == QLatin1String("changed")) {
                // The stamp records the day as this desk read it. The other desk saves after that,
                // so the stamp no longer fits when this desk saves.
                const QByteArray stamp = store.dayStamp(QStringLiteral("2026-03-12"), {1, 2, 3});
                auto other = t.secondDesk();
                DayStore(*other).saveDay(QStringLiteral("2026-03-12"), 20260312, {{2, QStringLiteral("件"), 2, 21, 42}},
                                         QByteArray(), {2});
                const qint64 afterOther = lastLogId(t.db());
                // The other desk's save is valid and leaves its one entry, for the new quantity
                // and wage of 李四.
                QCOMPARE(afterOther - last, 1);
                try {
                    store.saveDay(QStringLiteral("2026-03-12"), 20260312, rows, stamp, {1, 2, 3});
                } catch (const DayChangedError &) {
                    QCOMPARE(lastLogId(t.db()), afterOther);
                    // The checks at the end expect log and table as they were at the start. Here
                    // the other desk has rightly changed both, so the case ends with its own
                    // comparison.
                    return;
                }
                QFAIL("the save went through");
            } else if (how == QLatin1String("reward closed")) {
                // 20 March lies in the closed month, so a reward is refused just like a day save.
                JkStore(t.db()).addBatch({1}, 5, QStringLiteral("2026-03-20"), QString());
            } else if (how == QLatin1String("no reason")) {
                // A reason of blanks counts as none, as the text is trimmed.
                closing.reopen(1, QStringLiteral("  "));
            } else {
                // The reverse of the failing insert: here the day's rows could be written and the
                // log refuses. The save has to fail as a whole, or there would be a change without
                // an entry.
                t.refuse(QStringLiteral("no_log"), QStringLiteral("INSERT"), QStringLiteral("change_log"));
                store.saveDay(QStringLiteral("2026-03-12"), 20260312, rows, QByteArray(), {1, 2, 3});
            }
            // Reached if no exception came, so a write that is wrongly accepted does not pass
            // unnoticed.
            QFAIL("the write went through");
        } catch (const DbError &e) {
            if (how == QLatin1String("no reason"))
                QCOMPARE(e.message(), ClosingStore::reasonMissingText());
        }
        QCOMPARE(lastLogId(t.db()), last);
        QCOMPARE(sqlRows(t.db(), QStringLiteral("select * from salary order by rowid")), salary);
        // The closing is still there after the refused reopening, and the cases without one have
        // not gained any.
        QCOMPARE(t.count(QStringLiteral("closed_period")), closed ? 1 : 0);
    }

    // Values come back as they went in, whatever they hold.
    void fieldsComeBackAsWritten() {
        // The values hold what an encoder has to escape: quotes, a backslash, a line break, a tab,
        // a control character, and a character that takes two UTF-16 units. An empty field name
        // and a field with equal sides are included too.
        const QList<ChangeLog::Field> f{{QStringLiteral("说明"), QStringLiteral("他说\"好\"\\ \n\t末"), QString()},
                                        {QStringLiteral("金额"), QStringLiteral("5"), QStringLiteral("5")},
                                        {QString(), QString(), QStringLiteral("\u0001𠀀")}};
        const QString text = ChangeLog::encodeFields(f);
        QJsonParseError error;
        // Parsed by Qt's own reader as well, so the text must be valid JSON and not merely
        // something decodeFields can read back.
        QJsonDocument::fromJson(text.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(ChangeLog::decodeFields(text), f);
        // An entry without fields stores an empty text, not an empty JSON array.
        QCOMPARE(ChangeLog::encodeFields({}), QString());
    }

    // An entry is written only with its write: outside a transaction it is refused.
    void recordingOutsideATransactionIsRefused() {
        TempDb t;
        // The refusal comes before anything is written, as the count of 0 after it shows. The same
        // kind of entry is accepted inside a transaction.
        QVERIFY_THROWS_EXCEPTION(DbError, ChangeLog(t.db()).record(ChangeLog::Entry(ChangeLog::Compact)));
        QCOMPARE(t.count(QStringLiteral("change_log")), 0);
        t.db().transaction([&] {
            ChangeLog(t.db()).record({ChangeLog::Compact, 0, {}, {}, {}, {}, QStringLiteral("x")});
        });
        QCOMPARE(t.count(QStringLiteral("change_log")), 1);
    }

    // The window's search: by local day, employee, action and desk, newest
    // first, in pages.
    void searchFiltersAndPages() {
        TempDb t;
        fillWorkshop(t);
        // A second connection to the same store, given its own desk name, so that the log holds
        // entries of two desks.
        auto deskB = t.secondDesk();
        deskB->setDeskName(QStringLiteral("前台"));
        t.db().setDeskName(QStringLiteral("办公室"));
        // The rename comes first, so the reward entry of employee 1 already carries the new name.
        // Entries keep the name of their time, while the search by employee goes by id.
        StaffStore(t.db()).updateWorker(1, QStringLiteral("张三丰"), std::nullopt);
        JkStore(*deskB).addBatch({1, 2}, 5, QStringLiteral("2026-03-13"), QString());
        DayStore(t.db()).saveDay(QStringLiteral("2026-03-12"), 20260312, {{2, QStringLiteral("件"), 2, 30, 60}},
                                 QByteArray(), {2});
        // Two entries of an earlier day, written as another desk's clock had them.
        t.db().transaction([&] {
            ChangeLog(t.db()).record({ChangeLog::Compact, 0, {}, {}, {}, {}, QStringLiteral("x")});
        });
        const QDate today = QDate::currentDate();
        // One second before midnight in local time, turned into the log's own text form. This sets
        // the entry right at the edge of the day filter, which has to go by the local day.
        const QString yesterday = ChangeLog::timeText(QDateTime(today.addDays(-1), QTime(23, 59, 59)));
        // The entry was written last but now has the oldest time, so a search sorted by order of
        // writing would put it in the wrong place.
        t.db().exec(QStringLiteral("update change_log set log_time = ? where action = ?"),
                    {yesterday, ChangeLog::Compact});

        ChangeLog log(t.db());
        // Shortens each entry to action, employee and desk. An entry without an employee shows two
        // blanks in a row, as in the line for 压缩.
        const auto summary = [](const QList<ChangeLog::Stored> &found) {
            QStringList out;
            for (const ChangeLog::Stored &s : found)
                out << QStringLiteral("%1 %2 %3").arg(s.entry.action, s.entry.workerName, s.desk);
            return out;
        };
        // Sorted by time with the newest first, which also turns the batch around: 李四 was written
        // after 张三丰 and comes before him.
        QCOMPARE(summary(log.find({})),
                 (QStringList{"保存日工资 李四 办公室", "新增奖扣 李四 前台", "新增奖扣 张三丰 前台",
                              "修改员工 张三丰 办公室", "压缩  办公室"}));
        QCOMPARE(log.count({}), 5);
        // Both ends of the day range are included, so the same day twice means that one day. The
        // entry moved to yesterday drops out and four remain.
        QCOMPARE(summary(log.find({today, today, std::nullopt, {}, {}})).size(), 4);
        QCOMPARE(summary(log.find({today.addDays(-1), today.addDays(-1), std::nullopt, {}, {}})),
                 QStringList{"压缩  办公室"});
        QCOMPARE(summary(log.find({{}, {}, 1, {}, {}})),
                 (QStringList{"新增奖扣 张三丰 前台", "修改员工 张三丰 办公室"}));
        QCOMPARE(summary(log.find({{}, {}, std::nullopt, ChangeLog::AddReward, {}})),
                 (QStringList{"新增奖扣 李四 前台", "新增奖扣 张三丰 前台"}));
        QCOMPARE(summary(log.find({{}, {}, std::nullopt, {}, QStringLiteral("前台")})),
                 (QStringList{"新增奖扣 李四 前台", "新增奖扣 张三丰 前台"}));
        // Conditions are combined: employee 2 has two entries, and of these just the day save was
        // made at 办公室.
        QCOMPARE(log.count({{}, {}, 2, {}, QStringLiteral("办公室")}), 1);
        QCOMPARE(log.desks(), (QStringList{"前台", "办公室"}));

        // Page by page, each page starting after the last entry of the one before.
        QStringList paged;
        // The last entry of a page is the starting point of the next. With none yet, a null
        // pointer asks for the first page.
        std::optional<ChangeLog::Stored> cursor;
        for (;;) {
            // Five entries in pages of two give 2, 2 and 1, and the empty page after that ends the
            // loop.
            const QList<ChangeLog::Stored> page = log.find({}, 2, cursor ? &*cursor : nullptr);
            if (page.isEmpty())
                break;
            QVERIFY(page.size() <= 2);
            paged << summary(page);
            cursor = page.last();
        }
        // The pages put together must equal the unpaged list, so an entry lost or repeated at a
        // page boundary fails here.
        QCOMPARE(paged, summary(log.find({})));
    }
};

// No test here needs a window, so main() runs on a QCoreApplication. The moc include must follow,
// as the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestChangeLog)
#include "test_changelog.moc"
