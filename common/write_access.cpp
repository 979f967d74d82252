#include "common/write_access.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace write_access {

int access_error(int folder, const char *name, int mode) {
    const bool plain = ::getuid() == ::geteuid() && ::getgid() == ::getegid();
    const long result =
        plain ? ::syscall(SYS_faccessat, folder, name, mode) : ::faccessat(folder, name, mode, AT_EACCESS);
    return result == 0 ? 0 : errno;
}

bool frozen(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool sticky_forbids(int folder, const struct stat &file) {
    struct stat st;
    const uid_t me = ::geteuid();
    return ::fstat(folder, &st) == 0 && (st.st_mode & S_ISVTX) && me != 0 && file.st_uid != me &&
           st.st_uid != me;
}

namespace {

// What the server says to an open for writing: no creation, no truncation, no link followed, no
// wait on a FIFO swapped in.
int server_error(int folder, const char *name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

int replace_error(int folder, const char *name, int fd, const struct stat &file,
                  const FolderIdentity &where) {
    if (const int error = access_error(folder, name, W_OK))
        return error;
    if (file_identity::server_decides(where))
        if (const int error = server_error(folder, name))
            return error;
    if (frozen(fd) || sticky_forbids(folder, file))
        return EPERM;
    return 0;
}

} // namespace write_access
