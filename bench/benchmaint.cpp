#include "benchops.h"
#include "data/database.h"
#include "maint/maintenance.h"
#include "maint/storecopy.h"

#include <QDir>
#include <QFile>

// As the tool bar does it: the connection closed around the file step and opened again.
void addMaintenanceOps(std::vector<BenchOp> &ops, BenchContext &ctx, const std::shared_ptr<Database> &db) {
    const QString target = QDir(ctx.dir).filePath(QStringLiteral("bench.gzbk"));
    const QString file = ctx.file;
    if (db->isServer()) {
        // The tool bar's steps on a server: a backup file from the server's data
        // and the server's own compaction.
        ops.push_back({"backup", [db, target, dir = ctx.dir] { StoreCopy::backupServer(*db, target, dir); }, {}});
        ops.push_back({"compact", [db] { StoreCopy::compactServer(*db); }, {}});
        return;
    }
    ops.push_back({"backup",
                   [db, file, target] {
                       db->close();
                       Maintenance::backup(file, target);
                       db->open();
                   },
                   {}});
    ops.push_back({"compact",
                   [db, file] {
                       db->close();
                       Maintenance::compact(file);
                       db->open();
                   },
                   {}});
}
