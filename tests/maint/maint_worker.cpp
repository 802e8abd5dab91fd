// Runs one maintenance step over and over until it is killed: the other half
// of the killed-step test and of tools/attack-maintenance.sh. With --once it
// runs the step once and prints "ok" or the error message.
//   maint_worker backup|compact|restore DB OTHER [--once]
#include "data/dberror.h"
#include "maint/maintenance.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
void run(const QString &step, const QString &db, const QString &other) {
    if (step == QLatin1String("backup"))
        Maintenance::backup(db, other);
    else if (step == QLatin1String("compact"))
        Maintenance::compact(db);
    else
        Maintenance::restore(db, other);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool once = args.size() == 5 && args[4] == QLatin1String("--once");
    if (args.size() != 4 && !once)
        return 2;
    const QString step = args[1], db = args[2], other = args[3];
    if (once) {
        try {
            run(step, db, other);
            std::puts("ok");
            return 0;
        } catch (const DbError &e) {
            std::puts(e.message().toUtf8().constData());
            return 1;
        }
    }
    for (;;) {
        try {
            run(step, db, other);
            std::fputc('.', stdout);
            std::fflush(stdout);
        } catch (const DbError &) {
            // Refused while the other connection writes: try again.
        }
    }
}
