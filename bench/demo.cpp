// quillfen-demo DIR: writes a small demo workshop into DIR/db.mdb (about 40
// employees, 5 job types, the last two months entered).
#include "data/database.h"
#include "generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quillfen-demo DIR\n");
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
        const WorkshopSize size = generateWorkshop(db, spec);
        std::printf("demo workshop: %d employees, %d wage rows, %d rewards and penalties in %s\n", size.employees,
                    size.salaryRows, size.jkRows, qPrintable(file));
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
