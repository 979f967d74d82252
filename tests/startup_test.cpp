#include "fixtures/effective_user.h"
#include "fixtures/stale_lock.h"

#include <QtTest>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1; // -1: crashed, or killed after the time-out
    QString out;
    QString err;
};

// The lines of standard error that speak of the settings file (Qt adds lines of its own).
QStringList settingsLines(const QString &err) {
    QStringList lines;
    for (const QString &line : err.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("setting.ini")))
            lines << line;
    return lines;
}

// A regular file's content as a hash, read one region of data at a time: a hole (the unwritten part
// of a sparse file, zeros) counts by its place alone, so a file of gigabytes that takes no space is
// looked at at once.
QString contentHash(const QByteArray &name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray chunk(1 << 16, '\0');
    bool readable = true;
    for (off_t at = ::lseek(fd, 0, SEEK_DATA); readable && at >= 0; at = ::lseek(fd, at, SEEK_DATA)) {
        const off_t end = ::lseek(fd, at, SEEK_HOLE);
        readable = end >= at;
        hash.addData(QByteArray::number(qint64(at)) + ':');
        while (readable && at < end) {
            const ssize_t got = ::pread(fd, chunk.data(), size_t(qMin<off_t>(chunk.size(), end - at)), at);
            readable = got > 0;
            if (readable) {
                hash.addData(QByteArrayView(chunk.constData(), got));
                at += got;
            }
        }
    }
    ::close(fd);
    return readable ? QString::fromLatin1(hash.result().toHex()) : QStringLiteral("unreadable");
}

// What a path is, looked at without opening anything but a regular file: the link (if any), then
// what it leads to.
QString describe(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("nothing");
    QString text;
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        text = QStringLiteral("link to %1, ").arg(QFile::decodeName(QByteArray(target, int(length))));
        if (::stat(name.constData(), &info) != 0)
            return text + QStringLiteral("nothing");
    }
    const char *kind = S_ISREG(info.st_mode)    ? "file"
                       : S_ISDIR(info.st_mode)  ? "folder"
                       : S_ISFIFO(info.st_mode) ? "fifo"
                       : S_ISCHR(info.st_mode)  ? "char device"
                                                : "other";
    text +=
        QStringLiteral("%1 %2,%3 inode %4 mode %5 owner %6:%7 of %8 bytes, changed %9.%10, status %11.%12")
            .arg(QLatin1String(kind))
            .arg(major(info.st_rdev))
            .arg(minor(info.st_rdev))
            .arg(info.st_ino)
            .arg(info.st_mode, 0, 8)
            .arg(info.st_uid)
            .arg(info.st_gid)
            .arg(info.st_size)
            .arg(info.st_mtim.tv_sec)
            .arg(info.st_mtim.tv_nsec)
            .arg(info.st_ctim.tv_sec)
            .arg(info.st_ctim.tv_nsec);
    if (S_ISREG(info.st_mode))
        text += QStringLiteral(", content ") + contentHash(name);
    return text;
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Every entry of the folder, each as describe() gives it.
QStringList describeAll(const QString &folder) {
    QStringList all;
    for (const QString &name : entries(folder))
        all << name + QStringLiteral(": ") + describe(QDir(folder).filePath(name));
    return all;
}

// A settings file of `size` bytes that says firstStart=0, padded with a comment.
QByteArray paddedFile(qsizetype size) {
    QByteArray bytes("[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/padded\n");
    bytes += QByteArray(size - bytes.size() - 1, ';') + '\n';
    return bytes;
}

// A settings file that shows the first-start notice, and whose flag is written when it is closed.
const QByteArray NOTICE_SETTINGS = "[Others]\nfirstStart=1\n\n[Recent]\nrecentDir=/some/where\n";

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of 8 GiB with no line end, that takes no space.
void makeSparseFile(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(8) << 30));
}

struct User {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
};

// The users of a row: the one its child runs as, "nobody" when the row asks for it and the test runs
// as root (only then are permission refusals real), otherwise the test's own user; and the one whose
// is what the row calls another user's (the lock, a sticky folder not "of ours"), the test's own user,
// or nobody when the child runs as the test's user; a third user for "a member's" link.
struct Users {
    User child;
    User other;
    QString skip; // why the row cannot run here, or nothing
};

Users chooseUsers(const QString &kind, bool unprivileged) {
    Users users;
    const auto cannot = [&users](const char *why) {
        users.skip = QString::fromLatin1(why);
        return users;
    };
    const bool root = ::geteuid() == 0;
    const bool member = kind.contains(QLatin1String("a member's"));
    const bool others = member || kind.contains(QLatin1String("another user's")) ||
                        kind.contains(QLatin1String("sticky")) ||
                        kind.contains(QLatin1String("world-writable"));
    if (!root && others)
        return cannot("only root can leave a lock or a folder of another user");
    if (member && !fixtures::memberIds(&users.other.uid, &users.other.gid))
        return cannot("there is no third user to be another member of the group");
    if (!member && root && others && !unprivileged &&
        !fixtures::nobodyIds(&users.other.uid, &users.other.gid))
        return cannot("there is no user nobody to own the lock or the folder");
    if (!unprivileged || !root)
        return users;
    if (!fixtures::nobodyIds(&users.child.uid, &users.child.gid))
        return cannot("there is no user nobody to start the program as");
    fixtures::AsNobody nobody;
    const auto reaches = [](const QByteArray &path, int mode) {
        return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
    };
    if (!nobody.active() || !reaches(VELMORA_PROBE, X_OK) ||
        !reaches(QFile::encodeName(QDir::tempPath()), X_OK))
        return cannot("the probe or the temporary folder is out of reach of the user nobody");
    return users;
}

// A folder for a row about the lock or the folder: a settings file that says firstStart=0 (so the
// first-start notice shows only when it is not read), unless the folder is "empty", or in its place
// "another user's link" (or "a member's link") to a file of the child's user in a folder of his there,
// "private" (0600 in a 0700 folder), reached first through the child's "own link to" it where the row
// says so, and, by `kind`, locks beside it. The folder and everything in it are given to the child's
// user, but for a lock or a link "of another user" and a sticky or world-writable folder not "of
// ours" or one "in his folder", which are the other user's; a "group folder" is the child's,
// set-group-ID and writable to the other user's group.
void setUpLocks(const QString &folder, const QString &kind, const Users &users) {
    const User &child = users.child;
    const User &other = users.other;
    const QByteArray folderName = QFile::encodeName(folder);
    const QString lock = QDir(folder).filePath(QStringLiteral("setting.ini.lock"));
    const QByteArray lockName = QFile::encodeName(lock);
    const QString rmlock = lock + QStringLiteral(".rmlock");
    const QString settings = QDir(folder).filePath(QStringLiteral("setting.ini"));
    const bool link = kind.contains(QLatin1String("another user's link")) ||
                      kind.contains(QLatin1String("a member's link"));
    const bool ownLinkFirst = kind.contains(QLatin1String("own link to"));
    const QString own = QDir(folder).filePath(QStringLiteral("mine/mine.ini"));
    const QString next = QDir(folder).filePath(QStringLiteral("next.ini"));
    if (link) {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("mine")));
        QVERIFY(writeFile(own, "the user's own file\n"));
        QVERIFY(QFile::link(own, ownLinkFirst ? next : settings));
        if (ownLinkFirst)
            QVERIFY(QFile::link(next, settings));
    } else if (!kind.contains(QLatin1String("empty"))) {
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/some/where\n"));
    }
    if (kind == QLatin1String("fifo lock"))
        QCOMPARE(::mkfifo(lockName.constData(), 0644), 0);
    if (kind == QLatin1String("dangling lock"))
        QCOMPARE(::symlink("nowhere", lockName.constData()), 0);
    if (kind.contains(QLatin1String("stale lock")))
        fixtures::makeStaleLock(lock, kind.contains(QLatin1String("8 KiB"))        ? 8 * 1024
                                      : kind.contains(QLatin1String("4096 bytes")) ? 4096
                                                                                   : 0);
    if (kind.contains(QLatin1String("fifo .rmlock")))
        QCOMPARE(::mkfifo(QFile::encodeName(rmlock).constData(), 0644), 0);
    if (kind == QLatin1String("sparse lock"))
        makeSparseFile(lock);
    if (kind.contains(QLatin1String("sparse .rmlock")))
        makeSparseFile(rmlock);
    const QStringList names = entries(folder) << QStringLiteral(".");
    for (const QString &name : names)
        QCOMPARE(::lchown(QFile::encodeName(QDir(folder).filePath(name)).constData(), child.uid, child.gid),
                 0);
    if (link) {
        QCOMPARE(::chown(QFile::encodeName(own).constData(), child.uid, child.gid), 0);
        QCOMPARE(
            ::lchown(QFile::encodeName(ownLinkFirst ? next : settings).constData(), other.uid, other.gid), 0);
    }
    if (kind.contains(QLatin1String("private"))) {
        QCOMPARE(::chmod(QFile::encodeName(QDir(folder).filePath(QStringLiteral("mine"))).constData(), 0700),
                 0);
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    }
    if (kind.contains(QLatin1String("in his folder")))
        QCOMPARE(::chown(folderName.constData(), other.uid, other.gid), 0);
    if (kind.contains(QLatin1String("group folder"))) {
        QCOMPARE(::chown(folderName.constData(), child.uid, other.gid), 0);
        QCOMPARE(::chmod(folderName.constData(), 02775), 0);
    }
    if (kind.contains(QLatin1String("read-only stale lock")))
        QCOMPARE(::chmod(lockName.constData(), 0444), 0);
    if (kind.contains(QLatin1String("another user's stale lock"))) {
        QCOMPARE(::chown(lockName.constData(), other.uid, other.gid), 0);
        QCOMPARE(::chmod(lockName.constData(), 0666), 0);
    }
    if (kind.contains(QLatin1String("read-only folder")))
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
    const bool sticky = kind.contains(QLatin1String("sticky folder"));
    if (sticky || kind.contains(QLatin1String("world-writable folder"))) {
        if (!kind.contains(QLatin1String("of ours")))
            QCOMPARE(::chown(folderName.constData(), other.uid, other.gid), 0);
        QCOMPARE(::chmod(folderName.constData(), sticky ? 01777 : 0777), 0);
    }
}

// Sets or clears a folder's append-only flag (chattr +a); gives why it cannot, or nothing.
QString setAppendOnly(const QString &folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("the folder cannot be opened");
    int flags = 0;
    QString why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = QStringLiteral("the file system has no append-only flag");
    } else {
        flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            why = errno == EPERM ? QStringLiteral("this user may not mark a folder append-only")
                                 : QStringLiteral("the file system has no append-only flag");
    }
    ::close(fd);
    return why;
}

} // namespace

// Starts the program as a user would, in a folder of its own.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstAndSecondStart();
    void refusedSettingsFile_data();
    void refusedSettingsFile();
    void clearableStaleLock_data();
    void clearableStaleLock();
    void writeGivenUp_data();
    void writeGivenUp();
    void lockMadeAfterStart_data();
    void lockMadeAfterStart();
    void errorQtReports();
    void lineQtCannotParse_data();
    void lineQtCannotParse();
    void writeNotGivenUp_data();
    void writeNotGivenUp();
    void linkToASettingsFileIsFollowed();
    void linkOfTheUserOrOfRoot_data();
    void linkOfTheUserOrOfRoot();
    void pluginsAreShippedBesideTheExecutable();

private:
    // With `environment` added to the program's own (a shell command it runs before the window, a
    // fault put into it).
    static Run run(const QString &folder, const User &user = {}, const QProcessEnvironment &environment = {});
    static Run runReadingTheFile(const QString &folder, const User &user);
    static Run runWithTheNotice(const QString &folder, const QProcessEnvironment &environment,
                                const QByteArray &settings = NOTICE_SETTINGS);
    static void noticeClosedForGood(const QString &folder);
};

Run TestStartup::run(const QString &folder, const User &user, const QProcessEnvironment &environment) {
    QProcess probe;
    probe.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(environment);
    probe.setProcessEnvironment(env);
    const bool drop = user.uid != ::geteuid();
    probe.setChildProcessModifier([drop, user] {
        // A start that read a huge lock whole would take the machine's memory; it fails at once instead.
        const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
        if (::setrlimit(RLIMIT_AS, &memory) != 0)
            ::_exit(125);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
            ::_exit(126);
    });
    probe.start(QStringLiteral(VELMORA_PROBE), {});
    // A start that hangs fails here instead of holding up the whole run.
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {-1, QString::fromUtf8(probe.readAllStandardOutput()),
                QString::fromUtf8(probe.readAllStandardError())};
    }
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput()),
            QString::fromUtf8(probe.readAllStandardError())};
}

// A start in a folder whose settings file says firstStart=0: it ends well, with the window and without
// the first-start notice, as only a start that read the file does.
Run TestStartup::runReadingTheFile(const QString &folder, const User &user) {
    const Run started = run(folder, user);
    [&] {
        QVERIFY2(
            started.status == 0,
            qPrintable(
                QStringLiteral("ended with %1\n%2%3").arg(started.status).arg(started.out, started.err)));
        QVERIFY2(!started.out.contains(QStringLiteral("box: ")), qPrintable(started.out));
        QVERIFY(started.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
    }();
    return started;
}

// A start, with `environment`, in a folder given `settings` (firstStart=1 in them): it ends well within
// 5 s, with the first-start notice and the window.
Run TestStartup::runWithTheNotice(const QString &folder, const QProcessEnvironment &environment,
                                  const QByteArray &settings) {
    Run started;
    [&] {
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("setting.ini")), settings));
        QElapsedTimer timer;
        timer.start();
        started = run(folder, {}, environment);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(
            started.status == 0,
            qPrintable(
                QStringLiteral("ended with %1\n%2%3").arg(started.status).arg(started.out, started.err)));
        QVERIFY(started.out.contains(QStringLiteral("box: 首次运行 | 4\n")));
        QVERIFY(started.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
    }();
    return started;
}

// After a start over NOTICE_SETTINGS whose notice was closed: the file holds both keys, the flag
// written, and the next start shows no notice.
void TestStartup::noticeClosedForGood(const QString &folder) {
    QSettings ini(QDir(folder).filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QStringLiteral("/some/where"));
    const Run next = run(folder);
    QCOMPARE(next.status, 0);
    QVERIFY2(!next.out.contains(QStringLiteral("box: ")), qPrintable(next.out));
}

void TestStartup::firstAndSecondStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const Run first = run(dir.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(first.out));
    QVERIFY(first.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
    // The notice comes before the window.
    QVERIFY(first.out.indexOf(QStringLiteral("box: ")) < first.out.indexOf(QStringLiteral("window: ")));
    QVERIFY(first.out.contains(QStringLiteral("plugins: %1\n").arg(QStringLiteral(VELMORA_PLUGINS))));
    QVERIFY(first.out.contains(QStringLiteral("svg: 1\n")));
    QVERIFY(first.out.contains(QStringLiteral("icon: 1\n")));
    QCOMPARE(settingsLines(first.err), QStringList());

    QSettings ini(dir.filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QDir(dir.path()).absolutePath());
    for (const char *folder : {"tasks", "language", "css"})
        QVERIFY2(!QFileInfo::exists(dir.filePath(QString::fromLatin1(folder))), folder);

    const Run second = run(dir.path());
    QCOMPARE(second.status, 0);
    QVERIFY2(!second.out.contains(QStringLiteral("box: ")), qPrintable(second.out));
    QVERIFY(second.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
}

void TestStartup::refusedSettingsFile_data() {
    const QString notRegular =
        QStringLiteral("setting.ini 不是普通文件，未读取也不会写入，本次运行使用默认设置");
    const QString tooLarge = QStringLiteral("setting.ini 大于1 MiB，未读取也不会写入，本次运行使用默认设置");
    const QString serialised =
        QStringLiteral("setting.ini 含有序列化的Qt对象，未读取也不会写入，本次运行使用默认设置");
    const auto lockNotRegular = [](const char *name) {
        return QString::fromLatin1(name) +
               QStringLiteral(" 不是普通文件，setting.ini 未读取也不会写入，本次运行使用默认设置");
    };
    const auto lockRefused = [](const char *name, const char *why) {
        return QString::fromLatin1(name) + QLatin1Char(' ') + QString::fromUtf8(why) +
               QStringLiteral("，setting.ini 未读取也不会写入，本次运行使用默认设置");
    };
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("unprivileged"); // the child runs as "nobody" when the test runs as root
    QTest::newRow("fifo") << "fifo" << notRegular << false;
    QTest::newRow("link to a fifo") << "link to fifo" << notRegular << false;
    QTest::newRow("link to a device node") << "link to device" << notRegular << false;
    QTest::newRow("file over 1 MiB") << "large" << tooLarge << false;
    // Read before the application exists, a picture makes Qt abort the program.
    QTest::newRow("picture in firstStart") << "picture in firstStart" << serialised << false;
    QTest::newRow("picture in recentDir") << "picture in recentDir" << serialised << false;
    // Qt's lock would wait for good at the first write.
    QTest::newRow("fifo as the lock file") << "fifo lock" << lockNotRegular("setting.ini.lock") << false;
    QTest::newRow("link to nothing as the lock file")
        << "dangling lock" << lockNotRegular("setting.ini.lock") << false;
    QTest::newRow("stale lock file, fifo as the lock of it")
        << "stale lock, fifo .rmlock" << lockNotRegular("setting.ini.lock.rmlock") << false;
    // Qt would try to remove a stale lock again and again, or read its first line whole.
    QTest::newRow("read-only stale lock")
        << "read-only stale lock" << lockRefused("setting.ini.lock", "无法以写入方式打开") << true;
    QTest::newRow("stale lock in a folder we may not write")
        << "stale lock, read-only folder" << lockRefused("setting.ini.lock", "无法删除") << true;
    // Other users may write the working directory: they could link the name to the user's files, or
    // hold the lock in the instant between a bounded try and Qt's own. Root is held back too.
    const QString sticky = QStringLiteral(
        "工作文件夹设有粘滞位，由多个用户共用，setting.ini 未读取也不会写入，本次运行使用默认设置");
    const QString worldWritable =
        QStringLiteral("工作文件夹所有用户均可写入，setting.ini 未读取也不会写入，本次运行使用默认设置");
    QTest::newRow("another user's link to the user's file, in his sticky folder")
        << "another user's link, sticky folder" << sticky << true;
    QTest::newRow("another user's link to the user's file, in his world-writable folder")
        << "another user's link, world-writable folder" << worldWritable << true;
    QTest::newRow("nothing yet, in a sticky folder of ours")
        << "empty, sticky folder of ours" << sticky << true;
    QTest::newRow("nothing yet, in a world-writable folder of ours")
        << "empty, world-writable folder of ours" << worldWritable << true;
    QTest::newRow("another user's stale lock in a sticky folder")
        << "another user's stale lock, sticky folder" << sticky << true;
    QTest::newRow("another user's stale lock, in a sticky folder of ours")
        << "another user's stale lock, sticky folder of ours" << sticky << true;
    QTest::newRow("ours, in another user's sticky folder") << "stale lock, sticky folder" << sticky << true;
    QTest::newRow("another user's, in another user's sticky folder, started as root")
        << "another user's stale lock, sticky folder" << sticky << false;
    QTest::newRow("stale lock of 8 KiB")
        << "stale lock of 8 KiB" << lockRefused("setting.ini.lock", "大于4 KiB") << false;
    QTest::newRow("sparse 8 GiB lock, no line end")
        << "sparse lock" << lockRefused("setting.ini.lock", "大于4 KiB") << false;
    QTest::newRow("stale lock file, sparse 8 GiB lock of it")
        << "stale lock, sparse .rmlock" << lockRefused("setting.ini.lock.rmlock", "大于4 KiB") << false;
    // A link of another user could lead the start to rewrite, as INI, a file its owner may not even read.
    const QString foreignLink =
        QStringLiteral("setting.ini 是其他用户的链接，未读取也不会写入，本次运行使用默认设置");
    QTest::newRow("another member's link to the user's private file, in a folder the group shares")
        << "a member's link to a private file, group folder" << foreignLink << true;
    QTest::newRow("the user's own link to another member's link to his private file")
        << "own link to a member's link to a private file, group folder"
        << QStringLiteral("next.ini 是其他用户的链接，setting.ini 未读取也不会写入，本次运行使用默认设置")
        << true;
    QTest::newRow("another user's link to a private file of root's, started as root")
        << "another user's link to a private file, in his folder" << foreignLink << false;
}

// What "setting.ini" names is no settings file, one that would crash the start, or its lock would hang
// it: the program starts all the same, on the defaults (so the first-start notice shows every time),
// says why, and leaves everything in the folder exactly as it was.
void TestStartup::refusedSettingsFile() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(bool, unprivileged);
    const Users users = chooseUsers(kind, unprivileged);
    if (!users.skip.isEmpty())
        QSKIP(qPrintable(users.skip));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A read-only folder is made writable again, so it can be removed.
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(dir.path()).constData(), 0700); });
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    const QByteArray settingsName = QFile::encodeName(settings);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(settingsName.constData(), 0644), 0);
    if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0644), 0);
        QCOMPARE(::symlink("pipe", settingsName.constData()), 0);
    }
    if (kind == QLatin1String("link to device")) {
        // The same device as /dev/null, made here, so whatever happens to it harms nothing else.
        const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("node")));
        if (::mknod(node.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
            QSKIP("this user may not make device nodes");
        QCOMPARE(::symlink(node.constData(), settingsName.constData()), 0);
    }
    if (kind == QLatin1String("large"))
        QVERIFY(writeFile(settings, paddedFile(1024 * 1024 + 1)));
    // A QPixmap as QSettings writes it, then as Qt 5 streamed it (with a null flag).
    if (kind == QLatin1String("picture in firstStart"))
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\n"));
    if (kind == QLatin1String("picture in recentDir"))
        QVERIFY(writeFile(settings, "[Others]\nfirstStart=0\n\n[Recent]\n"
                                    "recentDir=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0\\0)\n"));
    if (kind.contains(QLatin1String("lock")) || kind.contains(QLatin1String("folder"))) {
        setUpLocks(dir.path(), kind, users);
        if (QTest::currentTestFailed())
            return;
    }
    const QString before = describe(settings);
    const QStringList beforeEntries = entries(dir.path());
    const QStringList beforeAll = describeAll(dir.path());

    for (int start = 1; start <= 2; ++start) {
        const Run started = run(dir.path(), users.child);
        QVERIFY2(started.status == 0, qPrintable(QStringLiteral("start %1 ended with %2\n%3%4")
                                                     .arg(start)
                                                     .arg(started.status)
                                                     .arg(started.out, started.err)));
        QCOMPARE(describe(settings), before);
        QCOMPARE(entries(dir.path()), beforeEntries);
        QCOMPARE(describeAll(dir.path()), beforeAll);
        QVERIFY2(started.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(started.out));
        QVERIFY(started.out.contains(QStringLiteral("window: Velmora(v0.1.3)\n")));
        QCOMPARE(settingsLines(started.err), QStringList{line});
    }
}

void TestStartup::clearableStaleLock_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unprivileged"); // the child runs as "nobody" when the test runs as root
    QTest::newRow("ours") << "stale lock" << false;
    QTest::newRow("ours, started unprivileged") << "stale lock" << true;
    // Those in a sticky folder are no longer cleared: such a working directory keeps the settings in
    // memory (refusedSettingsFile).
    QTest::newRow("ours, of exactly 4 KiB") << "stale lock of 4096 bytes" << false;
}

// A stale lock that the program may open for writing and remove is Qt's to clear, as ever: the start
// reads the settings file, writes it back, and leaves no lock behind.
void TestStartup::clearableStaleLock() {
    QFETCH(QString, kind);
    QFETCH(bool, unprivileged);
    const Users users = chooseUsers(kind, unprivileged);
    if (!users.skip.isEmpty())
        QSKIP(qPrintable(users.skip));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setUpLocks(dir.path(), kind, users);
    if (QTest::currentTestFailed())
        return;
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    const QString before = describe(settings);

    const Run started = runReadingTheFile(dir.path(), users.child);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(settingsLines(started.err), QStringList());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("setting.ini")});
    QVERIFY(describe(settings) != before);
    // Written anew by the child, as the user it ran as.
    QCOMPARE(QFileInfo(settings).ownerId(), users.child.uid);
    QSettings ini(settings, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QStringLiteral("/some/where"));
}

void TestStartup::writeGivenUp_data() {
    const QString busy =
        QStringLiteral("setting.ini.lock 被占用且无法清除，本次未写入 setting.ini，设置只保存在内存中");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("unprivileged"); // the child runs as "nobody" when the test runs as root
    // Any process that may read the lock (Qt makes it 0644) may hold a file lock on it.
    QTest::newRow("stale lock a reader holds file locks on, all along")
        << "stale lock, held" << busy << false;
    QTest::newRow("stale lock in an append-only folder") << "stale lock, append-only folder" << busy << false;
    // The lock of the bounded try stays, and Qt would wait on it, ours and alive, for good.
    QTest::newRow("no lock, in an append-only folder")
        << "append-only folder"
        << QStringLiteral("setting.ini.lock 无法删除，本次未写入 setting.ini，设置只保存在内存中") << false;
    QTest::newRow("no lock, in a folder we may not write")
        << "read-only folder"
        << QStringLiteral("setting.ini.lock 无法创建，本次未写入 setting.ini，设置只保存在内存中") << true;
}

// Qt's lock is not to be had, though the checks at start found nothing to refuse: a stale lock Qt
// can never remove, none and no way to make one, or one made that cannot be removed again. The start
// reads the settings, gives up writing them back (after about a second when there is a lock), says so
// on one line, and leaves the file and the lock as they were. Only what Qt's lock made in an
// append-only folder stays there: its ".rmlock" beside a stale lock, or the lock itself.
void TestStartup::writeGivenUp() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(bool, unprivileged);
    const bool appendOnly = kind.contains(QLatin1String("append-only"));
    if (appendOnly && ::geteuid() != 0)
        QSKIP("only root may mark a folder append-only");
    const Users users = chooseUsers(kind, unprivileged);
    if (!users.skip.isEmpty())
        QSKIP(qPrintable(users.skip));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writable and no longer append-only again before the folder is removed, whatever happens.
    const auto removable = qScopeGuard([&] {
        if (appendOnly)
            setAppendOnly(dir.path(), false);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    });
    setUpLocks(dir.path(), kind, users);
    if (QTest::currentTestFailed())
        return;
    std::optional<fixtures::LockHolder> holder;
    if (kind.contains(QLatin1String("held"))) {
        holder.emplace(dir.filePath(QStringLiteral("setting.ini.lock")));
        QVERIFY(holder->holding());
    }
    if (appendOnly) {
        const QString why = setAppendOnly(dir.path(), true);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    const QStringList before = describeAll(dir.path());
    const QStringList beforeEntries = entries(dir.path());

    QElapsedTimer timer;
    timer.start();
    const Run started = runReadingTheFile(dir.path(), users.child);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QStringList lines = settingsLines(started.err);
    QStringList after = describeAll(dir.path());
    // Qt says of itself that its ".rmlock" stays.
    if (appendOnly) {
        lines.removeIf([](const QString &text) {
            return text.startsWith(QLatin1String("Could not remove our own lock file"));
        });
        after.removeIf([&beforeEntries](const QString &entry) {
            const QString name = entry.section(QStringLiteral(": "), 0, 0);
            return !beforeEntries.contains(name) && (name == QLatin1String("setting.ini.lock") ||
                                                     name == QLatin1String("setting.ini.lock.rmlock"));
        });
    }
    QCOMPARE(lines, QStringList{line});
    QCOMPARE(after, before);
}

void TestStartup::lockMadeAfterStart_data() {
    const QString notRegular =
        QStringLiteral("setting.ini.lock 不是普通文件，本次未写入 setting.ini，设置只保存在内存中");
    QTest::addColumn<QString>("command"); // makes the lock
    QTest::addColumn<QString>("kind");    // of the lock, as describe() begins
    QTest::addColumn<QString>("line");
    QTest::newRow("fifo") << "mkfifo setting.ini.lock"
                          << "fifo" << notRegular;
    QTest::newRow("link to /dev/zero") << "ln -s /dev/zero setting.ini.lock"
                                       << "link to /dev/zero, char device" << notRegular;
    QTest::newRow("sparse file of 8 GiB")
        << "truncate -s 8G setting.ini.lock"
        << "file" << QStringLiteral("setting.ini.lock 大于4 KiB，本次未写入 setting.ini，设置只保存在内存中");
}

// A lock that the checks of the start would have refused, made by another program once the settings
// are read: the next write (the first-start flag, when the notice is closed) gives up at once with the
// line, the program goes on, and the file and the lock stay as they are.
void TestStartup::lockMadeAfterStart() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VELMORA_PROBE_BEFORE_WINDOW"), command);
    const Run started = runWithTheNotice(dir.path(), environment);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(started.out.contains(QStringLiteral("command: 0\n")), qPrintable(started.out));
    QCOMPARE(settingsLines(started.err), QStringList{line});
    QFile file(dir.filePath(QStringLiteral("setting.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), NOTICE_SETTINGS);
    QCOMPARE(entries(dir.path()),
             (QStringList{QStringLiteral("setting.ini"), QStringLiteral("setting.ini.lock")}));
    const QString lock = describe(dir.filePath(QStringLiteral("setting.ini.lock")));
    QVERIFY2(lock.startsWith(kind), qPrintable(lock));
}

// Qt fails to put the new file in place (an I/O error), which no check foresees: the line says so,
// and the settings stay in memory for the run, since QSettings still holds what it could not write.
void TestStartup::errorQtReports() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FAULT_SHIM));
    environment.insert(QStringLiteral("VELMORA_RENAME_ERRNO"), QString::number(EIO));
    const Run started = runWithTheNotice(dir.path(), environment);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(settingsLines(started.err),
             (QStringList{QStringLiteral("setting.ini 写入出错（AccessError），设置只保存在内存中"),
                          QStringLiteral("setting.ini 此前写入出错，本次未写入，设置只保存在内存中")}));
    QFile file(dir.filePath(QStringLiteral("setting.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), NOTICE_SETTINGS);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("setting.ini")});
}

void TestStartup::lineQtCannotParse_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("renameFails"); // Qt cannot put the new file in place
    QByteArray crlf = NOTICE_SETTINGS;
    crlf.replace("\n", "\r\n");
    QTest::newRow("a # comment") << "# Velmora\n" + NOTICE_SETTINGS << false;
    QTest::newRow("a line without =") << "Velmora settings\n" + NOTICE_SETTINGS << false;
    QTest::newRow("UTF-8 byte-order mark and CRLF line ends, as Windows editors save")
        << "\xef\xbb\xbf" + crlf << false;
    QTest::newRow("a # comment, and the new file cannot be put in place")
        << "# Velmora\n" + NOTICE_SETTINGS << true;
}

// Qt drops a line it cannot parse and writes the rest, with a FormatError it keeps for good: the start
// writes both keys, closing the notice is written too, and nothing is said. A write that fails after
// it is still said, though Qt's status no longer changes for it.
void TestStartup::lineQtCannotParse() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, renameFails);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment;
    if (renameFails) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FAULT_SHIM));
        environment.insert(QStringLiteral("VELMORA_RENAME_ERRNO"), QString::number(EIO));
    }
    const Run started = runWithTheNotice(dir.path(), environment, settings);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("setting.ini")});
    if (renameFails) {
        QCOMPARE(settingsLines(started.err),
                 (QStringList{QStringLiteral("setting.ini 写入出错（AccessError），设置只保存在内存中"),
                              QStringLiteral("setting.ini 此前写入出错，本次未写入，设置只保存在内存中")}));
        QFile file(dir.filePath(QStringLiteral("setting.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), settings);
        return;
    }
    QCOMPARE(settingsLines(started.err), QStringList());
    noticeClosedForGood(dir.path());
}

void TestStartup::writeNotGivenUp_data() {
    QTest::addColumn<QString>("fault"); // of the fault shim, and its value
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("staleLock");  // beside the file at start
    QTest::addColumn<QString>("command"); // run before the window
    QTest::newRow("another window's lock, taken the moment ours is given back")
        << "VELMORA_LOCK_AFTER_UNLOCK"
        << "setting.ini.lock" << false << QString();
    QTest::newRow("a stale lock that goes between the look at start and the open")
        << "VELMORA_VANISH"
        << "setting.ini.lock" << true << QString();
    QTest::newRow("a lock made after start that goes between the look and the open")
        << "VELMORA_VANISH"
        << "setting.ini.lock" << false << "touch setting.ini.lock";
    QTest::newRow("faccessat2 answered with EPERM, as by a container's filter") << "VELMORA_FACCESSAT2_EPERM"
                                                                                << "1" << false << QString();
}

// Nothing stands in the way of the writes, though a check could take it so: another window's lock
// means that window writes first, a lock gone since it was seen is no lock, and write rights are asked
// without faccessat2. The start reads and writes the file, closing the notice is written, and nothing
// is said.
void TestStartup::writeNotGivenUp() {
    QFETCH(QString, fault);
    QFETCH(QString, value);
    QFETCH(bool, staleLock);
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (staleLock) {
        fixtures::makeStaleLock(dir.filePath(QStringLiteral("setting.ini.lock")));
        if (QTest::currentTestFailed())
            return;
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FAULT_SHIM));
    environment.insert(fault, value);
    if (!command.isEmpty())
        environment.insert(QStringLiteral("VELMORA_PROBE_BEFORE_WINDOW"), command);
    const Run started = runWithTheNotice(dir.path(), environment);
    if (QTest::currentTestFailed())
        return;
    if (!command.isEmpty())
        QVERIFY2(started.out.contains(QStringLiteral("command: 0\n")), qPrintable(started.out));
    QCOMPARE(settingsLines(started.err), QStringList());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("setting.ini")});
    noticeClosedForGood(dir.path());
}

// A link to a regular file is the settings file: read through it, and written to its target while
// the link stays.
void TestStartup::linkToASettingsFileIsFollowed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("conf")));
    const QString target = dir.filePath(QStringLiteral("conf/real.ini"));
    QVERIFY(writeFile(target, "[Recent]\nrecentDir=/some/where\n"));
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    QVERIFY(QFile::link(QStringLiteral("conf/real.ini"), settings));

    const Run first = run(dir.path());
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(QStringLiteral("box: 首次运行 | 4\n")), qPrintable(first.out));
    QCOMPARE(settingsLines(first.err), QStringList());
    QVERIFY(QFileInfo(settings).isSymLink());
    QCOMPARE(QFileInfo(settings).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QSettings ini(target, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QStringLiteral("/some/where"));

    const Run second = run(dir.path());
    QCOMPARE(second.status, 0);
    QVERIFY2(!second.out.contains(QStringLiteral("box: ")), qPrintable(second.out));
}

void TestStartup::linkOfTheUserOrOfRoot_data() {
    QTest::addColumn<bool>("rootsLink");
    QTest::newRow("the user's own link (pins)") << false;
    QTest::newRow("a link root made for the user (pins)") << true;
}

// A link the user made, or root made for him, is followed by an ordinary user's start: the file it
// leads to is read and written back there.
void TestStartup::linkOfTheUserOrOfRoot() {
    QFETCH(bool, rootsLink);
    if (rootsLink && ::geteuid() != 0)
        QSKIP("only root can make a link of root's");
    const Users users = chooseUsers(QString(), true);
    if (!users.skip.isEmpty())
        QSKIP(qPrintable(users.skip));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("conf")));
    const QString target = dir.filePath(QStringLiteral("conf/real.ini"));
    QVERIFY(writeFile(target, "[Others]\nfirstStart=0\n"));
    const QString settings = dir.filePath(QStringLiteral("setting.ini"));
    QVERIFY(QFile::link(QStringLiteral("conf/real.ini"), settings));
    for (const QString &path : {dir.path(), dir.filePath(QStringLiteral("conf")), target})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), users.child.uid, users.child.gid), 0);
    const uid_t owner = rootsLink ? 0 : users.child.uid;
    QCOMPARE(::lchown(QFile::encodeName(settings).constData(), owner, owner == 0 ? 0 : users.child.gid), 0);

    const Run started = runReadingTheFile(dir.path(), users.child);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(settingsLines(started.err), QStringList());
    QVERIFY(QFileInfo(settings).isSymLink());
    QSettings ini(target, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Recent/recentDir")).toString(), QDir(dir.path()).absolutePath());
}

void TestStartup::pluginsAreShippedBesideTheExecutable() {
    for (const char *plugin :
         {"platforms/libqoffscreen.so", "platforms/libqxcb.so", "imageformats/libqsvg.so"})
        QVERIFY2(QFileInfo::exists(QStringLiteral(VELMORA_PLUGINS "/") + QString::fromLatin1(plugin)),
                 plugin);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "startup_test.moc"
