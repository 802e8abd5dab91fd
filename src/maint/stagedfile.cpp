#include "maint/stagedfile.h"

#include "data/dberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

std::filesystem::path fsPath(const QString &p) {
    return std::filesystem::path(QDir::toNativeSeparators(p).toStdU16String());
}

} // namespace

StagedFile::StagedFile(QString destination) : m_dest(std::move(destination)) {
    const QFileInfo info(m_dest);
    QTemporaryFile tmp(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw DbError(QStringLiteral("无法在文件夹 %1 中写入文件：%2")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), tmp.errorString()));
    m_temp = tmp.fileName();
}

StagedFile::~StagedFile() {
    if (!m_committed && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

void StagedFile::copyFrom(const QString &source) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(FileSteps::shown(source), in.errorString()));
    QFile out(m_temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(FileSteps::shown(m_dest), out.errorString()));
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw DbError(QStringLiteral("读取文件 %1 时出错：%2").arg(FileSteps::shown(source), in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw DbError(QStringLiteral("写入文件 %1 时出错：%2").arg(FileSteps::shown(m_dest), out.errorString()));
    }
    if (!out.flush())
        throw DbError(QStringLiteral("写入文件 %1 时出错：%2").arg(FileSteps::shown(m_dest), out.errorString()));
#ifdef Q_OS_UNIX
    // The rename must not reach the disk before the bytes it publishes.
    if (::fsync(out.handle()) != 0)
        throw DbError(QStringLiteral("写入文件 %1 时出错：无法写到磁盘上。").arg(FileSteps::shown(m_dest)));
#endif
    out.close();
}

void StagedFile::commit() {
    // Keep the permissions the destination had; a new file gets the usual ones.
    const QFileDevice::Permissions perms =
        QFileInfo::exists(m_dest) ? QFile::permissions(m_dest)
                                  : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                     QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(m_temp, perms);
    FileSteps::replace(m_temp, m_dest);
    m_committed = true;
}

namespace FileSteps {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

bool hardLink(const QString &existing, const QString &newName) {
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(existing), fsPath(newName), ec);
    return !ec;
}

void replace(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        throw DbError(QStringLiteral("无法把文件保存为 %1：%2").arg(shown(to), QString::fromLocal8Bit(ec.message())));
}

void removeIfPresent(const QString &path) {
    QFile f(path);
    if (!f.exists())
        return;
    if (!f.remove())
        throw DbError(QStringLiteral("无法删除文件 %1：%2").arg(shown(path), f.errorString()));
}

} // namespace FileSteps
