#include "zeromission/rom_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace rom_file {

namespace {

// The file a write really replaces: a symbolic link stays a link and its target is written.
QFileInfo target_of(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // The end of the whole chain; a dangling link names the file it would create.
        const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
        if (!target.isEmpty())
            return QFileInfo(target);
    }
    return info;
}

} // namespace

WriteResult check_writable(const QString &path) {
    const QFileInfo target = target_of(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return WriteResult::Failed;
    if (target.exists()) {
        if (!target.isFile())
            return WriteResult::Failed;
        // ExistingOnly without Truncate: opening for writing must not cut the file short.
        QFile file(target.absoluteFilePath());
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return WriteResult::Refused;
    }
    // The new content goes into a temporary file beside the old one first.
    QTemporaryFile probe(folder.filePath(QStringLiteral(".velmora-probe-XXXXXX")));
    if (!probe.open())
        return WriteResult::Refused;
    return WriteResult::Written;
}

WriteResult write_whole(const QString &path, const QByteArray &bytes) {
    const QFileInfo target = target_of(path);
    if (target.exists() && !target.isFile())
        return WriteResult::Failed;
    QSaveFile file(target.absoluteFilePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return target.absoluteDir().exists() ? WriteResult::Refused : WriteResult::Failed;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return WriteResult::Failed;
    }
    return file.commit() ? WriteResult::Written : WriteResult::Failed;
}

} // namespace rom_file
