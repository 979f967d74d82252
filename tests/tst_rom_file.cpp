#include "fixtures/access_acl.h"
#include "fixtures/command.h"
#include "fixtures/effective_user.h"
#include "fixtures/rom_image.h"
#include "zeromission/rom_file.h"

#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using rom_file::WriteResult;

// Lets WriteResult be stored in a QVariant, which the result column of pathsThatAreNoFile_data
// needs.
Q_DECLARE_METATYPE(WriteResult)

class TestRomFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesTheWholeFile();
    void keepsPermissions();
    void rootKeepsOwnerAndGroup_data();
    void rootKeepsOwnerAndGroup();
    void writesThroughASymlink();
    void recreatesADeletedFile_data();
    void recreatesADeletedFile();
    void anotherFolderWithTheSameNumbers_data();
    void anotherFolderWithTheSameNumbers();
    void folderMadeAgainAtTheSamePath();
    void foldersBornInOneTick();
    void loadKnowsNoFolderWhoseNameHoldsAnotherFile();
    void sharedMappingEdit_data();
    void sharedMappingEdit();
    void groupNotKept_data();
    void groupNotKept();
    void ownFileInAStickyFolder();
    void cardUnmountedFromItsMountPoint();
    void readThroughAnotherMountNamespace();
    void deletedAfterAWriteIsWrittenAgain();
    void madeAgainWithTheRightsOfTheFileWritten();
    void checkMakesNoNamedFile();
    void folderDefaultAclIsNotInherited();
    void writesWhileAReadHandleIsOpen();
    void pathsThatAreNoFile_data();
    void pathsThatAreNoFile();
    void refusals_data();
    void refusals();
    void linkChainThroughAReadOnlyFolder();
    void linksToNamesThatAreNoText_data();
    void linksToNamesThatAreNoText();
    void keepsExtendedAttributesAndTheAccessAcl();
    void anotherWriterHoldsTheFolder();
    void folderThatCannotBeListed();

private:
    // Held by pointer so that init can replace it; dropping the old QTemporaryDir deletes its
    // folder with all that is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Old and new content have the same length, so a size check could not tell them apart and the
    // tests compare the bytes.
    const QByteArray m_old = QByteArray(4096, 'o');
    const QByteArray m_new = QByteArray(4096, 'n');
};

void TestRomFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("rom.gba"));
    // The file exists before a test changes the folder, so later settings such as a default ACL or
    // a read-only mode do not affect how it was made.
    QVERIFY(fixtures::writeFile(m_path, m_old));
}

void TestRomFile::replacesTheWholeFile() {
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Written);
    // The check alone must not touch the content.
    QCOMPARE(fixtures::readFile(m_path), m_old);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("rom.gba")});
}

void TestRomFile::keepsPermissions() {
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(m_path, permissions));
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    // Qt also reports the rights of the current user in the User flags, which were not part of the
    // value set above, so they are masked out before comparing.
    QCOMPARE(QFile::permissions(m_path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

void TestRomFile::rootKeepsOwnerAndGroup_data() {
    QTest::addColumn<bool>("userOwns"); // the ROM is nobody's, else root's in nobody's group
    QTest::addColumn<bool>("deleted");  // the ROM is gone before the press, made again
    QTest::newRow("root's, in a group root is not in") << false << false;
    QTest::newRow("the user's") << true << false;
    // Else the user could no longer read his own ROM.
    QTest::newRow("the user's, made again") << true << true;
}

// Root gives the new file the old one's owner and group, even a group root is not in, and so to a
// ROM made again.
void TestRomFile::rootKeepsOwnerAndGroup() {
    QFETCH(bool, userOwns);
    QFETCH(bool, deleted);
    uid_t uid;
    gid_t gid;
    if (geteuid() != 0 || !fixtures::nobodyIds(&uid, &gid))
        QSKIP("only root may give a file a group it is not in");
    const QByteArray native = QFile::encodeName(m_path);
    const uid_t owner = userOwns ? uid : 0;
    QCOMPARE(::chown(native.constData(), owner, gid), 0);
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    FileIdentity opened = file_identity::of_path(m_path);
    if (deleted)
        QVERIFY(QFile::remove(m_path));
    const mode_t before = ::umask(022);
    const WriteResult written = rom_file::write_whole(m_path, opened, m_new, m_old);
    ::umask(before);
    QCOMPARE(written, WriteResult::Written);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, gid);
    QCOMPARE(int(st.st_mode & 07777), 0640);
}

void TestRomFile::writesThroughASymlink() {
    const QString link = m_dir->filePath(QStringLiteral("link.gba"));
    QVERIFY(QFile::link(m_path, link));
    QCOMPARE(rom_file::check_writable(link), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(link, m_new), WriteResult::Written);
    // The target was replaced, not the link: had the new file taken the link's name, link would
    // now be a regular file and m_path would still hold the old bytes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

void TestRomFile::recreatesADeletedFile_data() {
    QTest::addColumn<int>("mode"); // the ROM's when it was read
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("folderAcl"); // the folder's default ACL names another user
    QTest::addColumn<int>("made");       // the mode it is made again with
    QTest::newRow("private, moved away") << 0600 << 022 << false << 0600;
    QTest::newRow("private, in a folder whose default ACL names another user") << 0600 << 022 << true << 0600;
    QTest::newRow("shared with the group") << 0664 << 002 << false << 0664;
    QTest::newRow("readable by all, a private umask") << 0644 << 077 << false << 0600;
    QTest::newRow("executable and set-user-ID") << 04755 << 022 << false << 0644;
}

// Deleted or moved away since it was read: made again in its folder, granting no one more than the
// loaded file did nor more than a new file gets, and without the folder's default ACL.
void TestRomFile::recreatesADeletedFile() {
    QFETCH(int, mode);
    QFETCH(int, umask);
    QFETCH(bool, folderAcl);
    QFETCH(int, made);
    const QByteArray native = QFile::encodeName(m_path);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    const QByteArray inherited = fixtures::accessAcl({{fixtures::UserObj, 7},
                                                      {fixtures::User, 7, 4242},
                                                      {fixtures::GroupObj, 7},
                                                      {fixtures::Mask, 7},
                                                      {fixtures::Other, 7}});
    if (folderAcl &&
        !fixtures::setAttribute(QFile::encodeName(m_dir->path()), "system.posix_acl_default", inherited))
        QSKIP("the test folder's file system keeps no ACLs");
    FileIdentity opened = file_identity::of_path(m_path);
    QVERIFY(QFile::rename(m_path, m_dir->filePath(QStringLiteral("moved.gba"))));
    const mode_t before = ::umask(mode_t(umask));
    const WriteResult checked = rom_file::check_writable(m_path, opened);
    const bool stillAbsent = !QFile::exists(m_path);
    const WriteResult written = rom_file::write_whole(m_path, opened, m_new, m_old);
    ::umask(before);
    QCOMPARE(checked, WriteResult::Written);
    QVERIFY(stillAbsent);
    QCOMPARE(written, WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), made);
    QVERIFY(fixtures::attribute(native, fixtures::ACCESS_ACL).isNull());
    QCOMPARE(rom_file::write_whole(m_path, opened, m_old, m_new), WriteResult::Written);
}

void TestRomFile::anotherFolderWithTheSameNumbers_data() {
    QTest::addColumn<QString>("differs"); // what the folder remembered at load has otherwise
    QTest::newRow("the same folder") << QString();
    QTest::newRow("another device") << "device";
    QTest::newRow("another inode") << "inode";
    // A stick of the same kind in the same reader: its folders have the same numbers.
    QTest::newRow("another birth") << "birth";
    QTest::newRow("another file system id") << "fsid";
    QTest::newRow("no birth known") << "unborn";
}

// The ROM deleted, its folder is one the load did not see if any of its marks differ: nothing is
// made there. Only the very folder it was read from gets the ROM again.
void TestRomFile::anotherFolderWithTheSameNumbers() {
    QFETCH(QString, differs);
    FileIdentity opened = file_identity::of_path(m_path);
    QVERIFY(opened.folderId.known);
    if (!opened.folderId.born)
        QSKIP("the test folder's file system gives no birth time: a missing ROM is never made again there");
    FolderIdentity &folder = opened.folderId;
    if (differs == QLatin1String("device"))
        ++folder.device;
    else if (differs == QLatin1String("inode"))
        ++folder.inode;
    else if (differs == QLatin1String("birth"))
        ++folder.birth;
    else if (differs == QLatin1String("fsid"))
        ++folder.fsid;
    else if (differs == QLatin1String("unborn"))
        folder.born = false;
    QVERIFY(QFile::remove(m_path));
    const WriteResult expected = differs.isEmpty() ? WriteResult::Written : WriteResult::Changed;
    QCOMPARE(rom_file::check_writable(m_path, opened), expected);
    QCOMPARE(rom_file::write_whole(m_path, opened, m_new, m_old), expected);
    QCOMPARE(QFileInfo::exists(m_path), differs.isEmpty());
}

// A folder removed and made again at the same path, even where it gets its inode back, is another
// folder: the ROM that was in the old one is not made in it.
void TestRomFile::folderMadeAgainAtTheSamePath() {
    const QString folder = m_dir->filePath(QStringLiteral("roms"));
    QVERIFY(QDir().mkdir(folder));
    const QString rom = folder + QStringLiteral("/rom.gba");
    QVERIFY(fixtures::writeFile(rom, m_old));
    FileIdentity opened = file_identity::of_path(rom);
    QVERIFY(QFile::remove(rom));
    QVERIFY(QDir().rmdir(folder));
    QVERIFY(QDir().mkdir(folder));
    struct stat now;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &now), 0);
    // As ext4 does at once: the new folder has the old one's numbers.
    opened.folderId.inode = quint64(now.st_ino);
    QCOMPARE(rom_file::check_writable(rom, opened), WriteResult::Changed);
    QCOMPARE(rom_file::write_whole(rom, opened, m_new, m_old), WriteResult::Changed);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Two folders of one file system made within one clock tick share a birth time: only the inode tells
// them apart. Swapped after the load, the one now at the name is not where the ROM was read.
void TestRomFile::foldersBornInOneTick() {
    const auto birth = [](const QString &path) {
        struct statx st;
        const bool born = ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &st) == 0 &&
                          (st.stx_mask & STATX_BTIME);
        return born ? std::optional<std::pair<qint64, quint32>>({st.stx_btime.tv_sec, st.stx_btime.tv_nsec})
                    : std::nullopt;
    };
    const QString first = m_dir->filePath(QStringLiteral("first"));
    const QString second = m_dir->filePath(QStringLiteral("second"));
    bool twins = false;
    for (int attempt = 0; attempt < 50 && !twins; ++attempt) {
        QDir(first).removeRecursively();
        QDir(second).removeRecursively();
        QVERIFY(QDir().mkdir(first) && QDir().mkdir(second));
        if (!birth(first))
            QSKIP("the test folder's file system gives no birth time");
        twins = birth(first) == birth(second);
    }
    if (!twins)
        QSKIP("no two folders made here within one clock tick");
    const QString rom = first + QStringLiteral("/rom.gba");
    QVERIFY(fixtures::writeFile(rom, m_old));
    FileIdentity opened = file_identity::of_path(rom);
    QVERIFY(QFile::rename(first, first + QStringLiteral(".away")));
    QVERIFY(QFile::rename(second, first));
    QCOMPARE(rom_file::check_writable(rom, opened), WriteResult::Changed);
    QCOMPARE(rom_file::write_whole(rom, opened, m_new, m_old), WriteResult::Changed);
    QCOMPARE(QDir(first).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// At load the name in the folder holds another file of the same device than the one read (the folder
// was swapped just after the open): that folder is not known, so a missing name there is no ROM of
// ours to make again.
void TestRomFile::loadKnowsNoFolderWhoseNameHoldsAnotherFile() {
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkdir(other));
    const QString decoy = other + QStringLiteral("/rom.gba");
    QVERIFY(fixtures::writeFile(decoy, m_old));
    QFile read(m_path);
    QVERIFY(read.open(QIODevice::ReadOnly));
    FileIdentity opened = file_identity::of_handle(decoy, read.handle());
    read.close();
    QVERIFY(!opened.folderId.known);
    QVERIFY(QFile::remove(decoy));
    QCOMPARE(rom_file::write_whole(decoy, opened, m_new, m_old), WriteResult::Changed);
    QVERIFY(!QFileInfo::exists(decoy));
}

void TestRomFile::sharedMappingEdit_data() {
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("the test folder's file system") << false;
    QTest::newRow("tmpfs") << true;
}

// Another program writes into the ROM through a shared mapping, once before the load and once after,
// in the same page: the second write moves neither time, and the press still finds the file changed
// and keeps the edit.
void TestRomFile::sharedMappingEdit() {
    QFETCH(bool, tmpfs);
    QString path = m_path;
    const QString mountPoint = m_dir->filePath(QStringLiteral("tmpfs"));
    if (tmpfs) {
        if (geteuid() != 0 || !QDir().mkdir(mountPoint) ||
            !fixtures::runCommand("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", mountPoint}))
            QSKIP("needs root to mount a tmpfs");
        path = mountPoint + QStringLiteral("/rom.gba");
        QVERIFY(fixtures::writeFile(path, m_old));
    }
    const auto cleanUp = qScopeGuard([&] {
        if (tmpfs)
            fixtures::runCommand("umount", {mountPoint});
    });
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    void *mapped = ::mmap(nullptr, size_t(m_old.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    QVERIFY(mapped != MAP_FAILED);
    const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(m_old.size())); });
    char *bytes = static_cast<char *>(mapped);
    bytes[0] = 'a';
    const QByteArray known = fixtures::readFile(path);
    FileIdentity opened = file_identity::of_path(path);
    struct stat before, after;
    QCOMPARE(::stat(native.constData(), &before), 0);
    bytes[1] = 'b';
    QCOMPARE(::stat(native.constData(), &after), 0);
    if (after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec ||
        after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_ctim.tv_sec != before.st_ctim.tv_sec)
        QSKIP("here a write through the mapping moves the file's times");
    QCOMPARE(rom_file::check_writable(path, opened), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(path, opened, m_new, known), WriteResult::Changed);
    QByteArray edited = m_old;
    edited[0] = 'a';
    edited[1] = 'b';
    QCOMPARE(fixtures::readFile(path), edited);
}

void TestRomFile::groupNotKept_data() {
    QTest::addColumn<QString>("folderGroup"); // the folder's, set-group-ID when given
    QTest::addColumn<QString>("romGroup");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deleted"); // the ROM is gone before the press, made again
    QTest::addColumn<int>("written");
    // The writer's own group is kept, and so are its rights.
    QTest::newRow("the writer's own group") << QString() << "nogroup" << 0640 << false << 0640;
    QTest::newRow("a group the owner is not in") << QString() << "games" << 0640 << false << 0600;
    QTest::newRow("a set-group-ID folder of another group") << "users"
                                                            << "games" << 0640 << false << 0600;
    QTest::newRow("a set-group-ID ROM") << QString() << "games" << 02754 << false << 0744;
    QTest::newRow("a group the owner is not in, the ROM made again")
        << QString() << "games" << 0640 << true << 0600;
}

// The ROM's owner writes a ROM whose group he is not in: the new file cannot keep that group, and
// the one it gets has no more than the old file's others had.
void TestRomFile::groupNotKept() {
    QFETCH(QString, folderGroup);
    QFETCH(QString, romGroup);
    QFETCH(int, mode);
    QFETCH(bool, deleted);
    QFETCH(int, written);
    uid_t uid;
    gid_t nogroup;
    const auto id_of = [](const QString &name) {
        const group *entry = ::getgrnam(qPrintable(name));
        return entry ? std::optional<gid_t>(entry->gr_gid) : std::nullopt;
    };
    const std::optional<gid_t> romGid = id_of(romGroup);
    const std::optional<gid_t> folderGid = folderGroup.isEmpty() ? std::nullopt : id_of(folderGroup);
    if (geteuid() != 0 || !fixtures::nobodyIds(&uid, &nogroup) || !romGid ||
        (!folderGroup.isEmpty() && !folderGid))
        QSKIP("needs root, the user nobody and the groups games and users to switch to that user");
    const QByteArray base = QFile::encodeName(m_dir->path());
    const QByteArray folder = base + "/nobody";
    const QByteArray path = folder + "/rom.gba";
    QCOMPARE(::chmod(base.constData(), 0755), 0);
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::chown(folder.constData(), uid, folderGid.value_or(nogroup)), 0);
    if (folderGid)
        QCOMPARE(::chmod(folder.constData(), 02755), 0);
    QVERIFY(fixtures::writeFile(QFile::decodeName(path), m_old));
    QCOMPARE(::chown(path.constData(), uid, *romGid), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    const QString romPath = QFile::decodeName(path);
    WriteResult result;
    {
        const fixtures::AsNobody nobody;
        QVERIFY(nobody.active());
        FileIdentity opened = file_identity::of_path(romPath);
        if (deleted)
            QCOMPARE(::unlink(path.constData()), 0);
        const mode_t before = ::umask(022);
        result = rom_file::write_whole(romPath, opened, m_new, m_old);
        ::umask(before);
    }
    QCOMPARE(result, WriteResult::Written);
    struct stat st;
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(fixtures::readFile(romPath), m_new);
    QCOMPARE(st.st_uid, uid);
    QCOMPARE(int(st.st_mode & 07777), written);
}

// One's own ROM right in a folder like /tmp: sticky, world-writable, someone else's.
void TestRomFile::ownFileInAStickyFolder() {
    // Declared first and so destroyed last: the temporary file below is created and removed while
    // still running as nobody.
    const fixtures::AsNobody nobody;
    const QByteArray shared = QFile::encodeName(QDir::tempPath());
    struct stat st;
    QCOMPARE(::stat(shared.constData(), &st), 0);
    // With an owner other than the current user, the sticky bit is what limits renaming and
    // deleting here to one's own files.
    if (!(st.st_mode & S_ISVTX) || (st.st_mode & 0777) != 0777 || st.st_uid == ::geteuid())
        QSKIP("needs a sticky, world-writable temporary folder of another user (root runs it as nobody)");
    QTemporaryFile rom(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX.gba"));
    QVERIFY(rom.open());
    QCOMPARE(rom.write(m_old), m_old.size());
    // Closing flushes the content to disk but keeps the file, which QTemporaryFile removes when it
    // goes out of scope.
    rom.close();
    FileIdentity opened = file_identity::of_path(rom.fileName());
    QCOMPARE(rom_file::check_writable(rom.fileName(), opened), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(rom.fileName(), opened, m_new, m_old), WriteResult::Written);
    QCOMPARE(fixtures::readFile(rom.fileName()), m_new);
}

// A card unmounted from a fixed mount point leaves an empty folder of the system disk under the same
// name: the ROM is not made again there.
void TestRomFile::cardUnmountedFromItsMountPoint() {
    if (geteuid() != 0)
        QSKIP("needs root to mount");
    const QString card = m_dir->filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkdir(card));
    if (!fixtures::runCommand("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", card}))
        QSKIP("cannot mount a tmpfs here");
    const QString rom = card + QStringLiteral("/rom.gba");
    const bool wrote = fixtures::writeFile(rom, m_old);
    FileIdentity opened = file_identity::of_path(rom);
    QVERIFY(fixtures::runCommand("umount", {card}));
    QVERIFY(wrote);
    QCOMPARE(rom_file::check_writable(rom, opened), WriteResult::Changed);
    QCOMPARE(rom_file::write_whole(rom, opened, m_new, m_old), WriteResult::Changed);
    QCOMPARE(QDir(card).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// A link into another mount namespace (a process's working folder there, on a tmpfs mounted over a
// folder of ours): the file read is not in the folder the path's text names here, so nothing is
// made in that folder.
void TestRomFile::readThroughAnotherMountNamespace() {
    if (geteuid() != 0)
        QSKIP("needs root to mount in a namespace of its own");
    const QString covered = m_dir->filePath(QStringLiteral("covered"));
    QVERIFY(QDir().mkdir(covered));
    QProcess child;
    // The private mount is visible to the child alone. The folder follows the script as an
    // argument, which sh -c hands over as $0, so its path needs no quoting in the script. The exec
    // keeps the process id that the link below relies on, and the sleep keeps the working folder
    // alive.
    child.start(QStringLiteral("unshare"),
                {"--mount", "--propagation", "private", "sh", "-c",
                 "mount -t tmpfs -o size=1m tmpfs \"$0\" && cd \"$0\" && printf ooo > zz && echo ready && "
                 "exec sleep 60",
                 covered});
    // The word ready is printed after the file has been written, so once it arrives the mount and
    // zz are both in place.
    if (!child.waitForReadyRead(10000) || child.readLine() != "ready\n") {
        child.kill();
        child.waitForFinished();
        QSKIP("mount namespaces are not allowed here (unshare --mount)");
    }
    const QString link = m_dir->filePath(QStringLiteral("zm.gba"));
    // The kernel resolves /proc/<pid>/cwd straight to the child's folder, while the text of that
    // link is the path of covered, which is an empty folder in this namespace.
    QVERIFY(QFile::link(QStringLiteral("/proc/%1/cwd/zz").arg(child.processId()), link));
    FileIdentity opened;
    QByteArray known;
    if (const auto file = file_identity::open_regular(link, 1024, &opened))
        known = file->readAll();
    // Both calls run while the child lives, because its /proc entry goes away with it. The
    // comparisons wait until the child has ended.
    const WriteResult checked = rom_file::check_writable(link, opened);
    const WriteResult written = rom_file::write_whole(link, opened, m_new, known);
    child.kill();
    child.waitForFinished();
    QCOMPARE(known, QByteArray("ooo"));
    QCOMPARE(checked, WriteResult::Changed);
    QCOMPARE(written, WriteResult::Changed);
    QCOMPARE(QDir(covered).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// The new file is the one remembered after a write: deleted then, it is made again.
void TestRomFile::deletedAfterAWriteIsWrittenAgain() {
    // Passed to both writes: the first has to update it to the new file, or the second would look
    // for one that was already replaced.
    FileIdentity opened = file_identity::of_path(m_path);
    QCOMPARE(rom_file::write_whole(m_path, opened, m_new, m_old), WriteResult::Written);
    QVERIFY(QFile::remove(m_path));
    QCOMPARE(rom_file::write_whole(m_path, opened, m_old, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_old);
}

// What a press remembers is the file it wrote: its mode changed since the load, then deleted, the ROM
// is made again with the mode it had when last written, not the loaded one.
void TestRomFile::madeAgainWithTheRightsOfTheFileWritten() {
    const QByteArray native = QFile::encodeName(m_path);
    QCOMPARE(::chmod(native.constData(), 0644), 0);
    FileIdentity opened = file_identity::of_path(m_path);
    QCOMPARE(::chmod(native.constData(), 0600), 0);
    const mode_t before = ::umask(022);
    const WriteResult first = rom_file::write_whole(m_path, opened, m_new, m_old);
    const bool removed = QFile::remove(m_path);
    const WriteResult again = rom_file::write_whole(m_path, opened, m_old, m_new);
    ::umask(before);
    QCOMPARE(first, WriteResult::Written);
    QVERIFY(removed);
    QCOMPARE(again, WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_old);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

// The check before a write leaves not even a passing name in the folder.
void TestRomFile::checkMakesNoNamedFile() {
    // Non-blocking, so that the read below returns -1 at once when no event is queued instead of
    // waiting for one.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Watches for names that appear in the folder, whether created there or moved in; even a file
    // deleted again right away would leave an event.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir->path()).constData(),
                                IN_CREATE | IN_MOVED_TO) >= 0);
    const WriteResult checked = rom_file::check_writable(m_path);
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    QCOMPARE(checked, WriteResult::Written);
    QCOMPARE(got, ssize_t(-1));
}

// The folder's default ACL names another user, the old file has no ACL: the new file gains none, so
// no one gains a right.
void TestRomFile::folderDefaultAclIsNotInherited() {
    const QByteArray native = QFile::encodeName(m_path);
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    // Numbers are permission bits as in a mode: the named user 65534 would get 6, read and write,
    // on files made in this folder.
    const QByteArray inherited = fixtures::accessAcl({{fixtures::UserObj, 7},
                                                      {fixtures::User, 6, 65534},
                                                      {fixtures::GroupObj, 5},
                                                      {fixtures::Mask, 7},
                                                      {fixtures::Other, 5}});
    if (!fixtures::setAttribute(QFile::encodeName(m_dir->path()), "system.posix_acl_default", inherited))
        QSKIP("the test folder's file system keeps no ACLs");
    // The ROM was made by init before the folder had a default ACL, so it starts without one.
    QVERIFY(fixtures::attribute(native, fixtures::ACCESS_ACL).isNull());
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    QVERIFY(fixtures::attribute(native, fixtures::ACCESS_ACL).isNull());
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    // With an access ACL the group bits of the mode would show the ACL's mask, so the plain 0640
    // also speaks for there being none.
    QCOMPARE(int(st.st_mode & 07777), 0640);
}

void TestRomFile::writesWhileAReadHandleIsOpen() {
    QFile held(m_path);
    // The handle stays open across both calls; another reader of the ROM must not turn the write
    // into a refusal.
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

void TestRomFile::pathsThatAreNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<WriteResult>("result");
    // The folder named gone is not created, while dir is made by the test itself for the second
    // row. A missing folder and a path that is no regular file give different results.
    QTest::newRow("folder gone") << "gone/rom.gba" << WriteResult::FolderGone;
    QTest::newRow("a directory") << "dir" << WriteResult::Changed;
}

void TestRomFile::pathsThatAreNoFile() {
    QFETCH(QString, name);
    QFETCH(WriteResult, result);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dir")));
    const QString path = m_dir->filePath(name);
    QCOMPARE(rom_file::check_writable(path), result);
    QCOMPARE(rom_file::write_whole(path, m_new), result);
    // Neither row may end with a file at the path: the missing folder is not created and the
    // directory is not replaced.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestRomFile::refusals_data() {
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<bool>("folderReadOnly");
    // A rename into a writable folder would succeed whatever the file's own mode, so this row
    // shows that a read-only file is respected all the same.
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only folder") << false << true;
}

// The file system only refuses an unprivileged user: CTest runs this again as one when run as root.
void TestRomFile::refusals() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    QFETCH(bool, fileReadOnly);
    QFETCH(bool, folderReadOnly);
    if (fileReadOnly)
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    // Read and execute remain, so the file can still be found and read, but no name can be added
    // to the folder.
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QCOMPARE(rom_file::check_writable(m_path), WriteResult::Refused);
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Refused);
    QCOMPARE(fixtures::readFile(m_path), m_old);
    // The write permission is needed again for QTemporaryDir to delete the folder's content.
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Only the folder of the last file in a chain of links holds the temporary file.
void TestRomFile::linkChainThroughAReadOnlyFolder() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString middle = locked + QStringLiteral("/middle.gba");
    const QString link = m_dir->filePath(QStringLiteral("link.gba"));
    // The chain runs from link.gba to locked/middle.gba to rom.gba. Both links are made before the
    // folder is locked, as it takes no new names afterwards.
    QVERIFY(QFile::link(m_path, middle));
    QVERIFY(QFile::link(middle, link));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QCOMPARE(rom_file::check_writable(link), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(link, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
    // The link in the middle is still a link, so the write went to the end of the chain.
    QVERIFY(QFileInfo(middle).isSymLink());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

// The names in a folder as the file system gives them.
QList<QByteArray> rawNames(const QByteArray &folder) {
    // QDir would decode the names to text and lose bytes that are not valid there, so the folder
    // is read directly. The order of readdir is not defined, hence the sort, which makes two
    // listings comparable. A folder that cannot be opened gives an empty list.
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool writeRaw(const QByteArray &path, const QByteArray &bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure. Close comes first in the condition below, so the
    // descriptor is closed even when the write failed, and an error from close counts too.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readRaw(const QByteArray &path) {
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The QFile takes over the descriptor and closes it when it goes out of scope. A failure gives
    // an empty array, which differs from the contents expected by the test.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

} // namespace

void TestRomFile::linksToNamesThatAreNoText_data() {
    QTest::addColumn<QByteArray>("folder"); // below the test's folder; the link leads here
    QTest::addColumn<bool>("lookAlike");    // a name with U+FFFD in place of the byte 0xFF exists too
    // An empty folder column means that the odd byte is in the file's name; otherwise it is in the
    // name of the folder that holds rom.gba.
    QTest::newRow("a file rom\\xFF.gba") << QByteArray() << false;
    QTest::newRow("a file rom\\xFF.gba beside rom\\uFFFD.gba") << QByteArray() << true;
    QTest::newRow("a folder d\\xFF") << QByteArray("d\xFF") << false;
    QTest::newRow("a folder d\\xFF beside d\\uFFFD") << QByteArray("d\xFF") << true;
}

// A name that is no valid text is written under its own bytes, never under the name its text shows.
void TestRomFile::linksToNamesThatAreNoText() {
    QFETCH(QByteArray, folder);
    QFETCH(bool, lookAlike);
    const QByteArray base = QFile::encodeName(m_dir->path());
    const QByteArray replacement("\xEF\xBF\xBD"); // U+FFFD, what decoding makes of 0xFF
    QByteArray real, decoy, link;
    if (folder.isEmpty()) {
        // The dot ends the hex escape. A letter from a to f or a digit right after \xFF would be
        // read as part of it.
        real = base + "/rom\xFF.gba";
        decoy = base + "/rom" + replacement + ".gba";
        link = base + "/good.gba";
        // The target is relative, so it is resolved from the folder that holds the link.
        QCOMPARE(::symlink("rom\xFF.gba", link.constData()), 0);
    } else {
        QCOMPARE(::mkdir((base + '/' + folder).constData(), 0755), 0);
        real = base + '/' + folder + "/rom.gba";
        decoy = base + "/d" + replacement + "/rom.gba";
        // Here the last part of the path is an ordinary name and the folder dl is the link, so the
        // odd byte turns up in the middle of the resolved path.
        QCOMPARE(::symlink(folder.constData(), (base + "/dl").constData()), 0);
        link = base + "/dl/rom.gba";
        if (lookAlike)
            QCOMPARE(::mkdir((base + "/d" + replacement).constData(), 0755), 0);
    }
    QVERIFY(writeRaw(real, m_old));
    if (lookAlike)
        QVERIFY(writeRaw(decoy, "a look-alike"));
    const QString path = QFile::decodeName(link); // the link's own name is plain text
    // The path has to survive the way to QString and back, or the test would fail on its own input
    // rather than on the link's target.
    QCOMPARE(QFile::encodeName(path), link);
    const QList<QByteArray> before = rawNames(base);

    QCOMPARE(rom_file::check_writable(path), WriteResult::Written);
    QCOMPARE(rom_file::write_whole(path, m_new), WriteResult::Written);

    QCOMPARE(readRaw(real), m_new);
    // The same names as before means that neither a temporary file nor a decoy has been added next
    // to the link.
    QCOMPARE(rawNames(base), before);
    // In the file case the real file lies in the test's own folder, so the count is that of
    // before; in the folder case rom.gba must be alone in its folder.
    QCOMPARE(rawNames(real.left(real.lastIndexOf('/'))).size(), folder.isEmpty() ? before.size() : 1);
    // An existing look-alike keeps its content, and where there was none, none may have been
    // created.
    if (lookAlike)
        QCOMPARE(readRaw(decoy), QByteArray("a look-alike"));
    else
        QVERIFY(!QFileInfo::exists(QFile::decodeName(decoy)));
}

// The replacement takes the old file's extended attributes, its access ACL included, and so the
// same rights for the same people.
void TestRomFile::keepsExtendedAttributesAndTheAccessAcl() {
    const QByteArray native = QFile::encodeName(m_path);
    const QByteArray acl = fixtures::sharedWithNobody();
    // Both attributes are set on the old file before the write; a file system that takes just one
    // of them also leads to the skip.
    if (!fixtures::setAttribute(native, "user.velmora.note", "kept") ||
        !fixtures::setAttribute(native, fixtures::ACCESS_ACL, acl))
        QSKIP("the test folder's file system keeps no extended attributes or ACLs");
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);

    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);

    QCOMPARE(fixtures::readFile(m_path), m_new);
    struct stat after;
    QCOMPARE(::stat(native.constData(), &after), 0);
    // A different inode shows that the file was replaced and not overwritten in place, so the
    // attributes checked below had to be carried over to it.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(fixtures::attribute(native, "user.velmora.note"), QByteArray("kept"));
    QCOMPARE(fixtures::attribute(native, fixtures::ACCESS_ACL), acl);
    QCOMPARE(int(after.st_mode & 07777), int(before.st_mode & 07777));
}

// Another write of ours holds the folder (a slow flush): the wait is short, then it is a refusal.
void TestRomFile::anotherWriterHoldsTheFolder() {
    const int folder =
        ::open(QFile::encodeName(m_dir->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    // A flock lock belongs to the open file description, not to the process, so it also blocks
    // write_whole, which opens the folder for itself in this same process.
    QCOMPARE(::flock(folder, LOCK_EX), 0);
    QElapsedTimer waited;
    waited.start();
    const WriteResult held = rom_file::write_whole(m_path, m_new);
    // The time is read and the folder closed, which releases the lock, before a comparison can
    // return early.
    const qint64 elapsed = waited.elapsed();
    ::close(folder);
    QCOMPARE(held, WriteResult::Refused);
    // At least two seconds of waiting are expected before giving up; the wide upper limit leaves
    // room for a slow machine.
    QVERIFY2(elapsed >= 2000 && elapsed < 15000, qPrintable(QString::number(elapsed)));
    QCOMPARE(fixtures::readFile(m_path), m_old);
    // With the lock gone the same call succeeds, so the refusal came from the lock and left
    // nothing behind that blocks a later write.
    QCOMPARE(rom_file::write_whole(m_path, m_new), WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

// A folder one may write in and pass through, but not list, still takes the new file.
void TestRomFile::folderThatCannotBeListed() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    // Without the read bit the folder cannot even be opened for reading, so neither call may
    // depend on that.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const WriteResult checked = rom_file::check_writable(m_path);
    const WriteResult written = rom_file::write_whole(m_path, m_new);
    // Restored before the comparisons, so that the temporary folder can be listed and deleted even
    // if one of them fails.
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(checked, WriteResult::Written);
    QCOMPARE(written, WriteResult::Written);
    QCOMPARE(fixtures::readFile(m_path), m_new);
}

// Creates a QCoreApplication without a GUI, which is enough for the processes and files used here.
QTEST_GUILESS_MAIN(TestRomFile)
#include "tst_rom_file.moc"
