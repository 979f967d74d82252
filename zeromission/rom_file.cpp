#include "zeromission/rom_file.h"

#include "common/write_access.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace rom_file {

namespace {

// How long a write waits for another one of ours in the same folder, whose flush may be slow.
constexpr int LOCK_WAIT_MS = 5000;
constexpr int LOCK_POLL_MS = 10;
const char ACCESS_ACL[] = "system.posix_acl_access";

bool is_refusal(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// A descriptor closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The opened file's folder, open and locked while this lives: two writers of ours in one folder go
// one after the other, and the second then finds the file changed.
class LockedFolder {
public:
    explicit LockedFolder(const QByteArray &folder)
        : m_fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A folder one may write in but not list still takes the new file: without a lock or a flush.
        if (!m_fd.valid() && errno == EACCES) {
            m_fd.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            m_listable = false;
        }
        if (!m_fd.valid()) {
            m_status = errno == ENOENT || errno == ENOTDIR ? WriteResult::FolderGone
                       : is_refusal(errno)                 ? WriteResult::Refused
                                                           : WriteResult::Failed;
            return;
        }
        m_identity = FolderIdentity::of(m_fd.get());
        if (!m_listable)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return; // a file system without locks: go on without
            if (waited.elapsed() >= LOCK_WAIT_MS) {
                m_status = WriteResult::Refused;
                return;
            }
            ::usleep(LOCK_POLL_MS * 1000);
        }
    }

    WriteResult status() const { return m_status; }
    int fd() const { return m_fd.get(); }
    // The folder the handle holds, whatever its name leads to now.
    const FolderIdentity &identity() const { return m_identity; }
    // Whether this folder can be told from another one here.
    bool numbers_last() const { return file_identity::numbers_last(m_identity); }
    // Whether a plain read here may give a network client's cached pages instead of the file's.
    bool client_cached() const { return file_identity::client_cached(m_identity); }
    void flush() const {
        if (m_listable)
            (void)::fsync(m_fd.get());
    }
    // Once removed, a folder keeps no new names.
    bool gone() const {
        struct stat st;
        return ::fstat(m_fd.get(), &st) != 0 || st.st_nlink == 0;
    }

private:
    Descriptor m_fd;
    WriteResult m_status = WriteResult::Written;
    bool m_listable = true;
    FolderIdentity m_identity;
};

bool unnamed_unsupported(int error) {
    // EISDIR: a kernel that predates unnamed files takes the flag for a folder's.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A new file in `folder` that has no name; -1 and errno when none can be made.
int open_unnamed(int folder, mode_t mode) {
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// An unnamed file is named through its entry in /proc; only root may name it by its handle alone.
bool can_name_unnamed() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

QByteArray short_name() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".velmora-";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// The new content before it takes the ROM's name. Unnamed where the file system has such files, so
// that a write killed at any moment leaves nothing behind, and given a short name of our own only
// just before the rename; elsewhere named from the start. A name of ours is removed when it goes
// unless kept. A short name leaves every name the folder allows room for it.
class Temporary {
public:
    Temporary(int folder, mode_t mode) : m_folder(folder) {
        if (can_name_unnamed()) {
            m_fd.reset(open_unnamed(folder, mode));
            if (m_fd.valid() || !unnamed_unsupported(errno)) {
                m_error = m_fd.valid() ? 0 : errno;
                return;
            }
        }
        m_named = take_a_name([&](const QByteArray &name) {
            m_fd.reset(::openat(folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            return m_fd.valid();
        });
    }
    ~Temporary() {
        if (m_named && !m_kept)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    int fd() const { return m_fd.get(); }
    int error() const { return m_error; }
    const QByteArray &name() const { return m_name; }
    // Names an unnamed file; a named one has its name already.
    bool name_it() {
        if (m_named)
            return true;
        const QByteArray handle = "/proc/self/fd/" + QByteArray::number(m_fd.get());
        m_named = take_a_name([&](const QByteArray &name) {
            return ::linkat(AT_FDCWD, handle.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
        });
        return m_named;
    }
    void keep() { m_kept = true; }

private:
    template <typename Make> bool take_a_name(Make make) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = short_name();
            if (make(m_name)) {
                m_error = 0;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        m_error = errno;
        return false;
    }

    int m_folder;
    QByteArray m_name;
    Descriptor m_fd;
    int m_error = 0;
    bool m_named = false;
    bool m_kept = false;
};

// Whether a new file could be made in the folder, making none that has a name: 0 or the error.
int creation_error(int folder) {
    const Descriptor probe(open_unnamed(folder, 0600));
    if (probe.valid())
        return 0;
    if (!unnamed_unsupported(errno))
        return errno;
    return write_access::access_error(folder, ".", W_OK | X_OK);
}

bool write_all(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

enum class Compare { Same, Other, Unreadable, DirectRefused };

// Whether `fd` holds exactly `known`, read in aligned blocks into an aligned buffer, as a handle
// that goes past the cache needs.
Compare compare(int fd, const QByteArray &known) {
    constexpr size_t BLOCK = 1 << 20, ALIGNMENT = 4096;
    const std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char *>(std::aligned_alloc(ALIGNMENT, BLOCK)), &std::free);
    if (!buffer)
        return Compare::Other;
    qint64 done = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.get(), BLOCK, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EINVAL ? Compare::DirectRefused : Compare::Unreadable;
        if (got == 0)
            return done == known.size() ? Compare::Same : Compare::Other;
        if (done + got > known.size() ||
            std::memcmp(buffer.get(), known.constData() + done, size_t(got)) != 0)
            return Compare::Other;
        done += got;
    }
}

// The group's own rights as an access ACL gives them (its entry, within the mask): what the mode's
// group bits must say when the ACL itself cannot be kept, so that no one gains a right.
int acl_group_rights(const QByteArray &acl, mode_t mode) {
    constexpr quint16 GROUP_OBJ = 0x04, MASK = 0x10;
    int group = (mode >> 3) & 7, mask = 7;
    // A version word, then entries of a 16-bit tag, 16-bit rights and a 32-bit id, little-endian.
    for (qsizetype at = 4; at + 8 <= acl.size(); at += 8) {
        const auto word = [&](qsizetype i) { return quint16(quint8(acl[i]) | quint8(acl[i + 1]) << 8); };
        if (word(at) == GROUP_OBJ)
            group = word(at + 2) & 7;
        else if (word(at) == MASK)
            mask = word(at + 2) & 7;
    }
    return group & mask;
}

// The old file's extended attributes, its access ACL among them. Gives the mode the new file is
// to take: the old one, or with the group bits narrowed where the ACL could not be set.
mode_t keep_attributes(int from, int to, mode_t mode) {
    mode &= 07777;
    const ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length <= 0)
        return mode;
    std::vector<char> names(size_t(length) + 1, '\0');
    if (::flistxattr(from, names.data(), size_t(length)) != length)
        return mode;
    for (const char *name = names.data(); name < names.data() + length; name += qstrlen(name) + 1) {
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, Qt::Uninitialized);
        if (::fgetxattr(from, name, value.data(), size_t(size)) != size)
            continue;
        if (::fsetxattr(to, name, value.constData(), size_t(size), 0) == 0)
            continue;
        if (qstrcmp(name, ACCESS_ACL) == 0)
            mode = (mode & ~mode_t(070)) | mode_t(acl_group_rights(value, mode) << 3);
    }
    return mode;
}

// A new file starts closed: 0600, and without the ACL a new file takes from its folder's default
// ACL, whatever the old file has (a user named there would otherwise gain a right the moment the
// mode or a failed ACL copy widens the mask).
void start_closed(int to) {
    (void)::fremovexattr(to, ACCESS_ACL);
}

// `mode` as the new file `to` may take it: where its group is not the old file's `oldGroup`, that
// group has only what it had on the old file as one of the others, and never set-group-ID.
mode_t within_group(int to, mode_t mode, mode_t old, gid_t oldGroup) {
    struct stat now;
    if (::fstat(to, &now) == 0 && now.st_gid == oldGroup)
        return mode;
    const mode_t group = (mode >> 3) & old & 7;
    return (mode & ~mode_t(070 | S_ISGID)) | group << 3;
}

// Owner, then attributes and ACL, then the mode, so that no step grants a right the old file did
// not: a change of owner may clear the set-user-ID and set-group-ID bits the mode then sets, and an
// ACL's mask is the mode's group bits, so the old mode leaves the old ACL exact. A group that
// cannot be kept (the writer is not in it, a set-group-ID folder gave its own) gains nothing.
void keep_metadata(int from, int to, const struct stat &old) {
    struct stat now;
    if (::fstat(to, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        // Only root may give a file away; anyone may keep a group they belong to.
        if (::fchown(to, old.st_uid, old.st_gid) != 0)
            (void)::fchown(to, uid_t(-1), old.st_gid);
    }
    (void)::fchmod(to, within_group(to, keep_attributes(from, to, old.st_mode), old.st_mode, old.st_gid));
}

// The mode any new file gets here, 0666 less the umask, read without changing it.
mode_t new_file_mode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool read = false;
            const mode_t mask = mode_t(line.mid(6).trimmed().toUInt(&read, 8));
            if (read)
                return 0666 & ~mask;
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// A ROM made again under its name, the old file gone: no one gains a right the loaded file did not
// grant, nor one a new file here would not. Made by root, it is still the loaded file's owner's.
void give_new_rights(int to, const FileIdentity &opened) {
    if (opened.exists && ::geteuid() == 0)
        (void)::fchown(to, uid_t(opened.owner), gid_t(opened.group));
    const mode_t mode = new_file_mode();
    (void)::fchmod(to, opened.exists ? within_group(to, mode & mode_t(opened.mode), mode_t(opened.mode),
                                                    gid_t(opened.group))
                                     : mode);
}

// What the name in the locked folder holds now, looked at without following links.
struct Current {
    bool exists = false;
    Descriptor fd; // the old file, open for reading only
    struct stat st {};
};

WriteResult open_error(int error) {
    if (error == ELOOP || error == ENOENT)
        return WriteResult::Changed;
    return is_refusal(error) ? WriteResult::Refused : WriteResult::Failed;
}

// Whether the path still leads to the opened file, deleted or as far as its name, kind and size
// tell unchanged, and whether it may be replaced. Runs with the folder locked, and asks without
// opening the old file for writing but on FUSE, where only the server knows: a handle open for
// writing keeps an NFS client's cached pages, and makes a card mounted with `flush` wait at its
// close. Its bytes decide just before the rename (`last_look`).
WriteResult look_at(const QString &path, const FileIdentity &opened, const LockedFolder &folder,
                    Current &current) {
    QByteArray chainFolder, chainName;
    file_identity::end_of_chain(path, &chainFolder, &chainName);
    if (chainFolder != opened.folder || chainName != opened.name)
        return WriteResult::Changed;
    if (write_access::frozen(folder.fd()))
        return WriteResult::Refused;
    // The handle, not the folder's name, tells which folder is written: that name may have led
    // elsewhere when it was opened, or a card may have gone from beneath it. Where numbers are given
    // anew, one folder cannot be told from another (every card's root in one reader looks alike).
    const bool sameFolder = folder.numbers_last() && opened.folderId.same(folder.identity());

    const QByteArray &name = opened.name;
    if (::fstatat(folder.fd(), name.constData(), &current.st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Deleted or moved away since: made again, but only in the folder it was read from.
        if (errno == ENOENT)
            return sameFolder ? WriteResult::Written : WriteResult::Changed;
        return is_refusal(errno) ? WriteResult::Refused : WriteResult::Failed;
    }
    const auto same_kind = [&] {
        return opened.exists && S_ISREG(current.st.st_mode) && qint64(current.st.st_size) == opened.size;
    };
    if (!same_kind())
        return WriteResult::Changed;
    current.exists = true;
    current.fd.reset(
        ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!current.fd.valid())
        return open_error(errno);
    if (::fstat(current.fd.get(), &current.st) != 0)
        return WriteResult::Failed;
    if (!same_kind())
        return WriteResult::Changed;
    const int refused = write_access::replace_error(folder.fd(), name.constData(), current.fd.get(),
                                                    current.st, folder.identity());
    return refused == 0 ? WriteResult::Written : open_error(refused);
}

// Just before the rename, after the write and the flush, which can take seconds: the name must hold
// the very file the look found, with exactly `known`, read through a handle opened now. Neither
// numbers nor times vouch for the bytes (a write through a shared mapping moves neither), and on a
// network share only a fresh handle past the client's cache sees another machine's edit. An edit
// another program made meanwhile is never overwritten.
WriteResult last_look(const LockedFolder &folder, const QByteArray &name, const Current &current,
                      const QByteArray &known) {
    if (!current.exists) {
        struct stat there;
        if (::fstatat(folder.fd(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return WriteResult::Changed;
        return errno == ENOENT ? WriteResult::Written : WriteResult::Failed;
    }
    constexpr int FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Past the cache where the file system takes the flag; a plain read where it refuses it.
    bool direct = folder.client_cached();
    for (;;) {
        const Descriptor fresh(::openat(folder.fd(), name.constData(), direct ? FLAGS | O_DIRECT : FLAGS));
        if (!fresh.valid() && direct && errno == EINVAL) {
            direct = false;
            continue;
        }
        if (!fresh.valid())
            return open_error(errno);
        struct stat st;
        if (::fstat(fresh.get(), &st) != 0)
            return WriteResult::Failed;
        if (!S_ISREG(st.st_mode) || st.st_dev != current.st.st_dev || st.st_ino != current.st.st_ino ||
            qint64(st.st_size) != qint64(known.size()))
            return WriteResult::Changed;
        switch (compare(fresh.get(), known)) {
        case Compare::Same:
            return WriteResult::Written;
        case Compare::Other:
            return WriteResult::Changed;
        case Compare::DirectRefused:
            if (direct) {
                direct = false;
                continue;
            }
            [[fallthrough]];
        case Compare::Unreadable:
            // A failing card or a share reconnecting: the file may be whole, but it was not written.
            return WriteResult::Failed;
        }
    }
}

// Gives the new file the ROM's name, within the folder's handle: a link put there meanwhile is
// replaced, never followed. A ROM made again never replaces a file another program made at its name
// in the last calls (EEXIST); where the file system has no such rename, the last look has to do.
bool put_in_place(int folder, const QByteArray &from, const QByteArray &to, bool replace) {
    if (!replace) {
        if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL)
            return false;
    }
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0;
}

WriteResult temporary_failure(int error, const LockedFolder &folder) {
    if (error == ENOENT || folder.gone())
        return WriteResult::FolderGone;
    if (error == ENOSPC || error == EDQUOT || error == EIO)
        return WriteResult::Failed;
    // A folder where no new file can be made is no place to write.
    return WriteResult::Refused;
}

// What the check and the write both start from: the folder locked, the name looked at.
struct Look {
    Look(const QString &path, const FileIdentity &opened) : folder(opened.folder) {
        result = folder.status();
        if (result == WriteResult::Written)
            result = look_at(path, opened, folder, current);
    }

    LockedFolder folder;
    Current current;
    WriteResult result;
};

} // namespace

WriteResult check_writable(const QString &path, const FileIdentity &opened) {
    const Look look(path, opened);
    if (look.result != WriteResult::Written)
        return look.result;
    const int error = creation_error(look.folder.fd());
    return error == 0 ? WriteResult::Written : temporary_failure(error, look.folder);
}

WriteResult write_whole(const QString &path, FileIdentity &opened, const QByteArray &bytes,
                        const QByteArray &known) {
    Look look(path, opened);
    if (look.result != WriteResult::Written)
        return look.result;
    const LockedFolder &folder = look.folder;
    Current &current = look.current;

    // Whether it replaces the ROM or makes it again, the new file starts closed and takes its rights
    // below.
    Temporary file(folder.fd(), 0600);
    if (file.fd() < 0)
        return temporary_failure(file.error(), folder);
    start_closed(file.fd());
    // The flush is where a full thin disk or a failing card shows: its error is the write's.
    if (!write_all(file.fd(), bytes) || ::fdatasync(file.fd()) != 0)
        return folder.gone() ? WriteResult::FolderGone : WriteResult::Failed;
    if (current.exists)
        keep_metadata(current.fd.get(), file.fd(), current.st);
    else
        give_new_rights(file.fd(), opened);
    if (!file.name_it())
        return temporary_failure(file.error(), folder);
    if (const WriteResult last = last_look(folder, opened.name, current, known); last != WriteResult::Written)
        return last;
    // A network share's client turns a rename over a file into "delete it, then rename": a file we
    // still held would only be marked for deletion, the rename refused, and the ROM gone at its close.
    current.fd.reset();

    if (!put_in_place(folder.fd(), file.name(), opened.name, current.exists)) {
        const int error = errno;
        if (error == EEXIST)
            return WriteResult::Changed;
        if (folder.gone())
            return WriteResult::FolderGone;
        return is_refusal(error) ? WriteResult::Refused : WriteResult::Failed;
    }
    file.keep();
    // The rename lasts through a power cut only once the folder that holds it is flushed too.
    folder.flush();
    // Both taken after the rename: it moves the file's change time, and an overlay gives the folder
    // another birth when our temporary file first copied it up.
    struct stat st;
    if (::fstat(file.fd(), &st) == 0)
        opened = file_identity::of_stat(opened.folder, opened.name, st);
    opened.folderId = FolderIdentity::of(folder.fd());
    return WriteResult::Written;
}

namespace {

// What the file `path` leads to holds now, read without blocking.
QByteArray content_now(const QString &path) {
    const auto file = file_identity::open_regular(path, std::numeric_limits<qint64>::max(), nullptr);
    return file ? file->readAll() : QByteArray();
}

} // namespace

WriteResult check_writable(const QString &path) {
    return check_writable(path, file_identity::of_path(path));
}

WriteResult write_whole(const QString &path, const QByteArray &bytes) {
    FileIdentity now = file_identity::of_path(path);
    return write_whole(path, now, bytes, content_now(path));
}

} // namespace rom_file
