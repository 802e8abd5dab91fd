/*
 * Replaces a file in one step: new contents are first built in a hidden file in the destination's
 * folder, then renamed over the destination. A StagedFile reserves that hidden file; its owner
 * fills it through copyFrom() or by writing to path(), then calls commit(), which hands over to
 * FileSteps::publish(). Without a successful commit the destructor deletes the hidden file, and
 * the destination keeps its old contents. writeWhole() runs the whole sequence for bytes held in
 * memory. Failures surface as DbError, mostly naming the path the user knows and not the hidden
 * one.
 */
#include "maint/stagedfile.h"

#include "data/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {

// Goes through UTF-16, so that Chinese and other non-ASCII names do not depend on the Windows code
// page.
std::filesystem::path fsPath(const QString &p) {
    return std::filesystem::path(QDir::toNativeSeparators(p).toStdU16String());
}

#ifdef Q_OS_UNIX
// A file descriptor closed with its scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps one that has since
    // been reused for another file.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Some file systems report a failed write only at close, so writers call this before they
    // commit. m_fd is cleared first, which keeps the destructor from closing it again, even when
    // this close fails.
    bool closeChecked() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The rename must not reach the disk before the folder's entry for it.
void syncFolder(const QString &dir) {
    // Failures are ignored here: the rename has already taken place, so an exception would report
    // a replaced file as not replaced.
    Fd fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}
#endif

} // namespace

// Symbolic links are resolved first, so that the final rename replaces the file a link points to
// and leaves the link itself in place.
StagedFile::StagedFile(QString destination) : m_dest(FileSteps::resolved(destination)) {
    const QFileInfo info(m_dest);
    QTemporaryFile tmp(tempPrefix(m_dest) + QStringLiteral("XXXXXX"));
    // The temporary object only reserves a unique name. The file has to outlive it, and from here
    // on the destructor of StagedFile is responsible for removing it.
    tmp.setAutoRemove(false);
    // Cleared so that an error left by an earlier call is not reported as the reason; if it is
    // still 0 after the failure, Qt's own text is used.
    errno = 0;
    if (!tmp.open()) {
        const int err = errno;
        throw DbError(
            QStringLiteral("无法在文件夹 %1 中写入文件：%2")
                .arg(QDir::toNativeSeparators(info.absolutePath()), err ? FileSteps::reason(err) : tmp.errorString()));
    }
    m_temp = tmp.fileName();
}

StagedFile::~StagedFile() {
    if (m_committed || m_temp.isEmpty())
        return;
    QFile::remove(m_temp);
    // SQLite's journal, when it was writing the file and failed (a full disk).
    QFile::remove(m_temp + QStringLiteral("-journal"));
}

// For /data/db.mdb this gives "/data/.db.mdb.", to which the constructor adds six random
// characters. Staying in the same folder keeps both names on one file system, which the rename
// needs.
QString StagedFile::tempPrefix(const QString &dest) {
    const QFileInfo info(dest);
    return info.absoluteDir().filePath(QStringLiteral(".%1.").arg(info.fileName()));
}

void StagedFile::copyFrom(const QString &source) {
#ifdef Q_OS_UNIX
    // Plain system calls, so that a failure names the system's reason.
    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(FileSteps::shown(source), FileSteps::reason(errno)));
    Fd out(::open(QFile::encodeName(m_temp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0)
        throw DbError(QStringLiteral("无法复制文件 %1：%2").arg(FileSteps::shown(source), FileSteps::reason(errno)));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.get(), chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw DbError(
                QStringLiteral("读取文件 %1 时出错：%2").arg(FileSteps::shown(source), FileSteps::reason(errno)));
        if (n == 0)
            break;
        // write() may take less than it was given: if it accepts 600000 of 1048576 bytes, the next
        // round starts at offset 600000 with 448576 left.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), chunk.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                throw DbError(
                    QStringLiteral("复制文件 %1 时出错：%2").arg(FileSteps::shown(source), FileSteps::reason(errno)));
            done += w;
        }
    }
    // A failed copy names its source: the destination is never touched by it.
    if (!out.closeChecked())
        throw DbError(QStringLiteral("复制文件 %1 时出错：%2").arg(FileSteps::shown(source), FileSteps::reason(errno)));
#else
    // QFile::copy refuses to overwrite, so the reserved empty file has to go first.
    QFile::remove(m_temp);
    if (!QFile::copy(source, m_temp))
        throw DbError(QStringLiteral("无法写入文件 %1。").arg(FileSteps::shown(m_dest)));
#endif
}

void StagedFile::commit() {
    FileSteps::publish(m_temp, m_dest);
    // Set only after publish() returns; if it throws before the rename, the destructor still
    // removes the staged file.
    m_committed = true;
}

namespace FileSteps {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Known errors give the Chinese text with the system's own in brackets; others give the system's
// text alone.
QString reason(int errorNumber) {
    QString said;
    switch (errorNumber) {
    case ENOSPC:
        said = QStringLiteral("磁盘空间不足");
        break;
#ifdef EDQUOT
    case EDQUOT:
        said = QStringLiteral("超出了磁盘配额");
        break;
#endif
    case EACCES:
    case EPERM:
        said = QStringLiteral("没有权限");
        break;
    case EROFS:
        said = QStringLiteral("文件系统是只读的");
        break;
    case ENOENT:
        said = QStringLiteral("文件或文件夹不存在");
        break;
    case EIO:
        said = QStringLiteral("磁盘读写错误");
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(errorNumber));
    return said.isEmpty() ? system : QStringLiteral("%1（%2）").arg(said, system);
}

QString resolved(const QString &path) {
    QFileInfo info(path);
    // The limit of 40 ends the walk when links point at each other in a circle.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

// Reports failure as false instead of throwing, leaving the caller to choose another way. An
// existing newName is not overwritten but counts as failure.
bool hardLink(const QString &existing, const QString &newName) {
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(existing), fsPath(newName), ec);
    return !ec;
}

void replace(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        throw DbError(QStringLiteral("无法把文件保存为 %1：%2").arg(shown(to), reason(ec.value())));
}

// Forces the contents of path to disk. shownAs is used only in the message, since path is usually
// a hidden name that means nothing to the user.
void sync(const QString &path, const QString &shownAs) {
#ifdef Q_OS_UNIX
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        throw DbError(QStringLiteral("写入文件 %1 时出错：%2").arg(shown(shownAs), reason(errno)));
#elif defined(Q_OS_WIN)
    // _commit is the C library's FlushFileBuffers.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || ::_commit(f.handle()) != 0)
        throw DbError(QStringLiteral("写入文件 %1 时出错：%2").arg(shown(shownAs), f.errorString()));
#else
    Q_UNUSED(path);
    Q_UNUSED(shownAs);
#endif
}

// The order matters: contents reach the disk before the rename, so a power cut cannot leave the
// final name on a half-written file. Mode and owner are also set beforehand, so the file never
// appears under its final name with the wrong ones.
void publish(const QString &from, const QString &to) {
    sync(from, to);
#ifdef Q_OS_UNIX
    // Keep the mode and owner the replaced file had; a new file gets the usual ones.
    struct stat st {};
    // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640. A failed
    // chown is tolerated when the old file already belongs to this user, as when only its group
    // cannot be set.
    if (::stat(QFile::encodeName(to).constData(), &st) == 0) {
        ::chmod(QFile::encodeName(from).constData(), st.st_mode & 07777);
        // Only root may give a file away. A file of another user is not
        // replaced by one of ours: its owner could no longer write it.
        if (::chown(QFile::encodeName(from).constData(), st.st_uid, st.st_gid) != 0 && st.st_uid != ::geteuid())
            throw DbError(QStringLiteral("文件 %1 属于另一个用户，替换后它的所有者将不能再写入它，所以没有替换：%2")
                              .arg(shown(to), reason(errno)));
    } else {
        ::chmod(QFile::encodeName(from).constData(), 0644);
    }
#else
    if (QFileInfo::exists(to))
        QFile::setPermissions(from, QFile::permissions(to));
#endif
    replace(from, to);
#ifdef Q_OS_UNIX
    syncFolder(QFileInfo(to).absolutePath());
#endif
}

void writeWhole(const QString &dest, const QByteArray &bytes) {
    // Held by pointer so that the try block covers the creation alone, while the staged file lives
    // on until the end of the function.
    std::unique_ptr<StagedFile> made;
    try {
        made = std::make_unique<StagedFile>(dest);
    } catch (const DbError &) {
        // Named as the file the user chose, with the system's reason.
        const int err = errno;
        // Windows sets no errno here: a missing folder is told all the same.
        const bool noFolder = !QFileInfo(QFileInfo(dest).absolutePath()).isDir();
        throw DbError(QStringLiteral("无法写入文件 %1：%2")
                          .arg(shown(dest), err        ? reason(err)
                                            : noFolder ? reason(ENOENT)
                                                       : QStringLiteral("无法建立文件")));
    }
    StagedFile &staged = *made;
#ifdef Q_OS_UNIX
    Fd out(::open(QFile::encodeName(staged.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0)
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(shown(dest), reason(errno)));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t w = ::write(out.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(shown(dest), reason(errno)));
        done += w;
    }
    if (!out.closeChecked())
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(shown(dest), reason(errno)));
#else
    QFile out(staged.path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(shown(dest), out.errorString()));
    out.close();
#endif
    staged.commit();
}

// A file that is already absent counts as success; only a failed removal throws.
void removeIfPresent(const QString &path) {
    QFile f(path);
    if (!f.exists())
        return;
    if (!f.remove())
        throw DbError(QStringLiteral("无法删除文件 %1：%2").arg(shown(path), f.errorString()));
}

} // namespace FileSteps
