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
    struct stat there;
    const bool present = fd >= 0 && ::fstatat(fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (read)
        identity = file_identity::of_stat(folder, name, *read);
    else if (present)
        identity = file_identity::of_stat(folder, name, there);
    const bool holdsIt = !read || (present && S_ISREG(there.st_mode) && there.st_dev == read->st_dev &&
                                   there.st_ino == read->st_ino);
    if (fd >= 0 && holdsIt)
        identity.folderId = FolderIdentity::of(fd);
    if (fd >= 0)
        ::close(fd);
    return identity;
}

} // namespace

FolderIdentity FolderIdentity::of(int fd) {
    FolderIdentity identity;
    struct stat st;
    struct statfs fs;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || ::fstatfs(fd, &fs) != 0)
        return identity;
    identity.known = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.fsid = quint64(quint32(fs.f_fsid.__val[0])) | quint64(quint32(fs.f_fsid.__val[1])) << 32;
    identity.fileSystem = quint64(fs.f_type);
    struct statx born;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &born) == 0 &&
        (born.stx_mask & STATX_BTIME)) {
        identity.born = true;
        identity.birth = qint64(born.stx_btime.tv_sec) * 1000000000 + born.stx_btime.tv_nsec;
    }
    return identity;
}

bool FolderIdentity::same(const FolderIdentity &other) const {
    if (!known || !other.known || device != other.device || inode != other.inode || fsid != other.fsid ||
        fileSystem != other.fileSystem)
        return false;
    if (fileSystem == OVERLAYFS_SUPER_MAGIC)
        return true;
    return born && other.born && birth == other.birth;
}

QByteArray FileIdentity::target() const {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

namespace file_identity {

void end_of_chain(const QString &path, QByteArray *folder, QByteArray *name, QList<FileIdentity> *links) {
    if (links)
        links->clear();
    anchor(absolute(path), folder, name);
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        FileIdentity step;
        step.folder = *folder;
        step.name = *name;
        const QByteArray current = step.target();
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return;
        if (links)
            links->append(of_stat(*folder, *name, st));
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
    identity.mode = quint32(st.st_mode);
    identity.owner = quint32(st.st_uid);
    identity.group = quint32(st.st_gid);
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

bool numbers_last(const FolderIdentity &folder) {
    switch (folder.fileSystem) {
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

bool client_cached(const FolderIdentity &folder) {
    switch (folder.fileSystem) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool server_decides(const FolderIdentity &folder) {
    return folder.fileSystem == FUSE_SUPER_MAGIC;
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
