// Faults a real disk or another program produces, put into a child process with LD_PRELOAD:
//   VELMORA_FDATASYNC_ERRNO=<n>       every fdatasync fails with errno n (EIO, ENOSPC)
//   VELMORA_FDATASYNC_DELAY_MS=<ms>   every fdatasync first waits, as on a slow card
//   VELMORA_SWAP_LINK=<path>|<target> <path> becomes a link to <target> at the latest moment before it
//                                     is written: the first look-up of <path> by statx (a writer
//                                     that resolves names is about to open its output) or, failing
//                                     that, the first fdatasync (the new content is flushed)
//   VELMORA_FSETXATTR_FAIL=<name>     setting the extended attribute <name> fails with ENOTSUP
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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

} // namespace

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
