#pragma once

#include <QString>

// Where db.mdb lives: beside the program, or the directory given with --data-dir,
// or, for an installed copy whose program directory is not writable, the user's
// application data directory.
namespace DataPaths {
void setDataDir(const QString &dir);
QString dataDir();
QString databaseFile(); // dataDir() + "/db.mdb"
QString programDir();
} // namespace DataPaths
