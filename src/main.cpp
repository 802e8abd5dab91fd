#include "data/datapaths.h"
#include "data/dberror.h"
#include "data/fonts.h"
#include "data/serverurl.h"
#include "maint/jetimport.h"
#include "maint/storecopy.h"
#include "shell/formmain.h"
#include "shell/singleinstance.h"
#include "shell/translations.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

QCommandLineOption dataDirOption() {
    return {QStringLiteral("data-dir"), QStringLiteral("Directory that holds db.mdb."), QStringLiteral("DIR")};
}

void print(FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputs("\n", to);
}

// quillfen [--data-dir DIR] --copy-to postgresql://…: copies db.mdb into an
// empty server database and compares every table.
int copyToServer(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataDir = dataDirOption();
    QCommandLineOption copyTo(
        QStringLiteral("copy-to"),
        QStringLiteral("Copy db.mdb into an empty database: postgresql://user:password@host:port/dbname."),
        QStringLiteral("URL"));
    parser.addOption(dataDir);
    parser.addOption(copyTo);
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(dataDir))
        DataPaths::setDataDir(parser.value(dataDir));
    try {
        // A dot now and then (every 20,000 rows copied) shows the copy is alive.
        print(stdout,
              StoreCopy::copyTo(DataPaths::databaseFile(), parser.value(copyTo), [] { std::fputs(".", stderr); }));
        return 0;
    } catch (const DbError &e) {
        print(stderr, e.message());
        return 1;
    }
}

// The shared database's URL from the settings file. A password written there
// is for this user alone: the file is made readable by its owner only.
QString urlFromSettings() {
#ifdef Q_OS_WIN
    // A file a clerk can open, %APPDATA%\Quillfen\quillfen.ini, rather than the registry.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillfen"),
                             QStringLiteral("quillfen"));
#else
    const QSettings settings(QStringLiteral("Quillfen"), QStringLiteral("quillfen"));
#endif
    const QString url = settings.value(QStringLiteral("database/url")).toString();
    const auto parsed = ServerUrl::parse(url);
    QFile file(settings.fileName());
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (parsed && !parsed->password.isEmpty() && file.exists() && (file.permissions() & others))
        file.setPermissions(file.permissions() & ~others);
    return url;
}

} // namespace

int main(int argc, char *argv[]) {
#ifdef Q_OS_WIN
    // A window program has no console: the command-line uses (--copy-to,
    // --help) write to the one they were started from, unless redirected.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    // The Jet reader runs as a child of its own: a damaged file ends only the child.
    if (argc == 4 && qstrcmp(argv[1], JetImport::kChildOption) == 0) {
        QCoreApplication child(argc, argv);
        // arguments(), not argv: Windows gives argv in its ANSI code page.
        const QStringList args = QCoreApplication::arguments();
        return JetImport::runChild(args.at(2), args.at(3));
    }
    // Moving a single desk's db.mdb up to a server needs no window (nor a display).
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--copy-to") == 0 || qstrncmp(argv[i], "--copy-to=", 10) == 0)
            return copyToServer(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillfen"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationVersion(QStringLiteral(QUILLFEN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillfen"));

    QCommandLineParser parser;
    const QCommandLineOption dataDir = dataDirOption();
    parser.addOption(dataDir);
    // Several desks share one database on a PostgreSQL server; without this (or
    // database/url in ~/.config/Quillfen/quillfen.conf) the data stays in db.mdb.
    QCommandLineOption database(QStringLiteral("database"),
                                QStringLiteral("Shared database: postgresql://user:password@host:port/dbname."),
                                QStringLiteral("URL"));
    parser.addOption(database);
    // For the documentation pictures: grab the window once it is shown, then quit.
    QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window and quit."),
                            QStringLiteral("FILE"));
    parser.addOption(shot);
    parser.addVersionOption();
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(dataDir))
        DataPaths::setDataDir(parser.value(dataDir));
    if (parser.isSet(database))
        DataPaths::setDatabaseUrl(parser.value(database));
    else
        DataPaths::setDatabaseUrl(urlFromSettings());

    Fonts::install();
    Translations::install();
    // One program per data directory: a second one would write over the first's saves.
    SingleInstance instance(DataPaths::dataDir());
    if (!instance.acquire())
        return instance.refuse();
    TFormMain w;
    instance.raiseOnRequest(&w);
    w.fitIntoScreen();
    w.show();
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(300, &w, [&w, file] {
            w.grab().save(file);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
