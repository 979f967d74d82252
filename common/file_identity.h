#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;

// What a path named when a file was opened: the end of its link chain and that file's identity, so a
// later write can tell whether the path still leads to the very file that was read.
struct FileIdentity {
    QString target; // absolute; the folder resolved, the last name as the chain ends
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtime = 0; // nanoseconds
};

namespace file_identity {

// The end of the chain of symbolic links that starts at `path`; a dangling chain ends at the name it
// would create. Folders on the way are resolved by the file system, so two spellings compare equal.
QString end_of_chain(const QString &path);

// What `path` leads to now.
FileIdentity of_path(const QString &path);
// What `path` led to when `fd` was opened on it: the handle tells which file was really read.
FileIdentity of_handle(const QString &path, int fd);

enum class Match {
    Same,         // the path leads to the same file, unchanged
    Gone,         // the path leads to the same target and nothing is there
    Changed,      // anything else: another file, other content, a link or a non-file in its place
    Inaccessible, // the target cannot be looked at (a folder on the way may not be searched)
};
Match compare(const QString &path, const FileIdentity &opened);

// Opens `path` for reading without ever blocking on a FIFO or device; only a regular file of at most
// `maxSize` bytes is kept, checked on the opened handle. Null when it is not one or cannot be opened.
std::unique_ptr<QFile> open_regular(const QString &path, qint64 maxSize, FileIdentity *identity);

} // namespace file_identity
