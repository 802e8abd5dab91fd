#pragma once

#include <QString>

// A file written beside its destination under a temporary name and moved over
// the destination by one rename once it is complete: whoever looks at the
// destination sees either the old file or the whole new one, never a part.
class StagedFile {
public:
    // Creates the empty temporary file; throws DbError naming the destination
    // when its folder cannot take a new file.
    explicit StagedFile(QString destination);
    // Removes the temporary file unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QString path() const { return m_temp; }
    QString destination() const { return m_dest; }
    // Fills the temporary file with a byte copy of source.
    void copyFrom(const QString &source);
    // Renames the temporary file over the destination; throws DbError.
    void commit();

private:
    QString m_dest;
    QString m_temp;
    bool m_committed = false;
};

namespace FileSteps {
// The path as the user's system writes it, for messages.
QString shown(const QString &path);
// Renames from over to in one step (an existing target is replaced); throws
// DbError with the system's reason.
void replace(const QString &from, const QString &to);
// Gives the existing file a second name; false where the file system cannot.
bool hardLink(const QString &existing, const QString &newName);
// Removes a file if it exists; throws DbError when it stays.
void removeIfPresent(const QString &path);
} // namespace FileSteps
