#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;
struct stat;

// What a path named when a file was opened: the end of its link chain and that file's identity, so a
// later write can tell whether the path still leads to the very file that was read. Names are kept
// as the bytes the file system gave: decoding them to text and back could name another file.
struct FileIdentity {
    QByteArray folder; // absolute, resolved by the file system
    QByteArray name;   // the last name as the chain ends
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtime = 0; // nanoseconds
    qint64 ctime = 0; // nanoseconds
    // The folder the file was read from, when its handle showed the file there: a name that leads to
    // another folder must not vouch for it.
    bool folderKnown = false;
    quint64 folderDevice = 0;
    quint64 folderInode = 0;

    QByteArray target() const;
    // Whether `st` shows the same file, unchanged as far as its times tell.
    bool same_file(const struct stat &st) const;
    bool same_times(const struct stat &st) const;
    bool same_folder(const struct stat &st) const;
    void remember_folder(const struct stat &st);
};

namespace file_identity {

// The end of the chain of symbolic links that starts at `path`, split into its folder (resolved) and
// last name; a dangling chain ends at the name it would create.
void end_of_chain(const QString &path, QByteArray *folder, QByteArray *name);

// What `path` leads to now, looked at through its folder's handle.
FileIdentity of_path(const QString &path);
// What `path` led to when `fd` was opened on it: the handle tells which file was really read, and
// its folder is known only when the name there holds that very file.
FileIdentity of_handle(const QString &path, int fd);
// `st` of the file called `name` in `folder`.
FileIdentity of_stat(const QByteArray &folder, const QByteArray &name, const struct stat &st);

// Whether the file system under the folder `folder` (a handle) sets a change time on every change
// and keeps a file's device and inode numbers, so that numbers and times alone can show a file
// untouched and a folder the same. Not so on FAT32, exFAT, NTFS, FUSE, network shares or anything
// unknown: there the change time follows the modification time, times have 2 s steps or a client
// shows cached ones, and numbers are given anew.
bool numbers_last(int folder);

// Opens `path` for reading without ever blocking on a FIFO or device; only a regular file of at most
// `maxSize` bytes is kept, checked on the opened handle. Null when it is not one or cannot be opened.
std::unique_ptr<QFile> open_regular(const QString &path, qint64 maxSize, FileIdentity *identity);

} // namespace file_identity
