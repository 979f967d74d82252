#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;
struct stat;

// A folder as a write tells it from another. Device and inode alone do not: every stick of one kind
// in one reader has the same numbers for its root, and a folder removed and made again may get its
// inode back. Its birth and its file system's id tell those apart.
struct FolderIdentity {
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;
    bool born = false; // the file system gives a birth time
    qint64 birth = 0;  // nanoseconds
    quint64 fsid = 0;
    quint64 fileSystem = 0; // its kind, as statfs gives it

    // The folder `fd` holds; not known when it cannot be told.
    static FolderIdentity of(int fd);
    // Whether `other` is provably this very folder: known, numbered, born and on the file system alike.
    // An overlay gives a folder another birth when it copies it up (at the first change in it), so
    // there its numbers and its file system's id tell it.
    bool same(const FolderIdentity &other) const;
};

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
    quint32 mode = 0; // kind and rights, as stat gives them
    quint32 owner = 0;
    quint32 group = 0;
    // The folder the file was read from, when its handle showed the file there: a name that leads to
    // another folder must not vouch for it.
    FolderIdentity folderId;

    QByteArray target() const;
};

namespace file_identity {

// The end of the chain of symbolic links that starts at `path`, split into its folder (resolved) and
// last name; a dangling chain ends at the name it would create. With `links`, every link passed on the
// way, in order, as lstat showed it (its owner included).
void end_of_chain(const QString &path, QByteArray *folder, QByteArray *name,
                  QList<FileIdentity> *links = nullptr);

// What `path` leads to now, looked at through its folder's handle.
FileIdentity of_path(const QString &path);
// What `path` led to when `fd` was opened on it: the handle tells which file was really read, and
// its folder is known only when the name there holds that very file.
FileIdentity of_handle(const QString &path, int fd);
// `st` of the file called `name` in `folder`.
FileIdentity of_stat(const QByteArray &folder, const QByteArray &name, const struct stat &st);

// Whether the file system under `folder` keeps a file's and a folder's numbers and sets a change
// time on every change, so that a folder it shows the same is the same. Not so on FAT32, exFAT, NTFS,
// FUSE, network shares or anything unknown: there numbers are given anew, and every card's root
// looks alike in one reader.
bool numbers_last(const FolderIdentity &folder);
// Whether the file system under `folder` is a network share whose client keeps pages of its own
// (NFS, SMB/CIFS), which can hide another machine's edit from a plain read.
bool client_cached(const FolderIdentity &folder);
// Whether only the server behind `folder` knows who may write there (FUSE: sshfs, exfat-fuse,
// ntfs-3g), the kernel answering access questions itself when the daemon has no such operation.
bool server_decides(const FolderIdentity &folder);

// Opens `path` for reading without ever blocking on a FIFO or device; only a regular file of at most
// `maxSize` bytes is kept, checked on the opened handle. Null when it is not one or cannot be opened.
std::unique_ptr<QFile> open_regular(const QString &path, qint64 maxSize, FileIdentity *identity);

} // namespace file_identity
