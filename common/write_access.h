#pragma once

#include "common/file_identity.h"

#include <sys/types.h>

struct stat;

// Whether a file may be written or replaced, asked of the system without opening it for writing where
// the kernel can answer, and of the server where only the server knows (FUSE).
namespace write_access {

// 0 when this process may reach `name` in `folder` (a handle, or AT_FDCWD) with `mode` (W_OK, R_OK,
// X_OK), else the error. Asked with the plain faccessat system call where the real and effective ids
// agree: glibc's faccessat tries faccessat2 first, which some container filters answer with EPERM.
int access_error(int folder, const char *name, int mode);

// Whether the file or folder behind `fd` is immutable or append-only: neither may be replaced, and a
// copy made in such a folder could never be removed again. A file system without the flags says
// nothing.
bool frozen(int fd);

// Whether the sticky bit of a folder (`folder` as stat gives it) keeps this process from removing or
// replacing an entry of `owner`'s there: only the entry's owner, the folder's owner or root may.
bool sticky_forbids(const struct stat &folder, uid_t owner);

// 0 when `name` in `folder` (a handle, or AT_FDCWD) opens for writing, else the error. The open
// creates, truncates and follows nothing, never waits on a FIFO, and is closed at once.
int write_open_error(int folder, const char *name);

// 0 when the file `name` in `folder` (open for reading as `fd`, `file` its fstat) may be replaced by
// this process, else the error. On FUSE the kernel answers access questions itself when the daemon
// has none (sshfs), so there the server is asked by an open for writing that makes, truncates and
// follows nothing, closed at once.
int replace_error(int folder, const char *name, int fd, const struct stat &file, const FolderIdentity &where);

} // namespace write_access
