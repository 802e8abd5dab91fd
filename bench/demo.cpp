// quillfen-demo DIR: writes a small demo workshop into DIR/db.mdb (about 40
// employees, 5 job types, the last two months entered, the last month of them
// by work lines from a price table of 3 styles × 5 processes).
#include "data/database.h"
#include "generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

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
        std::printf("demo workshop: %d employees, %d wage rows, %d rewards and penalties, %d price items,"
                    " %d work lines in %s\n",
                    size.employees, size.salaryRows, size.jkRows, size.priceItems, size.lineRows, qPrintable(file));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
