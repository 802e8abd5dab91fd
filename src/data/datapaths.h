#pragma once

#include <QString>

// Where db.mdb lives: the directory given with --data-dir; otherwise beside the
// program (a build or unpacked folder, as it always was); but for an installed
// copy, the user's application data directory (~/.local/share/Quillfen).
// A copy counts as installed when its program directory is not writable, its
// owner may not write it (mode 555: even root running it should not), or it is
// the system's program directory. On Windows: when the installer's marker file
// quillfen.installed lies beside the program, or it runs from Program Files;
// the data then lives in %APPDATA%\Quillfen.
namespace DataPaths {
void setDataDir(const QString &dir);
QString dataDir();
QString databaseFile(); // dataDir() + "/db.mdb"
// A shared database on a server (a postgresql:// URL) used instead of db.mdb;
// empty (the default) keeps db.mdb.
void setDatabaseUrl(const QString &url);
// What the program opens: the server URL when one is set, else databaseFile().
QString databaseLocation();
QString programDir();
// Lets a test pretend the program runs from another directory; empty restores
// the real one.
void setProgramDirForTest(const QString &dir);
} // namespace DataPaths
