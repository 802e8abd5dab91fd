#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TempDb;

// Every row of the five tables in rowid order, each value with its storage
// class and its exact digits, one line a row: two files hold the same data
// exactly when their dumps are equal.
QStringList dumpTables(Database &db);
QStringList dumpFile(const QString &path);

// The message of the DbError fn throws, or an empty text.
QString errorOf(const std::function<void()> &fn);
// A file of tests/fixtures/jet.
QString jetFixture(const char *name);

QByteArray fileBytes(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
// The names in a folder, hidden ones included.
QStringList filesIn(const QString &dir);

// Damages the file the way a quick check does not see: the day index is
// declared on another column than the one its entries hold, so a day's rows
// are no longer found through it.
void breakDayIndex(const QString &file);

// A few employees with days and adjustments, awkward values included.
void fillSample(TempDb &t);
// Fills salary with enough rows that the file spans many pages.
void addManyDays(TempDb &t, int days);

// Makes dir read-only for the life of the object. Root ignores permission
// bits, so a test running as root also takes an ordinary user's identity.
class ReadOnlyPlace {
public:
    explicit ReadOnlyPlace(const QString &dir);
    ~ReadOnlyPlace();
    ReadOnlyPlace(const ReadOnlyPlace &) = delete;
    ReadOnlyPlace &operator=(const ReadOnlyPlace &) = delete;
    // Files the ordinary user must still read and write (the data folder).
    static void openUp(const QString &path);

private:
    QString m_dir;
    bool m_droppedRoot = false;
};

// For the life of the object the program runs as an ordinary user (nobody),
// where the tests run as root: root writes any file whatever its mode. The
// real user changes too, as the program's own checks of what it may write ask
// for it; the saved one keeps the way back.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

private:
    bool m_dropped = false;
};
