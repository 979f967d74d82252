#include "common/file_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_identity {

namespace {

// The kernel gives up after 40 links in a chain; so do we.
constexpr int MAX_LINKS = 40;

QByteArray absolute(const QString &path) {
    // Not cleaned: "link/.." must mean what the file system makes of it.
    const QString whole = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    return QFile::encodeName(whole);
}

// The folder part resolved by the file system, the last name kept as it stands.
QByteArray anchored(const QByteArray &raw) {
    const qsizetype slash = raw.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray("/") : raw.left(slash);
    const QByteArray name = raw.mid(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(parent.constData(), resolved))
        return raw; // the folder is gone: nothing to resolve
    const QByteArray folder(resolved);
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

FileIdentity from_stat(const QString &target, const struct stat &st) {
    FileIdentity identity;
    identity.target = target;
    identity.exists = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return identity;
}

} // namespace

QString end_of_chain(const QString &path) {
    QByteArray current = anchored(absolute(path));
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), link, sizeof link);
        if (length <= 0 || size_t(length) >= sizeof link)
            break;
        const QByteArray next(link, length);
        current = anchored(next.startsWith('/') ? next : current.left(current.lastIndexOf('/') + 1) + next);
    }
    return QFile::decodeName(current);
}

FileIdentity of_path(const QString &path) {
    const QString target = end_of_chain(path);
    struct stat st;
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0) {
        FileIdentity absent;
        absent.target = target;
        return absent;
    }
    return from_stat(target, st);
}

FileIdentity of_handle(const QString &path, int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return of_path(path);
    return from_stat(end_of_chain(path), st);
}

Match compare(const QString &path, const FileIdentity &opened) {
    const QString target = end_of_chain(path);
    if (target != opened.target)
        return Match::Changed;
    struct stat st;
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Match::Gone : Match::Inaccessible;
    if (!opened.exists || !S_ISREG(st.st_mode))
        return Match::Changed;
    const FileIdentity now = from_stat(target, st);
    const bool same = now.device == opened.device && now.inode == opened.inode && now.size == opened.size &&
                      now.mtime == opened.mtime;
    return same ? Match::Same : Match::Changed;
}

std::unique_ptr<QFile> open_regular(const QString &path, qint64 maxSize, FileIdentity *identity) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    if (identity)
        *identity = of_handle(path, fd);
    return file;
}

} // namespace file_identity
