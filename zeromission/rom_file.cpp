#include "zeromission/rom_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom_file {

namespace {

using file_identity::Match;

// The temporary file beside the target is named after it with six random characters.
constexpr qsizetype TEMPORARY_SUFFIX = 7; // ".XXXXXX"

bool folder_exists(const QString &target) {
    struct stat st;
    return ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool name_fits(const QString &target) {
    const QFileInfo info(target);
    long limit = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    return QFile::encodeName(info.fileName()).size() + TEMPORARY_SUFFIX <= limit;
}

// In a folder with the sticky bit only the owner of a file, the owner of the folder or root may
// replace it; the rename at the very end would be refused.
bool sticky_forbids(const QString &target) {
    struct stat folder, file;
    if (::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) != 0 ||
        ::lstat(QFile::encodeName(target).constData(), &file) != 0)
        return false;
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && folder.st_uid != me;
}

// Whether replacing an existing target is denied, changing nothing.
bool refused(const QString &target, bool exists) {
    if (exists) {
        // ExistingOnly without Truncate: opening for writing must not cut the file short.
        QFile file(target);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return true;
        if (sticky_forbids(target))
            return true;
    }
    // The new content goes into a temporary file beside the old one first.
    QTemporaryFile probe(QFileInfo(target).absolutePath() + QStringLiteral("/.velmora-probe-XXXXXX"));
    return !probe.open();
}

WriteResult matched(const QString &path, const FileIdentity &opened, bool *exists) {
    if (!folder_exists(opened.target))
        return WriteResult::FolderGone;
    switch (file_identity::compare(path, opened)) {
    case Match::Same:
        *exists = true;
        return WriteResult::Written;
    case Match::Gone:
        *exists = false;
        return WriteResult::Written;
    case Match::Changed:
        return WriteResult::Changed;
    case Match::Inaccessible:
        return WriteResult::Refused;
    }
    return WriteResult::Failed;
}

// Owner first: a change of owner may clear the set-user-ID and set-group-ID bits the mode then sets.
void keep_owner_and_mode(int fd, const struct stat &old) {
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only root may give a file away; anyone may keep a group they belong to.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    (void)::fchmod(fd, old.st_mode & 07777);
}

// The rename is durable only once the folder that holds it is flushed too.
void flush_folder(const QString &target) {
    const int fd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

WriteResult check_writable(const QString &path, const FileIdentity &opened) {
    bool exists = false;
    if (const WriteResult match = matched(path, opened, &exists); match != WriteResult::Written)
        return match;
    if (!name_fits(opened.target))
        return WriteResult::NameTooLong;
    return refused(opened.target, exists) ? WriteResult::Refused : WriteResult::Written;
}

WriteResult write_whole(const QString &path, FileIdentity &opened, const QByteArray &bytes) {
    // Looked at again right before the write, so the window for a change is as short as it can be.
    bool exists = false;
    if (const WriteResult match = matched(path, opened, &exists); match != WriteResult::Written)
        return match;
    if (!name_fits(opened.target))
        return WriteResult::NameTooLong;
    const QString &target = opened.target;
    struct stat old;
    exists = exists && ::lstat(QFile::encodeName(target).constData(), &old) == 0;

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return folder_exists(target) ? WriteResult::Refused : WriteResult::FolderGone;
    if (exists)
        keep_owner_and_mode(file.handle(), old);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        file.commit();
        return WriteResult::Failed;
    }
    FileIdentity written = file_identity::of_handle(target, file.handle());
    written.target = target;
    if (!file.commit()) {
        if (!folder_exists(target))
            return WriteResult::FolderGone;
        return refused(target, QFileInfo::exists(target)) ? WriteResult::Refused : WriteResult::Failed;
    }
    flush_folder(target);
    opened = written;
    return WriteResult::Written;
}

WriteResult check_writable(const QString &path) {
    return check_writable(path, file_identity::of_path(path));
}

WriteResult write_whole(const QString &path, const QByteArray &bytes) {
    FileIdentity now = file_identity::of_path(path);
    return write_whole(path, now, bytes);
}

} // namespace rom_file
