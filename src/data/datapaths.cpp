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

// An installed copy: its directory is not writable, or it is the system's
// program directory (which root could write to, but data does not belong there).
static bool isInstalledCopy(const QString &prog) {
    if (!QFileInfo(prog).isWritable())
        return true;
    const QString canonical = QFileInfo(prog).canonicalFilePath();
#ifdef QUILLFEN_INSTALL_BINDIR
    if (canonical == QFileInfo(QStringLiteral(QUILLFEN_INSTALL_BINDIR)).canonicalFilePath())
        return true;
#endif
    return canonical == QLatin1String("/usr/bin") || canonical == QLatin1String("/usr/local/bin");
}

QString dataDir() {
    if (!g_dataDir.isEmpty())
        return g_dataDir;
    const QString prog = programDir();
    if (!isInstalledCopy(prog))
        return prog;
    QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

QString databaseFile() {
    return QDir(dataDir()).filePath(QStringLiteral("db.mdb"));
}

} // namespace DataPaths
