// Faults during the write of a ROM file: a write that fails part-way and a write killed at random
// moments must leave the file whole, either its old or its new content; through the editor the user
// is told when the file was not written.
//
// The faults are real: each write runs in a child process (this same executable, started with
// "--child"), limited in file size or killed with SIGKILL.

#include "app/main_widget.h"
#include "fixtures/access_acl.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/record_image.h"
#include "widgets/path_line_edit.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/rom_file.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype IMAGE_SIZE = fixtures::EIGHT_MIB;

// Content of generation `fill`: every byte differs between two generations, so a mix shows.
QByteArray content(char fill) {
    return fixtures::image(IMAGE_SIZE, fixtures::zeroMissionSignature(), fill);
}

// The two images the editor's write turns into each other: one box unchecked and checked.
QByteArray editorImage(bool patched) {
    QByteArray image = fixtures::recordImage(IMAGE_SIZE);
    if (patched)
        fixtures::putPatched(image, zeromission_data::DisableWallJump);
    return image;
}

void limit_file_size(qint64 limit) {
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead of killing
    rlimit rl{};
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &rl);
}

void say(const char *line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --child write <path> <fill> [file size limit]: writes generation <fill> over <path>.
// Prints "go" right before the write; the exit code is the result.
int child_write(const QStringList &args) {
    if (args.size() < 2)
        return 100;
    const QByteArray bytes = content(args.at(1).toLatin1().at(0));
    if (args.size() > 2)
        limit_file_size(args.at(2).toLongLong());
    say("go");
    return int(rom_file::write_whole(args.at(0), bytes));
}

// --child hack <path> [record=<name>] [limit=<bytes>] [wait]: opens <path> as the path field does,
// flips the box of one toggle (DisableWallJump unless named) and presses "HACK!", with files limited
// to <bytes>, and after a line on standard input when told to wait. Prints "ready" once the ROM is
// open, "go" right before the press, then each message box as "box: title|text", and whether the
// image shown and the box's marking took the write.
int child_hack(int argc, char **argv, const QStringList &args) {
    if (args.isEmpty())
        return 100;
    // A link is swapped in for the press alone: the load writes the settings, and flushes them, too.
    const QByteArray swap = qgetenv("VELMORA_SWAP_LINK");
    qunsetenv("VELMORA_SWAP_LINK");
    QApplication app(argc, argv);
    fixtures::ModalCatcher catcher;
    MainWidget main;
    main.pathLineEdit->setText(args.at(0));
    ZeroMissionWidget *editor = main.zeromissionWidget;
    if (!editor->hackButton->isEnabled())
        return 101;
    QByteArray record = "DisableWallJump";
    qint64 limit = 0;
    bool wait = false;
    for (const QString &arg : args.mid(1)) {
        if (arg.startsWith(QLatin1String("record=")))
            record = arg.mid(7).toLatin1();
        else if (arg.startsWith(QLatin1String("limit=")))
            limit = arg.mid(6).toLongLong();
        else if (arg == QLatin1String("wait"))
            wait = true;
    }
    QCheckBox *box = nullptr;
    for (const auto &[widget, bound] : editor->data) {
        if (record == bound->name)
            box = qobject_cast<QCheckBox *>(widget);
    }
    if (!box)
        return 102;
    const QByteArray loaded = *editor->rom;
    box->setChecked(!box->isChecked());
    say("ready");
    if (wait) {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 103;
    }
    if (limit > 0)
        limit_file_size(limit);
    if (!swap.isEmpty())
        qputenv("VELMORA_SWAP_LINK", swap);
    say("go");
    editor->hackButton->click();
    for (const auto &shown : catcher.boxes)
        std::printf("box: %s|%s\n", qPrintable(shown.title), qPrintable(shown.text));
    std::printf("image %s, marking %s\n", *editor->rom == loaded ? "kept" : "written",
                qPrintable(box->styleSheet()));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void failingPartWayKeepsTheOldFile();
    void hackFailingPartWayWarnsAndKeepsTheOldFile_data();
    void hackFailingPartWayWarnsAndKeepsTheOldFile();
    void linkSwappedInBeforeTheRename();
    void folderSwappedAtItsOpen();
    void twoWritersAtOnce();
    void killedDuringTheFlushLeavesNothing();
    void folderFlushedAfterTheRename();
    void failedAclCopyNarrowsTheGroup_data();
    void failedAclCopyNarrowsTheGroup();
    void thinDiskRunsOut();
    void killedAtRandomMomentsLeavesOldOrNew_data();
    void killedAtRandomMomentsLeavesOldOrNew();

private:
    QString leftovers() const;
    // Starts this executable as a child; `environment` entries ("NAME=value") also load the fault shim.
    void start(QProcess &child, const QStringList &args, const QStringList &environment = {}) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestWriteFaults::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("rom.gba"));
    // The editor's children read their settings here: no first-start notice.
    QSettings ini(m_dir->filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Others/firstStart"), 0);
    ini.sync();
}

// Every file in the folder but the ROM itself and the settings.
QString TestWriteFaults::leftovers() const {
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("rom.gba"));
    names.removeAll(QStringLiteral("setting.ini"));
    return names.join(QLatin1Char(' '));
}

void TestWriteFaults::start(QProcess &child, const QStringList &args, const QStringList &environment) const {
    child.setWorkingDirectory(m_dir->path());
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_FAULT_SHIM));
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        child.setProcessEnvironment(env);
    }
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
}

void TestWriteFaults::failingPartWayKeepsTheOldFile() {
    QVERIFY(fixtures::writeFile(m_path, content('o')));
    QProcess child;
    start(child, {QStringLiteral("write"), m_path, QStringLiteral("n"), QString::number(IMAGE_SIZE / 2)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The write really failed part-way rather than being refused up front.
    QCOMPARE(child.exitCode(), int(rom_file::WriteResult::Failed));
    QVERIFY(fixtures::readFile(m_path) == content('o'));
    QCOMPARE(leftovers(), QString());
}

void TestWriteFaults::hackFailingPartWayWarnsAndKeepsTheOldFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("disk full part-way")
        << QStringList{QStringLiteral("limit=%1").arg(IMAGE_SIZE / 2)} << QStringList();
    // A thin disk or a failing card that takes the data and fails only once it really goes out.
    QTest::newRow("flush fails with EIO") << QStringList() << QStringList{"VELMORA_FDATASYNC_ERRNO=5"};
    QTest::newRow("flush fails with ENOSPC") << QStringList() << QStringList{"VELMORA_FDATASYNC_ERRNO=28"};
}

void TestWriteFaults::hackFailingPartWayWarnsAndKeepsTheOldFile() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QProcess child;
    start(child, QStringList{QStringLiteral("hack"), m_path} + args, environment);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(out, QStringLiteral("ready\ngo\nbox: 错误|ROM文件未能写入，原文件保持不变。\n"
                                 "image kept, marking color:black\n"));
    QVERIFY(fixtures::readFile(m_path) == image);
    QCOMPARE(leftovers(), QString());
}

// A link put over the name at the last moment before the write is replaced as a name; the file it
// points to keeps its bytes, mode and owner.
void TestWriteFaults::linkSwappedInBeforeTheRename() {
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    const QString victim = m_dir->filePath(QStringLiteral("private.txt"));
    const QByteArray secret("a private file of the user\n");
    QVERIFY(fixtures::writeFile(victim, secret));
    const QByteArray victimName = QFile::encodeName(victim);
    QCOMPARE(::chmod(victimName.constData(), 0600), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0644), 0);
    struct stat before;
    QCOMPARE(::stat(victimName.constData(), &before), 0);
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path},
          {QStringLiteral("VELMORA_SWAP_LINK=%1|%2").arg(m_path, victim)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(fixtures::readFile(victim), secret);
    struct stat after;
    QCOMPARE(::stat(victimName.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(int(after.st_mode & 07777), 0600);
    QCOMPARE(after.st_uid, before.st_uid);
    // The name holds the ROM again, as a file of its own.
    QVERIFY(!QFileInfo(m_path).isSymLink());
    QVERIFY(fixtures::readFile(m_path) == editorImage(true));
}

// The folder's name leads to another folder just while the write opens it: the handle shows another
// folder, so nothing is made there, though the ROM's name is missing in it.
void TestWriteFaults::folderSwappedAtItsOpen() {
    QDir base(m_dir->path());
    QVERIFY(base.mkdir(QStringLiteral("card")) && base.mkdir(QStringLiteral("elsewhere")));
    const QString card = QFileInfo(m_dir->filePath(QStringLiteral("card"))).canonicalFilePath();
    const QString elsewhere = QFileInfo(m_dir->filePath(QStringLiteral("elsewhere"))).canonicalFilePath();
    const QString rom = card + QStringLiteral("/rom.gba");
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(rom, image));
    QProcess child;
    start(child, {QStringLiteral("hack"), rom},
          {QStringLiteral("VELMORA_SWAP_FOLDER=%1|%2").arg(card, elsewhere)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(
        QString::fromUtf8(child.readAllStandardOutput()),
        QStringLiteral("ready\ngo\nbox: 错误|ROM文件在打开后已被更改，为免覆盖未写入。请关闭ROM后重新打开。\n"
                       "image kept, marking color:black\n"));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(fixtures::readFile(rom) == image);
    QVERIFY(!QFileInfo(card).isSymLink());
}

// Two windows, or two programs of ours, press "HACK!" on one ROM at once, each from the image it
// read: one writes, the other finds the file changed and writes nothing, so no edit is lost unseen.
void TestWriteFaults::twoWritersAtOnce() {
    QVERIFY(fixtures::writeFile(m_path, editorImage(false)));
    const QList<const PatchRecord *> records = {&zeromission_data::DisableWallJump,
                                                &zeromission_data::DisableSpinJump};
    QProcess children[2];
    for (int i = 0; i < 2; ++i) {
        start(children[i],
              {QStringLiteral("hack"), m_path, QStringLiteral("record=%1").arg(records[i]->name),
               QStringLiteral("wait")},
              {QStringLiteral("VELMORA_FDATASYNC_DELAY_MS=1000")});
    }
    for (QProcess &child : children) {
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
    }
    // Each line goes out now, not when the test first waits on that child: the presses overlap.
    for (QProcess &child : children) {
        child.write("\n");
        QVERIFY(child.waitForBytesWritten(10000));
    }
    for (QProcess &child : children) {
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine(), QByteArray("go\n"));
    }
    // Both presses are in flight: the first flush alone takes a second.
    for (QProcess &child : children)
        QCOMPARE(child.state(), QProcess::Running);
    QStringList outs;
    for (QProcess &child : children) {
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        outs << QString::fromUtf8(child.readAllStandardOutput());
    }
    const QString wrote = QStringLiteral("image written, marking color:red\n");
    const QString refused = QStringLiteral("box: 错误|ROM文件在打开后已被更改，为免覆盖未写入。"
                                           "请关闭ROM后重新打开。\nimage kept, marking color:black\n");
    const int winner = outs.indexOf(wrote);
    QVERIFY2(winner >= 0 && outs.at(1 - winner) == refused, qPrintable(outs.join(QStringLiteral("--\n"))));
    const QByteArray now = fixtures::readFile(m_path);
    QCOMPARE(fixtures::recordBytes(now, *records[winner]), fixtures::patchedBytes(*records[winner]));
    QCOMPARE(fixtures::recordBytes(now, *records[1 - winner]),
             fixtures::unpatchedBytes(*records[1 - winner]));
    QCOMPARE(leftovers(), QString());
}

// A write killed during its flush leaves no copy of the ROM in its folder, and the next press neither.
void TestWriteFaults::killedDuringTheFlushLeavesNothing() {
    const int unnamed =
        ::open(QFile::encodeName(m_dir->path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed < 0)
        QSKIP("the test folder's file system has no unnamed temporary files");
    ::close(unnamed);
    QVERIFY(fixtures::writeFile(m_path, editorImage(false)));
    QProcess killed;
    start(killed, {QStringLiteral("hack"), m_path}, {QStringLiteral("VELMORA_FDATASYNC_DELAY_MS=5000")});
    QByteArray out;
    while (!out.contains("go\n")) {
        QVERIFY(killed.waitForReadyRead(60000));
        out += killed.readAll();
    }
    QThread::msleep(500);
    killed.kill();
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(fixtures::readFile(m_path) == editorImage(false));
    QCOMPARE(leftovers(), QString());

    QProcess press;
    start(press, {QStringLiteral("hack"), m_path});
    QVERIFY(press.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(press.readAllStandardOutput()),
             QStringLiteral("ready\ngo\nimage written, marking color:red\n"));
    QVERIFY(fixtures::readFile(m_path) == editorImage(true));
    QCOMPARE(leftovers(), QString());
}

// The rename lasts through a power cut only once the folder is flushed after it.
void TestWriteFaults::folderFlushedAfterTheRename() {
    QVERIFY(fixtures::writeFile(m_path, content('o')));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    QProcess child;
    start(child, {QStringLiteral("write"), m_path, QStringLiteral("n")},
          {QStringLiteral("VELMORA_TRACE=") + trace});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), int(rom_file::WriteResult::Written));
    QVERIFY(fixtures::readFile(m_path) == content('n'));
    QCOMPARE(fixtures::readFile(trace), QByteArray("renameat\nfsync folder\n"));
}

void TestWriteFaults::failedAclCopyNarrowsTheGroup_data() {
    using namespace fixtures;
    QTest::addColumn<QByteArray>("acl");
    QTest::addColumn<int>("shown");   // the mode the ACL gives the old file: its group bits show the mask
    QTest::addColumn<int>("written"); // the group bits: the group's entry, within the mask
    QTest::newRow("group r, mask rw") << sharedWithNobody() << 0660 << 0640;
    QTest::newRow("group rw, mask r")
        << accessAcl({{UserObj, 6}, {User, 6, 65534}, {GroupObj, 6}, {Mask, 4}, {Other, 0}}) << 0640 << 0640;
}

// Where the access ACL cannot be set on the new file, its group bits become the owning group's own
// rights, not the ACL's mask: no one gains a right.
void TestWriteFaults::failedAclCopyNarrowsTheGroup() {
    QFETCH(QByteArray, acl);
    QFETCH(int, shown);
    QFETCH(int, written);
    QVERIFY(fixtures::writeFile(m_path, content('o')));
    const QByteArray native = QFile::encodeName(m_path);
    if (!fixtures::setAttribute(native, fixtures::ACCESS_ACL, acl))
        QSKIP("the test folder's file system keeps no ACLs");
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), shown);
    QProcess child;
    start(child, {QStringLiteral("write"), m_path, QStringLiteral("n")},
          {QStringLiteral("VELMORA_FSETXATTR_FAIL=%1").arg(QLatin1String(fixtures::ACCESS_ACL))});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), int(rom_file::WriteResult::Written));
    QVERIFY(fixtures::readFile(m_path) == content('n'));
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), written);
    QVERIFY(fixtures::attribute(native, fixtures::ACCESS_ACL).isNull());
}

namespace {

// A real thin disk: ext4 on a loop device whose backing file lies on a small tmpfs, so the data a
// write hands over is taken at once and fails only when it goes out to the full backing store.
// Undone, whatever happened, when it goes.
class ThinDisk {
public:
    explicit ThinDisk(const QString &base) : m_backing(base + "/backing"), m_mount(base + "/disk") {}
    ~ThinDisk() {
        unmount();
        run("umount", {m_backing});
    }

    // Why it cannot be set up here, or empty when it is up.
    QString setUp() {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount");
        if (!QDir().mkpath(m_backing) || !QDir().mkpath(m_mount))
            return QStringLiteral("cannot make the mount points");
        if (!run("mount", {"-t", "tmpfs", "-o", "size=24m", "tmpfs", m_backing}))
            return QStringLiteral("cannot mount a tmpfs");
        m_tmpfsMounted = true;
        if (!run("truncate", {"-s", "64M", image()}) || !run("mkfs.ext4", {"-q", "-F", image()}))
            return QStringLiteral("cannot make an ext4 image (mkfs.ext4)");
        return mount() ? QString() : QStringLiteral("no loop device can be attached or mounted");
    }
    QString folder() const { return m_mount; }
    // Leaves `room` bytes free in the backing store.
    bool fill(qint64 room) {
        QStorageInfo store(m_backing);
        const qint64 fill = store.bytesAvailable() - room;
        return fill <= 0 || run("fallocate", {"-l", QString::number(fill), m_backing + "/filler"});
    }
    bool remount() {
        unmount();
        QFile::remove(m_backing + "/filler");
        return mount();
    }

private:
    QString image() const { return m_backing + "/disk.img"; }
    static bool run(const char *program, const QStringList &args, QString *out = nullptr) {
        QProcess process;
        process.start(QString::fromLatin1(program), args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return true;
    }
    bool mount() {
        if (!run("losetup", {"-f", "--show", image()}, &m_loop) || m_loop.isEmpty())
            return false;
        m_mounted = run("mount", {"-t", "ext4", m_loop, m_mount});
        return m_mounted;
    }
    void unmount() {
        if (m_mounted)
            run("umount", {m_mount});
        m_mounted = false;
        if (!m_loop.isEmpty())
            run("losetup", {"-d", m_loop});
        m_loop.clear();
    }

    QString m_backing, m_mount, m_loop;
    bool m_tmpfsMounted = false, m_mounted = false;
};

} // namespace

void TestWriteFaults::thinDiskRunsOut() {
    ThinDisk disk(m_dir->path());
    if (const QString why = disk.setUp(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString rom = disk.folder() + QStringLiteral("/rom.gba");
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(rom, image));
    ::sync();
    QVERIFY(disk.fill(2 * 1024 * 1024));
    QProcess child;
    start(child, {QStringLiteral("hack"), rom});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("ready\ngo\nbox: 错误|ROM文件未能写入，原文件保持不变。\n"
                            "image kept, marking color:black\n"));
    QVERIFY(disk.remount());
    QVERIFY(fixtures::readFile(rom) == image);
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("rom.gba")});
}

void TestWriteFaults::killedAtRandomMomentsLeavesOldOrNew_data() {
    QTest::addColumn<bool>("throughEditor");
    QTest::addColumn<int>("rounds");
    QTest::newRow("the atomic write") << false << 40;
    QTest::newRow("HACK!") << true << 15;
}

// Kill moments are spread log-uniformly from 50 µs to past the length of a whole write, so the start,
// the data write, the flush and the rename are all hit. VELMORA_SEED repeats a run.
void TestWriteFaults::killedAtRandomMomentsLeavesOldOrNew() {
    QFETCH(bool, throughEditor);
    QFETCH(int, rounds);
    const QByteArray generations[2] = {throughEditor ? editorImage(false) : content('o'),
                                       throughEditor ? editorImage(true) : content('n')};
    QVERIFY(fixtures::writeFile(m_path, generations[0]));
    // Runs one write; gives the microseconds from "go" to the exit, or -1 when the child failed.
    const auto run = [&](int next, qint64 killAfterUs, QProcess &child) -> qint64 {
        if (throughEditor)
            start(child, {QStringLiteral("hack"), m_path});
        else
            start(child, {QStringLiteral("write"), m_path, QString(QLatin1Char(next ? 'n' : 'o'))});
        QByteArray out;
        while (!out.contains("go\n")) {
            if (!child.waitForReadyRead(60000))
                return -1;
            out += child.readAll();
        }
        QElapsedTimer timer;
        timer.start();
        if (killAfterUs >= 0) {
            QThread::usleep(static_cast<unsigned long>(killAfterUs));
            child.kill();
        }
        if (!child.waitForFinished(60000))
            return -1;
        return timer.nsecsElapsed() / 1000;
    };

    // The length of one whole write on this machine and disk.
    QProcess measure;
    const qint64 writeUs = qMax<qint64>(run(1, -1, measure), 1000);
    QCOMPARE(measure.exitStatus(), QProcess::NormalExit);
    QCOMPARE(measure.exitCode(), 0);
    QVERIFY(fixtures::readFile(m_path) == generations[1]);
    int current = 1;

    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int keptOld = 0, tookNew = 0;
    for (int round = 0; round < rounds; ++round) {
        const int next = 1 - current;
        // Up to half again the write's length, so some kills come after the rename, or after the end.
        const qint64 killAfterUs =
            qint64(50.0 * std::pow(1.5 * double(writeUs) / 50.0, random.generateDouble()));
        QProcess child;
        QVERIFY(run(next, killAfterUs, child) >= 0);
        const QByteArray now = fixtures::readFile(m_path);
        if (now == generations[current]) {
            ++keptOld;
        } else if (now == generations[next]) {
            ++tookNew;
            current = next;
        } else {
            QFAIL(qPrintable(QStringLiteral("seed %1, round %2, killed after %3 µs: the file is %4 bytes, "
                                            "neither the old nor the new content")
                                 .arg(seed)
                                 .arg(round)
                                 .arg(killAfterUs)
                                 .arg(now.size())));
        }
        // A write killed between naming its temporary file and the rename may leave that file.
        for (const QString &name : leftovers().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QFile::remove(m_dir->filePath(name));
    }
    qInfo("seed %u: %d kills within a %lld µs write, %d kept the old content, %d had the new", seed, rounds,
          writeUs, keptOld, tookNew);
}

int main(int argc, char **argv) {
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        QStringList args;
        for (int i = 3; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        if (qstrcmp(argv[2], "write") == 0)
            return child_write(args);
        if (qstrcmp(argv[2], "hack") == 0) {
            int appArgc = 1;
            return child_hack(appArgc, argv, args);
        }
        return 100;
    }
    QCoreApplication app(argc, argv);
    TestWriteFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "write_faults.moc"
