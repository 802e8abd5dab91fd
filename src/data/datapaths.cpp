#include "data/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;
}

namespace DataPaths {

void setDataDir(const QString &dir) {
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString programDir() {
    return QCoreApplication::applicationDirPath();
}

QString dataDir() {
    if (!g_dataDir.isEmpty())
        return g_dataDir;
    const QString prog = programDir();
    if (QFileInfo(prog).isWritable())
        return prog;
    QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

QString databaseFile() {
    return QDir(dataDir()).filePath(QStringLiteral("db.mdb"));
}

} // namespace DataPaths
