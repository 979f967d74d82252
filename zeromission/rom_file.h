#pragma once

#include "common/file_identity.h"

#include <QByteArray>
#include <QString>

// Writing a ROM file back whole, never in place: a file is always either its old or its new content,
// and only ever the file that was opened.
namespace rom_file {

enum class WriteResult {
    Written,
    Refused,    // the file system denies writing the file or its folder, or another write holds it
    Failed,     // anything else: the disk is full, an I/O error
    Changed,    // the path no longer leads to the file that was opened, or that file was changed
    FolderGone, // the file's folder no longer exists
};

// Makes sure `path` still leads to `opened`, deleted (where its folder is provably the same) or
// unchanged as far as its name, kind and size show, and that it can be replaced, changing nothing
// and never holding it open for writing (on FUSE the server is asked by an open closed at once).
WriteResult check_writable(const QString &path, const FileIdentity &opened);

// Replaces the opened file with `bytes` through a temporary file in its folder, keeping its mode,
// extended attributes and, where the process may, its owner. Writes to the name remembered in
// `opened`, never to one resolved anew; on success `opened` becomes the new file. `known` is the
// content last read from or written to it: just before the rename, the file must still hold
// exactly that.
WriteResult write_whole(const QString &path, FileIdentity &opened, const QByteArray &bytes,
                        const QByteArray &known);

// The same, for the file `path` leads to now.
WriteResult check_writable(const QString &path);
WriteResult write_whole(const QString &path, const QByteArray &bytes);

} // namespace rom_file
