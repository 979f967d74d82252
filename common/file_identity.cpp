#include "common/file_identity.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// Opens `folder` to look inside it: for listing where one may, else only to pass through.
int open_folder(const QByteArray &folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// What the name holds in the folder its text leads to now, and that folder when `read` is null or
// the name there holds the very file `read` shows. Path text can name another folder than the one
// the kernel went through (a link into another mount namespace, a folder swapped just after the
// open): that folder must never vouch for the file.
FileIdentity in_folder(const QByteArray &folder, const QByteArray &name, const struct stat *read) {
    FileIdentity identity;
    identity.folder = folder;
    identity.name = name;
    const int fd = open_folder(folder);
    struct stat there, self;
    const bool present = fd >= 0 && ::fstatat(fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (read)
        identity = file_identity::of_stat(folder, name, *read);
    else if (present)
        identity = file_identity::of_stat(folder, name, there);
    const bool holdsIt = !read || (present && S_ISREG(there.st_mode) && there.st_dev == read->st_dev &&
                                   there.st_ino == read->st_ino);
    if (fd >= 0 && holdsIt && ::fstat(fd, &self) == 0 && S_ISDIR(self.st_mode))
        identity.remember_folder(self);
    if (fd >= 0)
        ::close(fd);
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
    QByteArray folder, name;
    end_of_chain(path, &folder, &name);
    return in_folder(folder, name, nullptr);
}

FileIdentity of_handle(const QString &path, int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return of_path(path);
    QByteArray folder, name;
    end_of_chain(path, &folder, &name);
    return in_folder(folder, name, &st);
}

bool numbers_last(int folder) {
    struct statfs fs;
    if (::fstatfs(folder, &fs) != 0)
        return false;
    switch (quint64(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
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
