// Faults a real disk or another program produces, put into a child process with LD_PRELOAD:
//   VELMORA_FDATASYNC_ERRNO=<n>       every fdatasync fails with errno n (EIO, ENOSPC)
//   VELMORA_FDATASYNC_DELAY_MS=<ms>   every fdatasync first waits, as on a slow card
//   VELMORA_SWAP_LINK=<path>|<target> <path> becomes a link to <target> at the latest moment before it
//                                     is written: the first look-up of <path> by statx (a writer
//                                     that resolves names is about to open its output) or, failing
//                                     that, the first fdatasync (the new content is flushed)
//   VELMORA_FSETXATTR_FAIL=<name>     setting the extended attribute <name> fails with ENOTSUP
//   VELMORA_SWAP_FOLDER=<path>|<other> each open of the folder <path> finds it a link to the folder
//                                     <other>, and <path> is itself again once the open returns
//   VELMORA_TRACE=<file>              a successful renameat and each fsync of a folder add a line
//                                     ("renameat", "fsync folder") to <file>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

template <typename F> F real(const char *name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Once only; with `name`, only when it is the path to swap.
void swap_in_a_link(const char *name = nullptr) {
    static bool swapped = false;
    const char *setting = std::getenv("VELMORA_SWAP_LINK");
    const char *bar = setting ? std::strchr(setting, '|') : nullptr;
    if (swapped || !bar)
        return;
    const std::string path(setting, bar);
    if (name && path != name)
        return;
    swapped = true;
    const std::string staged = path + ".swap";
    if (::symlink(bar + 1, staged.c_str()) == 0)
        ::rename(staged.c_str(), path.c_str());
}

void trace(const char *line) {
    const char *file = std::getenv("VELMORA_TRACE");
    if (!file)
        return;
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = std::string(line) + '\n';
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

using Open = int (*)(const char *, int, ...);

// The folder's name leads elsewhere only while it is opened.
int open_swapped(const char *path, int flags, mode_t mode) {
    const auto open = real<Open>("open");
    const char *setting = std::getenv("VELMORA_SWAP_FOLDER");
    const char *bar = setting ? std::strchr(setting, '|') : nullptr;
    if (!bar || !(flags & O_DIRECTORY) || std::string(setting, bar) != path)
        return open(path, flags, mode);
    const std::string away = std::string(path) + ".away";
    if (::rename(path, away.c_str()) != 0)
        return open(path, flags, mode);
    const bool linked = ::symlink(bar + 1, path) == 0;
    const int fd = open(path, flags, mode);
    const int error = errno;
    if (linked)
        ::unlink(path);
    ::rename(away.c_str(), path);
    errno = error;
    return fd;
}

mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int open(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_swapped(path, flags, mode);
}

// On 64-bit systems the two are one function.
extern "C" int open64(const char *path, int flags, ...) __attribute__((alias("open")));

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
    const int result =
        real<int (*)(int, const char *, int, const char *)>("renameat")(fromFolder, from, toFolder, to);
    if (result == 0)
        trace("renameat");
    return result;
}

extern "C" int fsync(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        trace("fsync folder");
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *result) {
    swap_in_a_link(path);
    return real<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx")(folder, path, flags,
                                                                                        mask, result);
}

extern "C" int fdatasync(int fd) {
    if (const char *delay = std::getenv("VELMORA_FDATASYNC_DELAY_MS"))
        ::usleep(useconds_t(std::atoi(delay)) * 1000);
    swap_in_a_link();
    const int result = real<int (*)(int)>("fdatasync")(fd);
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
    return real<int (*)(int, const char *, const void *, size_t, int)>("fsetxattr")(fd, name, value, size,
                                                                                    flags);
}
