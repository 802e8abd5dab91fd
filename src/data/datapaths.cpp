#include "data/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_dataDir;
QString g_programDir;
QString g_databaseUrl;

#ifdef Q_OS_WIN
// Windows reports nearly every folder writable (its access lists are not looked
// at), so an installed copy says so itself: the installer puts a marker file
// beside the program. A copy inside a Program Files folder counts as installed
// too: data written there would land in a per-user shadow copy.
bool isInstalledCopy(const QString &prog) {
    if (QFileInfo::exists(QDir(prog).filePath(QStringLiteral("quillfen.installed"))))
        return true;
    const QString dir = QDir::cleanPath(QFileInfo(prog).absoluteFilePath()) + QLatin1Char('/');
    for (const char *var : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString root = qEnvironmentVariable(var);
        if (!root.isEmpty() &&
            dir.startsWith(QDir::cleanPath(QDir::fromNativeSeparators(root)) + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
#else
bool isInstalledCopy(const QString &prog) {
    const QFileInfo info(prog);
    if (!info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner))
        return true;
    // The system's program directory: root could write there, but data does not belong there.
    const QString canonical = info.canonicalFilePath();
#ifdef QUILLFEN_INSTALL_BINDIR
    if (canonical == QFileInfo(QStringLiteral(QUILLFEN_INSTALL_BINDIR)).canonicalFilePath())
        return true;
#endif
    return canonical == QLatin1String("/usr/bin") || canonical == QLatin1String("/usr/local/bin");
}
#endif
} // namespace

namespace DataPaths {

void setDataDir(const QString &dir) {
    // Made absolute at once, so a later change of working directory does not move the data.
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

void setProgramDirForTest(const QString &dir) {
    g_programDir = dir;
}

QString programDir() {
    return g_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_programDir;
}

QString dataDir() {
    if (!g_dataDir.isEmpty())
        return g_dataDir;
    const QString prog = programDir();
    if (!isInstalledCopy(prog))
        return prog;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(appData);
    return appData;
}

QString databaseFile() {
    return QDir(dataDir()).filePath(QStringLiteral("db.mdb"));
}

void setDatabaseUrl(const QString &url) {
    g_databaseUrl = url.trimmed();
}

QString databaseLocation() {
    return g_databaseUrl.isEmpty() ? databaseFile() : g_databaseUrl;
}

} // namespace DataPaths
