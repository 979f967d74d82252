// Faults a real disk, a medium or another program produces, put into a child process with LD_PRELOAD:
//   VELMORA_FDATASYNC_ERRNO=<n>       every fdatasync fails with errno n (EIO, ENOSPC)
//   VELMORA_FDATASYNC_DELAY_MS=<ms>   every fdatasync first waits, as on a slow card
//   VELMORA_SWAP_LINK=<path>|<target> <path> becomes a link to <target> at the latest moment before it
//                                     is written: the first look-up of <path> by statx (a writer
//                                     that resolves names is about to open its output) or, failing
//                                     that, the first fdatasync (the new content is flushed), or
//                                     with VELMORA_SWAP_LINK_AT=renameat, the first renameat
//   VELMORA_FSETXATTR_FAIL=<name>     setting the extended attribute <name> fails with ENOTSUP
//   VELMORA_SWAP_FOLDER=<path>|<other> each open of the folder <path> finds it a link to the folder
//                                     <other>, and <path> is itself again once the open returns
//   VELMORA_SWAP_FOLDER_AFTER=<file>|<other> once <file> has been opened, the folder that holds it
//                                     is moved to "<folder>.away" and its name made a link to <other>
//   VELMORA_NO_TMPFILE=1              unnamed temporary files fail with EOPNOTSUPP, as on FAT32
//   VELMORA_RENAMEAT_ERRNO=<n>        every renameat fails with errno n, changing nothing
//   VELMORA_RENAME_ERRNO=<n>          every rename fails with errno n, changing nothing (how Qt's
//                                     QSaveFile, behind QSettings, puts its file in place)
//   VELMORA_VANISH=<name>             the first open for writing, without O_CREAT, of a path whose last
//                                     name is <name> first removes it, so the open finds nothing: a
//                                     lock given back between a look at it and the open
//   VELMORA_LOCK_AFTER_UNLOCK=<name>  after the first successful unlink of a path whose last name is
//                                     <name>, an empty file is made there at once, and another process
//                                     removes it about 300 ms later: another window's lock, taken and
//                                     given back right after ours
//   VELMORA_FAT=1                     fstatfs reports FAT32 (vfat), and the change time of a regular
//                                     file reads as its modification time, as vfat gives it
//   VELMORA_TRACE=<file>              a successful renameat and each fsync of a folder add a line
//                                     ("renameat", "fsync folder") to <file>; a renameat over a file
//                                     this process holds open first adds "renameat over an open file"
//   VELMORA_TRACE_READS=<path>        with VELMORA_TRACE, each read of the file <path> names now adds
//                                     "read <bytes read>" to the trace, and " by a handle opened
//                                     before the flush" when that handle was opened before the last
//                                     fdatasync and is read after it
//   VELMORA_TRACE_OPENS=<name>        with VELMORA_TRACE, each open of a path whose last name is <name>
//                                     (by its whole path or through a folder's handle) adds "open r",
//                                     "open w" or "open rw", with " direct" for O_DIRECT, and each
//                                     fdatasync adds "fdatasync"
//   VELMORA_FS=nfs|smb|fuse           fstatfs reports an NFS or an SMB2 share, or a FUSE file system
//   VELMORA_REFUSE_WRITE_OPEN=<name>  an open for writing, without O_CREAT, of a path whose last name
//                                     is <name> fails with EACCES, as a FUSE server that refuses it
//   VELMORA_READ_ERRNO=<path>|<n>     each read of the file <path> names now fails with errno n
//   VELMORA_TAKE_NAME=<path>          at the first renameat or renameat2, another program's file is
//                                     made at <path> first
//   VELMORA_NOREPLACE_EINVAL=1        renameat2 with flags fails with EINVAL, as on a file system
//                                     without them
//   VELMORA_REFUSE_DIRECT=1           an open with O_DIRECT fails with EINVAL, as on a file system
//                                     that has no such reads
//   VELMORA_FLAGS=<path>|<a|i>        FS_IOC_GETFLAGS on a handle of the file or folder <path> reports
//                                     the append-only (a) or the immutable (i) flag
//   VELMORA_TRACE_RIGHTS=<file>       each step that makes or changes a temporary file of ours (a
//                                     ".velmora-" name or an unnamed file) adds "<step> <mode in
//                                     octal> <access ACL in hex, or ->" to <file>
//   VELMORA_FACCESSAT2_EPERM=1        glibc's faccessat fails with EPERM, as it does in a container whose
//                                     filter answers faccessat2 so (glibc always tries that call first);
//                                     the plain faccessat system call is left alone
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Defined at the end, with the faults of the settings' lock.
void vanish_before_open(int folder, const char *path, int flags);

template <typename F> F real(const char *name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool set(const char *name) {
    return std::getenv(name) != nullptr;
}

// "<first>|<second>" of a setting, or false when it is not set so.
bool pair_of(const char *setting, std::string *first, std::string *second) {
    const char *value = std::getenv(setting);
    const char *bar = value ? std::strchr(value, '|') : nullptr;
    if (!bar)
        return false;
    *first = std::string(value, bar);
    *second = bar + 1;
    return true;
}

// Once only; with `name`, only when it is the path to swap.
void swap_in_a_link(const char *at, const char *name = nullptr) {
    static bool swapped = false;
    std::string path, target;
    const char *when = std::getenv("VELMORA_SWAP_LINK_AT");
    if (swapped || !pair_of("VELMORA_SWAP_LINK", &path, &target))
        return;
    if (name ? path != name : std::strcmp(when ? when : "fdatasync", at) != 0)
        return;
    swapped = true;
    const std::string staged = path + ".swap";
    if (::symlink(target.c_str(), staged.c_str()) == 0)
        ::rename(staged.c_str(), path.c_str());
}

void append_line(const char *setting, const std::string &line) {
    const char *file = std::getenv(setting);
    if (!file)
        return;
    const int fd =
        real<int (*)(const char *, int, ...)>("open")(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = line + '\n';
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void trace(const char *line) {
    append_line("VELMORA_TRACE", line);
}

// The temporary file of ours whose rights are traced, by its handle.
int traced = -1;

void trace_rights(int fd, const char *step) {
    if (fd < 0 || fd != traced || !set("VELMORA_TRACE_RIGHTS"))
        return;
    struct stat st;
    if (real<int (*)(int, struct stat *)>("fstat")(fd, &st) != 0)
        return;
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    std::string acl = "-";
    unsigned char value[1024];
    const ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", value, sizeof value);
    if (size >= 0) {
        acl.clear();
        for (ssize_t i = 0; i < size; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", value[i]);
            acl += hex;
        }
    }
    append_line("VELMORA_TRACE_RIGHTS", std::string(step) + ' ' + mode + ' ' + acl);
}

bool unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// A file made by `open`: traced when it is a temporary file of ours.
int made(int fd, const char *path, int flags) {
    const char *last = std::strrchr(path, '/');
    last = last ? last + 1 : path;
    if (fd >= 0 && (unnamed(flags) || ((flags & O_CREAT) && std::strncmp(last, ".velmora-", 9) == 0))) {
        traced = fd;
        trace_rights(fd, "create");
    }
    return fd;
}

using Open = int (*)(const char *, int, ...);
using OpenAt = int (*)(int, const char *, int, ...);

// The folder's name leads elsewhere only while it is opened.
int open_swapped(const char *path, int flags, mode_t mode) {
    const auto open = real<Open>("open");
    std::string folder, other;
    if (!pair_of("VELMORA_SWAP_FOLDER", &folder, &other) || !(flags & O_DIRECTORY) || folder != path)
        return open(path, flags, mode);
    const std::string away = std::string(path) + ".away";
    if (::rename(path, away.c_str()) != 0)
        return open(path, flags, mode);
    const bool linked = ::symlink(other.c_str(), path) == 0;
    const int fd = open(path, flags, mode);
    const int error = errno;
    if (linked)
        ::unlink(path);
    ::rename(away.c_str(), path);
    errno = error;
    return fd;
}

// Once the file is open, its folder's name leads elsewhere for good.
void swap_folder_after(const char *path, int fd) {
    static bool swapped = false;
    std::string file, other;
    if (swapped || fd < 0 || !pair_of("VELMORA_SWAP_FOLDER_AFTER", &file, &other) || file != path)
        return;
    swapped = true;
    const std::string folder = file.substr(0, file.rfind('/'));
    if (::rename(folder.c_str(), (folder + ".away").c_str()) == 0)
        (void)::symlink(other.c_str(), folder.c_str());
}

mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || unnamed(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

bool refuse_unnamed(int flags) {
    if (!unnamed(flags) || !set("VELMORA_NO_TMPFILE"))
        return false;
    errno = EOPNOTSUPP;
    return true;
}

// Whether this process holds `st`'s file open.
bool held_open(const struct stat &st) {
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    const int own = ::dirfd(fds);
    bool held = false;
    while (const dirent *entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat other;
        if (entry->d_name[0] == '.' || fd == own ||
            real<int (*)(int, struct stat *)>("fstat")(fd, &other) != 0)
            continue;
        held = held || (other.st_dev == st.st_dev && other.st_ino == st.st_ino);
    }
    ::closedir(fds);
    return held;
}

// vfat keeps no change time of its own: it reads as the modification time.
template <typename Stat> int as_fat(int result, Stat *st) {
    if (result == 0 && set("VELMORA_FAT") && S_ISREG(st->st_mode))
        st->st_ctim = st->st_mtim;
    return result;
}

// The same file as `path` names now.
bool same_as(int fd, const char *path) {
    struct stat named, held;
    return path && ::lstat(path, &named) == 0 && real<int (*)(int, struct stat *)>("fstat")(fd, &held) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The fdatasyncs so far, and for each handle how many there had been when it was opened.
int flushes = 0;
constexpr int MAX_TRACKED = 4096;
int opened_after[MAX_TRACKED];

void opened(int fd) {
    if (fd >= 0 && fd < MAX_TRACKED)
        opened_after[fd] = flushes;
}

// A read of the file VELMORA_TRACE_READS names now.
ssize_t trace_read(int fd, ssize_t got) {
    const int error = errno;
    if (got > 0 && same_as(fd, std::getenv("VELMORA_TRACE_READS"))) {
        std::string line = "read " + std::to_string(got);
        if (fd < MAX_TRACKED && opened_after[fd] < flushes)
            line += " by a handle opened before the flush";
        trace(line.c_str());
    }
    errno = error;
    return got;
}

// Whether a read of `fd` is to fail, as on a failing card; with errno set then.
bool refuse_read(int fd) {
    std::string path, error;
    if (!pair_of("VELMORA_READ_ERRNO", &path, &error) || !same_as(fd, path.c_str()))
        return false;
    errno = std::atoi(error.c_str());
    return true;
}

// An open of the name VELMORA_TRACE_OPENS gives, and how it opens it.
void trace_open(const char *path, int flags) {
    const char *watched = std::getenv("VELMORA_TRACE_OPENS");
    const char *last = std::strrchr(path, '/');
    if (!watched || std::strcmp(last ? last + 1 : path, watched) != 0)
        return;
    const int access = flags & O_ACCMODE;
    std::string line = access == O_RDONLY ? "open r" : access == O_WRONLY ? "open w" : "open rw";
    if (flags & O_DIRECT)
        line += " direct";
    trace(line.c_str());
}

bool refuse_direct(int flags) {
    if (!(flags & O_DIRECT) || !set("VELMORA_REFUSE_DIRECT"))
        return false;
    errno = EINVAL;
    return true;
}

bool refuse_write_open(const char *path, int flags) {
    const char *refused = std::getenv("VELMORA_REFUSE_WRITE_OPEN");
    const char *last = std::strrchr(path, '/');
    if (!refused || (flags & O_ACCMODE) == O_RDONLY || (flags & O_CREAT) ||
        std::strcmp(last ? last + 1 : path, refused) != 0)
        return false;
    errno = EACCES;
    return true;
}

// Another program's file at the name, made once, just before our rename.
void take_the_name() {
    static bool taken = false;
    const char *path = std::getenv("VELMORA_TAKE_NAME");
    if (taken || !path)
        return;
    taken = true;
    const int fd =
        real<int (*)(const char *, int, ...)>("open")(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char text[] = "another program's file\n";
    (void)!::write(fd, text, sizeof text - 1);
    ::close(fd);
}

} // namespace

// Either name of open, with unnamed files refused when told and our temporary files traced.
template <typename Open> int open_ours(const char *path, int flags, Open open) {
    trace_open(path, flags);
    if (refuse_unnamed(flags) || refuse_direct(flags) || refuse_write_open(path, flags))
        return -1;
    const int fd = made(open(), path, flags);
    opened(fd);
    return fd;
}

extern "C" int open(const char *path, int flags, ...) {
    vanish_before_open(AT_FDCWD, path, flags);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    const int fd = open_ours(path, flags, [&] { return open_swapped(path, flags, mode); });
    swap_folder_after(path, fd);
    return fd;
}

// On 64-bit systems the two are one function.
extern "C" int open64(const char *path, int flags, ...) __attribute__((alias("open")));

extern "C" int openat(int folder, const char *path, int flags, ...) {
    vanish_before_open(folder, path, flags);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_ours(path, flags, [&] { return real<OpenAt>("openat")(folder, path, flags, mode); });
}

extern "C" int openat64(int folder, const char *path, int flags, ...) __attribute__((alias("openat")));

extern "C" int rename(const char *from, const char *to) {
    if (const char *error = std::getenv("VELMORA_RENAME_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    return real<int (*)(const char *, const char *)>("rename")(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
    swap_in_a_link("renameat");
    take_the_name();
    if (const char *error = std::getenv("VELMORA_RENAMEAT_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    struct stat target;
    if (::fstatat(toFolder, to, &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(target.st_mode) &&
        held_open(target))
        trace("renameat over an open file");
    const int result =
        real<int (*)(int, const char *, int, const char *)>("renameat")(fromFolder, from, toFolder, to);
    if (result == 0)
        trace("renameat");
    return result;
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) {
    swap_in_a_link("renameat");
    take_the_name();
    if (const char *error = std::getenv("VELMORA_RENAMEAT_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    if (flags != 0 && set("VELMORA_NOREPLACE_EINVAL")) {
        errno = EINVAL;
        return -1;
    }
    const int result = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
    if (result == 0)
        trace(flags & RENAME_NOREPLACE ? "renameat noreplace" : "renameat");
    return result;
}

extern "C" int fsync(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        trace("fsync folder");
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *result) {
    swap_in_a_link("statx", path);
    return real<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx")(folder, path, flags,
                                                                                        mask, result);
}

extern "C" int fdatasync(int fd) {
    if (const char *delay = std::getenv("VELMORA_FDATASYNC_DELAY_MS"))
        ::usleep(useconds_t(std::atoi(delay)) * 1000);
    swap_in_a_link("fdatasync");
    if (set("VELMORA_TRACE_OPENS"))
        trace("fdatasync");
    const int result = real<int (*)(int)>("fdatasync")(fd);
    ++flushes;
    if (const char *error = std::getenv("VELMORA_FDATASYNC_ERRNO")) {
        errno = std::atoi(error);
        return -1;
    }
    return result;
}

extern "C" int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags) {
    if (const char *fail = std::getenv("VELMORA_FSETXATTR_FAIL"); fail && std::strcmp(fail, name) == 0) {
        errno = ENOTSUP;
        return -1;
    }
    const int result = real<int (*)(int, const char *, const void *, size_t, int)>("fsetxattr")(
        fd, name, value, size, flags);
    trace_rights(fd, "setxattr");
    return result;
}

extern "C" int fremovexattr(int fd, const char *name) {
    const int result = real<int (*)(int, const char *)>("fremovexattr")(fd, name);
    trace_rights(fd, "removexattr");
    return result;
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
    const int result = real<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
    trace_rights(fd, "chown");
    return result;
}

extern "C" int fchmod(int fd, mode_t mode) {
    const int result = real<int (*)(int, mode_t)>("fchmod")(fd, mode);
    trace_rights(fd, "chmod");
    return result;
}

namespace {

// The kind of file system the shim reports, or 0 for the real one.
long reported_file_system() {
    const char *share = std::getenv("VELMORA_FS");
    if (set("VELMORA_FAT"))
        return 0x4d44; // MSDOS_SUPER_MAGIC
    if (share && std::strcmp(share, "nfs") == 0)
        return 0x6969; // NFS_SUPER_MAGIC
    if (share && std::strcmp(share, "smb") == 0)
        return long(0xFE534D42); // SMB2_SUPER_MAGIC
    if (share && std::strcmp(share, "fuse") == 0)
        return 0x65735546; // FUSE_SUPER_MAGIC
    return 0;
}

template <typename Statfs> int as_reported(int result, Statfs *fs) {
    if (result == 0 && reported_file_system() != 0)
        fs->f_type = decltype(fs->f_type)(reported_file_system());
    return result;
}

} // namespace

extern "C" int fstatfs(int fd, struct statfs *fs) {
    return as_reported(real<int (*)(int, struct statfs *)>("fstatfs")(fd, fs), fs);
}

extern "C" int fstatfs64(int fd, struct statfs64 *fs) {
    return as_reported(real<int (*)(int, struct statfs64 *)>("fstatfs64")(fd, fs), fs);
}

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    const int result = real<int (*)(int, unsigned long, void *)>("ioctl")(fd, request, argument);
    std::string path, flag;
    if (request != FS_IOC_GETFLAGS || !pair_of("VELMORA_FLAGS", &path, &flag) || !same_as(fd, path.c_str()))
        return result;
    int *flags = static_cast<int *>(argument);
    // A file system without flags reports none at all.
    if (result != 0)
        *flags = 0;
    *flags |= flag == "i" ? FS_IMMUTABLE_FL : FS_APPEND_FL;
    return 0;
}

extern "C" int faccessat(int folder, const char *path, int mode, int flags) {
    if (set("VELMORA_FACCESSAT2_EPERM")) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(int, const char *, int, int)>("faccessat")(folder, path, mode, flags);
}

extern "C" int fstat(int fd, struct stat *st) {
    return as_fat(real<int (*)(int, struct stat *)>("fstat")(fd, st), st);
}

extern "C" int fstat64(int fd, struct stat64 *st) {
    return as_fat(real<int (*)(int, struct stat64 *)>("fstat64")(fd, st), st);
}

extern "C" int fstatat(int folder, const char *path, struct stat *st, int flags) {
    return as_fat(real<int (*)(int, const char *, struct stat *, int)>("fstatat")(folder, path, st, flags),
                  st);
}

extern "C" int fstatat64(int folder, const char *path, struct stat64 *st, int flags) {
    return as_fat(
        real<int (*)(int, const char *, struct stat64 *, int)>("fstatat64")(folder, path, st, flags), st);
}

extern "C" ssize_t read(int fd, void *buffer, size_t size) {
    if (refuse_read(fd))
        return -1;
    return trace_read(fd, real<ssize_t (*)(int, void *, size_t)>("read")(fd, buffer, size));
}

extern "C" ssize_t pread(int fd, void *buffer, size_t size, off_t offset) {
    if (refuse_read(fd))
        return -1;
    return trace_read(fd, real<ssize_t (*)(int, void *, size_t, off_t)>("pread")(fd, buffer, size, offset));
}

extern "C" ssize_t pread64(int fd, void *buffer, size_t size, off_t offset) __attribute__((alias("pread")));

namespace {

// Whether the last name of `path` is the one `setting` gives.
bool last_name_is(const char *path, const char *setting) {
    const char *name = std::getenv(setting);
    const char *last = std::strrchr(path, '/');
    return name && std::strcmp(last ? last + 1 : path, name) == 0;
}

void vanish_before_open(int folder, const char *path, int flags) {
    static bool vanished = false;
    if (vanished || (flags & O_ACCMODE) == O_RDONLY || (flags & O_CREAT) ||
        !last_name_is(path, "VELMORA_VANISH"))
        return;
    vanished = true;
    real<int (*)(int, const char *, int)>("unlinkat")(folder, path, 0);
}

// Another window takes the lock the moment ours is gone, and gives it back a little later.
void lock_after_unlock(const char *path) {
    static bool made = false;
    if (made || !last_name_is(path, "VELMORA_LOCK_AFTER_UNLOCK"))
        return;
    made = true;
    const int fd = real<Open>("open")(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ::close(fd);
    // Looked up before the fork: the child makes only system calls.
    const auto remove = real<int (*)(const char *)>("unlink");
    if (::fork() != 0)
        return;
    // Nothing of the parent's stays open, so no reader of its output waits on this process.
    ::close_range(0, ~0U, 0);
    const timespec pause{0, 300 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    remove(path);
    ::_exit(0);
}

} // namespace

// How QLockFile gives its lock back.
extern "C" int unlink(const char *path) {
    const int result = real<int (*)(const char *)>("unlink")(path);
    if (result == 0)
        lock_after_unlock(path);
    return result;
}
