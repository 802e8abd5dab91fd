#include "benchops.h"
#include "data/database.h"
#include "data/datetext.h"
#include "import/importplan.h"
#include "staff/pinyin.h"
#include "staff/searchstep.h"
#include "staff/staffstore.h"

#include <random>

namespace {

// 2,000 names of two or three characters, drawn from common surnames and given-name characters.
QStringList manyNames(int n) {
    const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟"
        "谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
    const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬鑫斌宇"
                                         "浩凯健俊帆帅旭宁龙林欣晶晨辉成波斌婷雪琳");
    std::mt19937 rng(7);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        QString name = surnames.at(int(rng() % surnames.size()));
        const int len = 1 + int(rng() % 2);
        for (int k = 0; k < len; ++k)
            name += given.at(int(rng() % given.size()));
        names << name;
    }
    return names;
}

} // namespace

// One search of the list search over 2,000 names that finds nothing (every name
// tested), with the readings cached (each keystroke after the first) and without
// (the first search after start); and an import of 10,000 day entries, checked
// and written.
void addImportOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db) {
    auto names = std::make_shared<QStringList>(manyNames(2000));
    ops.push_back({"pinyin_search_2000_cold",
                   [names] { SearchStep::next(*names, -1, QStringLiteral("zzq")); },
                   {},
                   0,
                   {},
                   {},
                   [] { Pinyin::clearCache(); }});
    ops.push_back({"pinyin_search_2000", [names] { SearchStep::next(*names, -1, QStringLiteral("zzq")); },
                   // The plain test the search made before.
                   [names] {
                       for (const QString &n : *names)
                           (void)n.contains(QStringLiteral("zzq"));
                   },
                   0, [names] { SearchStep::next(*names, -1, QStringLiteral("zzq")); }});

    // 10,000 entries on the days after the generated ones, every employee each day.
    auto table = std::make_shared<QList<QStringList>>();
    const QDate first = ctx.size.lastDay.addDays(1);
    auto days = std::make_shared<QStringList>();
    ops.push_back({"import_10000_days",
                   [db, table] {
                       const ImportPlan plan = ImportPlan::dayEntries(*db, *table);
                       plan.write(*db, true);
                   },
                   {},
                   0,
                   [db, table, days, first] {
                       table->append({QStringLiteral("日期"), QStringLiteral("姓名"), QStringLiteral("计费方式"),
                                      QStringLiteral("单价"), QStringLiteral("工作量"), QStringLiteral("今日工资")});
                       const QList<StaffMember> staff = StaffStore(*db).staff();
                       for (int k = 0; table->size() <= 10000; ++k) {
                           const QDate day = first.addDays(k);
                           *days << DateText::dayText(day);
                           for (int i = 0; i < staff.size() && table->size() <= 10000; ++i)
                               table->append({DateText::dayText(day), staff.at(i).name, QStringLiteral("计件"),
                                              QStringLiteral("1.5"), QString::number(10 + i % 30), QString()});
                       }
                   },
                   [db, days] {
                       for (const QString &d : *days)
                           db->exec(QStringLiteral("delete from salary where day = ?"), {d});
                   },
                   [db, days] {
                       for (const QString &d : *days)
                           db->exec(QStringLiteral("delete from salary where day = ?"), {d});
                   }});
}
