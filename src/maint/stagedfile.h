#pragma once

#include <QByteArray>
#include <QString>

// A file written beside its destination under a temporary name and moved over
// the destination by one rename once it is complete: whoever looks at the
// destination sees either the old file or the whole new one, never a part.
// A destination that is a symbolic link stays one: the file it points to is
// the one replaced.
class StagedFile {
public:
    // Creates the empty temporary file; throws DbError naming the destination
    // when its folder cannot take a new file.
    explicit StagedFile(QString destination);
    // Removes the temporary file (and a journal SQLite left beside it) unless
    // it was committed.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QString path() const { return m_temp; }
    QString destination() const { return m_dest; }
    // Fills the temporary file with a byte copy of source.
    void copyFrom(const QString &source);
    // Renames the temporary file over the destination; throws DbError.
    void commit();

    // The start of the temporary names beside dest, for the start-up sweep.
    static QString tempPrefix(const QString &dest);

private:
    QString m_dest;
    QString m_temp;
    bool m_committed = false;
};

namespace FileSteps {
// The path as the user's system writes it, for messages.
QString shown(const QString &path);
// The system's reason for errno in the user's words, with the system's text
// ("磁盘空间不足（No space left on device）").
QString reason(int errorNumber);
// Where path leads after its symbolic links; path itself otherwise.
QString resolved(const QString &path);
// Renames from over to in one step (an existing target is replaced); throws
// DbError with the system's reason.
void replace(const QString &from, const QString &to);
// Moves the complete file from over to: its data on the disk first, the mode
// and owner of the file it replaces, then one rename; throws DbError.
void publish(const QString &from, const QString &to);
// Writes the file's data to the disk; throws DbError naming shownAs.
void sync(const QString &path, const QString &shownAs);
// Gives the existing file a second name; false where the file system cannot
// or newName exists.
bool hardLink(const QString &existing, const QString &newName);
// Writes bytes as the whole new content of dest through a staged file: dest
// is the older file or the complete new one, never a part. Throws DbError
// naming dest and the system's reason ("磁盘空间不足" for a full disk).
void writeWhole(const QString &dest, const QByteArray &bytes);
// Removes a file if it exists; throws DbError when it stays.
void removeIfPresent(const QString &path);
} // namespace FileSteps
