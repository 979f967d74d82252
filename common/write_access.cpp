/*
 * Answers with 0 or an errno value whether a file may be written or replaced; replace_error chains
 * the other checks and stops at the first refusal.
 */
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
    // The raw system call takes no flags and judges by the real ids, so its answer holds for the
    // effective ones only when both pairs match.
    const bool plain = ::getuid() == ::geteuid() && ::getgid() == ::getegid();
    const long result =
        plain ? ::syscall(SYS_faccessat, folder, name, mode) : ::faccessat(folder, name, mode, AT_EACCESS);
    return result == 0 ? 0 : errno;
}

bool frozen(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool sticky_forbids(const struct stat &folder, uid_t owner) {
    const uid_t me = ::geteuid();
    // In a root-owned folder of mode 1777, user 1000 is refused for user 1001's entry but not for
    // their own.
    return (folder.st_mode & S_ISVTX) && me != 0 && owner != me && folder.st_uid != me;
}

int write_open_error(int folder, const char *name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

int replace_error(int folder, const char *name, int fd, const struct stat &file,
                  const FolderIdentity &where) {
    if (const int error = access_error(folder, name, W_OK))
        return error;
    // Only the server knows: the kernel would have said yes for it.
    if (file_identity::server_decides(where))
        if (const int error = write_open_error(folder, name))
            return error;
    struct stat holder;
    // W_OK on the file says nothing of its folder's sticky bit, and neither check yields an errno,
    // so EPERM is given outright.
    if (frozen(fd) || (::fstat(folder, &holder) == 0 && sticky_forbids(holder, file.st_uid)))
        return EPERM;
    return 0;
}

} // namespace write_access
