#include "common/file_identity.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel gives up after 40 links in a chain; so do we.
constexpr int MAX_LINKS = 40;

qint64 nanoseconds(const struct timespec &time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

QByteArray absolute(const QString &path) {
    // Not cleaned: "link/.." must mean what the file system makes of it.
    const QString whole = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    return QFile::encodeName(whole);
}

// The folder part resolved by the file system, the last name kept as it stands.
void anchor(const QByteArray &raw, QByteArray *folder, QByteArray *name) {
    const qsizetype slash = raw.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray("/") : raw.left(slash);
    *name = raw.mid(slash + 1);
    char resolved[PATH_MAX];
    // A folder that is gone cannot be resolved: keep it as it was named.
    *folder = ::realpath(parent.constData(), resolved) ? QByteArray(resolved) : parent;
}

// The folder as it is now, remembered with the file read from it.
FileIdentity with_folder(FileIdentity identity) {
    struct stat st;
    if (::stat(identity.folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        identity.remember_folder(st);
    return identity;
}

} // namespace

QByteArray FileIdentity::target() const {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool FileIdentity::same_file(const struct stat &st) const {
    return exists && S_ISREG(st.st_mode) && quint64(st.st_dev) == device && quint64(st.st_ino) == inode &&
           qint64(st.st_size) == size;
}

bool FileIdentity::same_times(const struct stat &st) const {
    return nanoseconds(st.st_mtim) == mtime && nanoseconds(st.st_ctim) == ctime;
}

bool FileIdentity::same_folder(const struct stat &st) const {
    return folderKnown && quint64(st.st_dev) == folderDevice && quint64(st.st_ino) == folderInode;
}

void FileIdentity::remember_folder(const struct stat &st) {
    folderKnown = true;
    folderDevice = quint64(st.st_dev);
    folderInode = quint64(st.st_ino);
}

namespace file_identity {

void end_of_chain(const QString &path, QByteArray *folder, QByteArray *name) {
    anchor(absolute(path), folder, name);
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        const QByteArray current = FileIdentity{*folder, *name}.target();
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), link, sizeof link);
        if (length <= 0 || size_t(length) >= sizeof link)
            return;
        const QByteArray next(link, length);
        anchor(next.startsWith('/') ? next : *folder + '/' + next, folder, name);
    }
}

FileIdentity of_stat(const QByteArray &folder, const QByteArray &name, const struct stat &st) {
    FileIdentity identity;
    identity.folder = folder;
    identity.name = name;
    identity.exists = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.mtime = nanoseconds(st.st_mtim);
    identity.ctime = nanoseconds(st.st_ctim);
    return identity;
}

FileIdentity of_path(const QString &path) {
    FileIdentity identity;
    end_of_chain(path, &identity.folder, &identity.name);
    struct stat st;
    if (::lstat(identity.target().constData(), &st) == 0)
        identity = of_stat(identity.folder, identity.name, st);
    return with_folder(identity);
}

FileIdentity of_handle(const QString &path, int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return of_path(path);
    QByteArray folder, name;
    end_of_chain(path, &folder, &name);
    return with_folder(of_stat(folder, name, st));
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
