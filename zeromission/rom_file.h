#pragma once

#include <QByteArray>
#include <QString>

// Writing a ROM file back whole, never in place: a file is always either its old or its new content.
namespace rom_file {

enum class WriteResult {
    Written,
    Refused, // the file system denies writing the file or its folder
    Failed,  // anything else: the folder is gone, the path is no file, the disk is full, I/O error
};

// Makes sure `path` can be replaced, changing nothing. A missing file in an existing folder can be.
WriteResult check_writable(const QString &path);

// Replaces the file at `path` with `bytes` through a temporary file in the same folder.
WriteResult write_whole(const QString &path, const QByteArray &bytes);

} // namespace rom_file
