// quillfen-demo DIR: writes a small demo workshop into DIR/db.mdb (about 40
// employees, 5 job types, the last two months entered, the last month of them
// by work lines from a price table of 3 styles × 5 processes).
#include "data/database.h"
#include "generator.h"
#include "payout/bankstore.h"
#include "settle/netpaystore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>

namespace {
// What pay day brings beyond the wages: advances, the dormitory and meals,
// a broken tool, and bank accounts for most (the rest are paid in cash).
void addPayday(Database &db, const WorkshopSize &size) {
    NetPayStore net(db);
    BankStore bank(db);
    const QDate first(size.firstDay.year(), size.firstDay.month(), 1);
    const QDate mid = first.addMonths(1).addDays(9);
    QList<int> ids;
    QSqlQuery q = db.exec(QStringLiteral("select id from worker order by id"));
    while (q.next())
        ids << q.value(0).toInt();
    for (int i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        if (i % 7 == 1) {
            Advance a;
            a.workerId = id;
            a.day = mid;
            a.amount = Money::fromMillionths(Money::kScale * (300 + 100 * (i % 4)));
            a.method = i % 2 ? QStringLiteral("现金") : QStringLiteral("转账");
            a.note = QStringLiteral("预支");
            net.addAdvance(a);
        }
        if (i % 3 == 0) {
            StandingDeduction rent;
            rent.item = QStringLiteral("住宿费");
            rent.monthly = Money::fromMillionths(Money::kScale * 150);
            rent.monthFrom = NetPay::monthKey(first);
            StandingDeduction meals;
            meals.item = QStringLiteral("伙食费");
            meals.monthly = Money::fromMillionths(Money::kScale * 260);
            meals.monthFrom = NetPay::monthKey(first);
            net.saveStanding(id, {rent, meals});
        }
        if (i == 5) {
            OneOffDeduction tool;
            tool.workerId = id;
            tool.item = QStringLiteral("损坏工具");
            tool.amount = Money::fromMillionths(Money::kScale * 45);
            tool.day = mid;
            tool.damage = true;
            net.addOneOff(tool);
        }
        if (i % 5 != 4) {
            // 19 digits, some with a leading zero.
            const QString account = (i % 2 ? QStringLiteral("0") : QStringLiteral("6")) +
                                    QStringLiteral("%1").arg(622848000000000000LL + id, 18, 10, QLatin1Char('0'));
            bank.setAccount({id, i % 2 ? QStringLiteral("农业银行") : QStringLiteral("工商银行"), account, QString()});
        }
    }
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const char *usage = "usage: quillfen-demo DIR\n"
                        "Writes a small demo workshop (about 40 employees, 5 job types, the last two months\n"
                        "entered) into DIR/db.mdb; DIR must not hold a db.mdb yet.\n";
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Any other option is a mistake, never the name of a folder to fill.
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fputs(usage, stderr);
        return 2;
    }
    QDir().mkpath(args.at(1));
    const QString file = QDir(args.at(1)).filePath(QStringLiteral("db.mdb"));
    if (QFile::exists(file)) {
        std::fprintf(stderr, "%s exists already; the demo writes only into a new directory\n", qPrintable(file));
        return 1;
    }
    try {
        Database db(file);
        db.open();
        WorkshopSpec spec;
        spec.employees = 40;
        spec.jobTypes = 5;
        spec.days = 52;
        spec.rewards = 60;
        spec.deleted = 2;
        spec.seed = 7;
        // A garment workshop's price table, and the last month entered by work lines.
        spec.linesPerDay = 3;
        spec.lineDays = 26;
        spec.styles = 3;
        spec.processes = 5;
        const WorkshopSize size = generateWorkshop(db, spec);
        addPayday(db, size);
        std::printf("demo workshop: %d employees, %d wage rows, %d rewards and penalties, %d price items,"
                    " %d work lines in %s\n",
                    size.employees, size.salaryRows, size.jkRows, size.priceItems, size.lineRows, qPrintable(file));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
