// Runs one maintenance step over and over until it is killed: the other half
// of the killed-step test and of tools/attack-maintenance.sh.
//   maint_worker backup|compact|restore DB OTHER
#include "data/dberror.h"
#include "maint/maintenance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString step = args[1], db = args[2], other = args[3];
    for (;;) {
        try {
            if (step == QLatin1String("backup"))
                Maintenance::backup(db, other);
            else if (step == QLatin1String("compact"))
                Maintenance::compact(db);
            else
                Maintenance::restore(db, other);
            std::fputc('.', stdout);
            std::fflush(stdout);
        } catch (const DbError &) {
            // Refused while the other connection writes: try again.
        }
    }
}
