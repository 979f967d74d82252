// Faults during the write of a ROM file: a write that fails part-way and a write killed at random
// moments must leave the file whole, either its old or its new content; through the editor the user
// is told when the file was not written.
//
// The faults are real: each write runs in a child process (this same executable, started with
// "--child"), limited in file size or killed with SIGKILL.

#include "app/main_widget.h"
#include "fixtures/access_acl.h"
#include "fixtures/command.h"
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
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype IMAGE_SIZE = fixtures::EIGHT_MIB;

// What a "hack" child prints when the write found the file changed.
const QString CHANGED = QStringLiteral("ready\ngo\nbox: 错误|ROM文件在打开后已被更改，为免覆盖未写入。"
                                       "请关闭ROM后重新打开。\nimage kept, marking color:black\n");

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

// --child hack <path> [record=<name>] [limit=<bytes>] [wait] [twice]: opens <path> as the path field
// does, flips the box of one toggle (DisableWallJump unless named) and presses "HACK!", with files
// limited to <bytes>, and after a line on standard input when told to wait; told so, flips the box
// back and presses again (after another line, when told to wait). Prints "ready" once the ROM is open, "go"
// right before the first press, then for each press each message box as "box: title|text", and whether the
// image shown and the box's marking took the write.
int child_hack(int argc, char **argv, const QStringList &args) {
    if (args.isEmpty())
        return 100;
    // The write's faults are for the press alone: the load writes the settings, and flushes them, too.
    const char *const pressFaults[] = {"VELMORA_SWAP_LINK",
                                       "VELMORA_FDATASYNC_ERRNO",
                                       "VELMORA_FDATASYNC_DELAY_MS",
                                       "VELMORA_RENAMEAT_ERRNO",
                                       "VELMORA_NO_TMPFILE",
                                       "VELMORA_FSETXATTR_FAIL",
                                       "VELMORA_FS",
                                       "VELMORA_REFUSE_DIRECT",
                                       "VELMORA_FLAGS",
                                       "VELMORA_TRACE_RIGHTS",
                                       "VELMORA_REFUSE_WRITE_OPEN",
                                       "VELMORA_READ_ERRNO",
                                       "VELMORA_TAKE_NAME",
                                       "VELMORA_NOREPLACE_EINVAL"};
    QList<QPair<const char *, QByteArray>> heldBack;
    for (const char *name : pressFaults) {
        if (qEnvironmentVariableIsSet(name))
            heldBack.append({name, qgetenv(name)});
        qunsetenv(name);
    }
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
    int presses = 1;
    for (const QString &arg : args.mid(1)) {
        if (arg.startsWith(QLatin1String("record=")))
            record = arg.mid(7).toLatin1();
        else if (arg.startsWith(QLatin1String("limit=")))
            limit = arg.mid(6).toLongLong();
        else if (arg == QLatin1String("wait"))
            wait = true;
        else if (arg == QLatin1String("twice"))
            presses = 2;
    }
    QCheckBox *box = nullptr;
    for (const auto &[widget, bound] : editor->data) {
        if (record == bound->name)
            box = qobject_cast<QCheckBox *>(widget);
    }
    if (!box)
        return 102;
    box->setChecked(!box->isChecked());
    say("ready");
    const auto waitForALine = [wait] {
        char line[16];
        return !wait || std::fgets(line, sizeof line, stdin);
    };
    if (!waitForALine())
        return 103;
    if (limit > 0)
        limit_file_size(limit);
    for (const auto &[name, value] : heldBack)
        qputenv(name, value);
    say("go");
    for (int press = 0; press < presses; ++press) {
        if (press > 0) {
            std::fflush(stdout);
            if (!waitForALine())
                return 103;
            box->setChecked(!box->isChecked());
        }
        const QByteArray before = *editor->rom;
        editor->hackButton->click();
        for (const auto &shown : catcher.boxes)
            std::printf("box: %s|%s\n", qPrintable(shown.title), qPrintable(shown.text));
        catcher.boxes.clear();
        std::printf("image %s, marking %s\n", *editor->rom == before ? "kept" : "written",
                    qPrintable(box->styleSheet()));
    }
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
    void linkSwappedIn_data();
    void linkSwappedIn();
    void folderSwapped_data();
    void folderSwapped();
    void twoWritersAtOnce();
    void killedDuringTheFlushLeavesNothing();
    void folderFlushedAfterTheRename();
    void failedAclCopyNarrowsTheGroup_data();
    void failedAclCopyNarrowsTheGroup();
    void temporaryFiles_data();
    void temporaryFiles();
    void temporaryNeverGrantsMore_data();
    void temporaryNeverGrantsMore();
    void changedBeforeThePress_data();
    void changedBeforeThePress();
    void changedDuringTheFlush_data();
    void changedDuringTheFlush();
    void lastLookGoesPastTheCache_data();
    void lastLookGoesPastTheCache();
    void eachPressReadsTheRomOnce();
    void neverOpenedForWriting_data();
    void neverOpenedForWriting();
    void appendOnlyOrImmutable_data();
    void appendOnlyOrImmutable();
    void askedWhereTheKernelCannotAnswer_data();
    void askedWhereTheKernelCannotAnswer();
    void romMadeAgainTakesOnlyAFreeName_data();
    void romMadeAgainTakesOnlyAFreeName();
    void madeAgainOnAnOverlay_data();
    void madeAgainOnAnOverlay();
    void thinDiskRunsOut();
    void killedAtRandomMomentsLeavesOldOrNew_data();
    void killedAtRandomMomentsLeavesOldOrNew();

private:
    QString leftovers() const;
    // A folder "card" in the test's folder, by its resolved path.
    QString card() const;
    // Starts this executable as a child; `environment` entries ("NAME=value") also load the fault shim.
    void start(QProcess &child, const QStringList &args, const QStringList &environment = {}) const;
    // Runs such a child to its end: what it printed, or why it did not end well.
    QString outputOf(const QStringList &args, const QStringList &environment = {}) const;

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

QString TestWriteFaults::card() const {
    const QString path = m_dir->filePath(QStringLiteral("card"));
    if (!QDir().mkpath(path))
        return QString();
    return QFileInfo(path).canonicalFilePath();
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

QString TestWriteFaults::outputOf(const QStringList &args, const QStringList &environment) const {
    QProcess child;
    start(child, args, environment);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the child did not end well");
    if (child.exitCode() != 0)
        return QStringLiteral("the child ended with %1").arg(child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput());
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
    // A failing card or a share reconnecting: the ROM may be whole, but it was not written.
    QTest::newRow("the last look cannot read the ROM")
        << QStringList() << QStringList{"VELMORA_READ_ERRNO=<rom>|5"};
}

void TestWriteFaults::hackFailingPartWayWarnsAndKeepsTheOldFile() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    environment.replaceInStrings(QStringLiteral("<rom>"), m_path);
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

void TestWriteFaults::linkSwappedIn_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("replaced");
    // The last moment: the rename replaces the name, never what the link points to.
    QTest::newRow("at the rename") << "renameat" << true;
    // Another program's doing while the new content was flushed: a change, left as it is.
    QTest::newRow("during the flush") << "fdatasync" << false;
}

// A link put over the name while the ROM is written: the file it points to keeps its bytes, mode and
// owner either way.
void TestWriteFaults::linkSwappedIn() {
    QFETCH(QString, at);
    QFETCH(bool, replaced);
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
    QCOMPARE(outputOf({QStringLiteral("hack"), m_path},
                      {QStringLiteral("VELMORA_SWAP_LINK=%1|%2").arg(m_path, victim),
                       QStringLiteral("VELMORA_SWAP_LINK_AT=") + at}),
             replaced ? QStringLiteral("ready\ngo\nimage written, marking color:red\n") : CHANGED);

    QCOMPARE(fixtures::readFile(victim), secret);
    struct stat after;
    QCOMPARE(::stat(victimName.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(int(after.st_mode & 07777), 0600);
    QCOMPARE(after.st_uid, before.st_uid);
    // Replaced, the name holds the ROM again, as a file of its own; else the link stays.
    QCOMPARE(QFileInfo(m_path).isSymLink(), !replaced);
    if (replaced)
        QVERIFY(fixtures::readFile(m_path) == editorImage(true));
}

void TestWriteFaults::folderSwapped_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("romAfter"); // where the ROM is then, below the test's folder
    // The handle of the write shows another folder, though the ROM's name is missing in it.
    QTest::newRow("just while the write opens it") << "VELMORA_SWAP_FOLDER=<card>|<elsewhere>"
                                                   << "card/rom.gba";
    // The folder the path names is not the one the file was read from.
    QTest::newRow("for good, just after the ROM's open") << "VELMORA_SWAP_FOLDER_AFTER=<rom>|<elsewhere>"
                                                         << "card.away/rom.gba";
}

// The folder's name is made to lead to another folder: nothing is made there.
void TestWriteFaults::folderSwapped() {
    QFETCH(QString, setting);
    QFETCH(QString, romAfter);
    const QString folder = card();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("elsewhere")));
    const QString elsewhere = QFileInfo(m_dir->filePath(QStringLiteral("elsewhere"))).canonicalFilePath();
    const QString rom = folder + QStringLiteral("/rom.gba");
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(rom, image));
    QCOMPARE(outputOf({QStringLiteral("hack"), rom}, {setting.replace(QLatin1String("<card>"), folder)
                                                          .replace(QLatin1String("<rom>"), rom)
                                                          .replace(QLatin1String("<elsewhere>"), elsewhere)}),
             CHANGED);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(fixtures::readFile(m_dir->filePath(romAfter)) == image);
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
    QTest::addColumn<QByteArray>("folderDefault"); // the folder's default ACL, if any
    QTest::newRow("group r, mask rw") << sharedWithNobody() << 0660 << 0640 << QByteArray();
    QTest::newRow("group rw, mask r")
        << accessAcl({{UserObj, 6}, {User, 6, 65534}, {GroupObj, 6}, {Mask, 4}, {Other, 0}}) << 0640 << 0640
        << QByteArray();
    // As in a sandbox that maps only the user's own id: the old ACL names a user it cannot set.
    QTest::newRow("the folder's default ACL names another user")
        << sharedWithNobody() << 0660 << 0640
        << accessAcl({{UserObj, 7}, {User, 7, 4242}, {GroupObj, 7}, {Mask, 7}, {Other, 0}});
}

// Where the access ACL cannot be set on the new file, its group bits become the owning group's own
// rights, not the ACL's mask, and no ACL from the folder's default remains: no one gains a right.
void TestWriteFaults::failedAclCopyNarrowsTheGroup() {
    QFETCH(QByteArray, acl);
    QFETCH(int, shown);
    QFETCH(int, written);
    QFETCH(QByteArray, folderDefault);
    QVERIFY(fixtures::writeFile(m_path, content('o')));
    const QByteArray native = QFile::encodeName(m_path);
    if (!fixtures::setAttribute(native, fixtures::ACCESS_ACL, acl) ||
        (!folderDefault.isEmpty() && !fixtures::setAttribute(QFile::encodeName(m_dir->path()),
                                                             "system.posix_acl_default", folderDefault)))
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

void TestWriteFaults::temporaryFiles_data() {
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box"); // empty: written
    const QString refused = QStringLiteral("无法写入ROM文件，请确认是否占用或确认权限！");
    const QString failed = QStringLiteral("ROM文件未能写入，原文件保持不变。");
    QTest::newRow("unnamed") << true << QString() << QString();
    // What FAT32 and exFAT cards give: no unnamed files, so a named one of ours.
    QTest::newRow("named") << false << QString() << QString();
    QTest::newRow("unnamed, the rename refused") << true << "VELMORA_RENAMEAT_ERRNO=13" << refused;
    QTest::newRow("named, the rename refused") << false << "VELMORA_RENAMEAT_ERRNO=13" << refused;
    QTest::newRow("named, the flush fails") << false << "VELMORA_FDATASYNC_ERRNO=5" << failed;
}

// Whichever temporary file the folder takes: nothing of ours holds the old file open when the new
// one is renamed over it (a network share's client would delete it), a refused or failed write
// leaves the ROM at its name with its old bytes, and the folder then holds only the ROM. The ROM is
// not in the working folder, so a name removed from the wrong folder shows.
void TestWriteFaults::temporaryFiles() {
    QFETCH(bool, unnamed);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    const QString folder = card();
    const QString rom = folder + QStringLiteral("/rom.gba");
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(rom, image));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    QStringList environment{QStringLiteral("VELMORA_TRACE=") + trace};
    if (!unnamed)
        environment << QStringLiteral("VELMORA_NO_TMPFILE=1");
    if (!fault.isEmpty())
        environment << fault;
    QCOMPARE(outputOf({QStringLiteral("hack"), rom}, environment),
             box.isEmpty()
                 ? QStringLiteral("ready\ngo\nimage written, marking color:red\n")
                 : QStringLiteral("ready\ngo\nbox: 错误|%1\nimage kept, marking color:black\n").arg(box));
    QVERIFY(fixtures::readFile(rom) == editorImage(box.isEmpty()));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("rom.gba")});
    QCOMPARE(leftovers(), QString());
    QVERIFY(!fixtures::readFile(trace).contains("renameat over an open file"));
    QCOMPARE(fixtures::readFile(trace).contains("renameat\n"), box.isEmpty());
}

namespace {

// What the access ACL `acl` (empty: none) of a file of `mode` gives: the rights of `uid`, a user who
// neither owns the file nor is in its group, or with `uid` unset those of the owning group.
int rightsOf(int mode, const QByteArray &acl, std::optional<quint32> uid = std::nullopt) {
    int named = -1, group = (mode >> 3) & 7, mask = 7, other = mode & 7;
    for (qsizetype at = 4; at + 8 <= acl.size(); at += 8) {
        const auto word = [&](qsizetype i, int width) {
            quint32 value = 0;
            for (int b = width - 1; b >= 0; --b)
                value = value << 8 | quint8(acl[i + b]);
            return value;
        };
        const quint32 tag = word(at, 2), rights = word(at + 2, 2) & 7;
        if (tag == fixtures::User && uid && word(at + 4, 4) == *uid)
            named = int(rights);
        else if (tag == fixtures::GroupObj)
            group = int(rights);
        else if (tag == fixtures::Mask)
            mask = int(rights);
        else if (tag == fixtures::Other)
            other = int(rights);
    }
    if (!uid)
        return group & mask;
    return named >= 0 ? named & mask : other;
}

} // namespace

void TestWriteFaults::temporaryNeverGrantsMore_data() {
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed") << true;
    // What a card without unnamed files takes.
    QTest::newRow("named") << false;
}

// The folder's default ACL names a user the old file does not: on either temporary file, no step
// from its making to its last mode grants that user or the owning group a right the old file did not,
// and the new file ends with exactly the old one's.
void TestWriteFaults::temporaryNeverGrantsMore() {
    QFETCH(bool, unnamed);
    constexpr quint32 stranger = 4242;
    const QByteArray folderDefault = fixtures::accessAcl({{fixtures::UserObj, 7},
                                                          {fixtures::User, 7, stranger},
                                                          {fixtures::GroupObj, 7},
                                                          {fixtures::Mask, 7},
                                                          {fixtures::Other, 0}});
    const QString folder = card();
    const QString rom = folder + QStringLiteral("/rom.gba");
    QVERIFY(fixtures::writeFile(rom, content('o')));
    const QByteArray native = QFile::encodeName(rom);
    const QByteArray acl = fixtures::sharedWithNobody();
    if (!fixtures::setAttribute(native, fixtures::ACCESS_ACL, acl) ||
        !fixtures::setAttribute(QFile::encodeName(folder), "system.posix_acl_default", folderDefault))
        QSKIP("the test folder's file system keeps no ACLs");
    const int oldGroup = rightsOf(0660, acl);
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("rights"));
    QStringList environment{QStringLiteral("VELMORA_TRACE_RIGHTS=") + trace};
    if (!unnamed)
        environment << QStringLiteral("VELMORA_NO_TMPFILE=1");
    QProcess child;
    start(child, {QStringLiteral("write"), rom, QStringLiteral("n")}, environment);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), int(rom_file::WriteResult::Written));
    QVERIFY(fixtures::readFile(rom) == content('n'));

    const QList<QByteArray> steps = fixtures::readFile(trace).split('\n');
    QStringList seen;
    for (const QByteArray &line : steps) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        seen << QString::fromLatin1(fields[0]);
        const int mode = fields[1].toInt(nullptr, 8);
        const QByteArray stepAcl = fields[2] == "-" ? QByteArray() : QByteArray::fromHex(fields[2]);
        QVERIFY2(rightsOf(mode, stepAcl, stranger) == 0, line.constData());
        QVERIFY2((rightsOf(mode, stepAcl) & ~oldGroup) == 0, line.constData());
    }
    QVERIFY2(seen.startsWith(QStringLiteral("create")) && seen.contains(QStringLiteral("setxattr")) &&
                 seen.endsWith(QStringLiteral("chmod")),
             qPrintable(seen.join(QLatin1Char(' '))));
    QCOMPARE(fixtures::attribute(native, fixtures::ACCESS_ACL), acl);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0660);
}

namespace {

// Another program's edit: the last byte of `path` changed in place, in `image` too, its times put
// back when told.
bool editLastByte(const QString &path, QByteArray &image, bool putTimesBack) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    const qsizetype last = image.size() - 1;
    image[last] = char(~image.at(last));
    bool done = ::pwrite(fd, image.constData() + last, 1, off_t(last)) == 1;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (putTimesBack)
        done = done && ::futimens(fd, times) == 0;
    return ::close(fd) == 0 && done;
}

} // namespace

void TestWriteFaults::changedBeforeThePress_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("card"); // the folder reads as FAT32
    QTest::addColumn<bool>("written");
    // On a card the change time follows the modification time: only the bytes can tell.
    QTest::newRow("one byte edited, its times put back, on a card") << "edit" << true << false;
    QTest::newRow("one byte edited, its times put back, on ext4") << "edit" << false << false;
    // One card's root looks like another's in the same reader: the name missing there says nothing.
    QTest::newRow("deleted, on a card") << "delete" << true << false;
    QTest::newRow("deleted, on ext4") << "delete" << false << true;
}

// Another program's doing between the load and the press: an edit is kept whatever its times say,
// and a ROM deleted from a card is not made again there.
void TestWriteFaults::changedBeforeThePress() {
    QFETCH(QString, change);
    QFETCH(bool, card);
    QFETCH(bool, written);
    QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QStringLiteral("wait")},
          card ? QStringList{QStringLiteral("VELMORA_FAT=1")} : QStringList());
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    const QByteArray native = QFile::encodeName(m_path);
    if (change == QLatin1String("edit")) {
        QVERIFY(editLastByte(m_path, image, true));
    } else {
        QCOMPARE(::unlink(native.constData()), 0);
    }
    child.write("\n");
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAll()),
             written ? QStringLiteral("go\nimage written, marking color:red\n")
                     : CHANGED.mid(int(qstrlen("ready\n"))));
    if (change == QLatin1String("edit"))
        QVERIFY(fixtures::readFile(m_path) == image);
    else
        QCOMPARE(QFileInfo::exists(m_path), written);
    QCOMPARE(leftovers(), QString());
}

void TestWriteFaults::changedDuringTheFlush_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("environment");
    const QStringList none;
    QTest::newRow("one byte edited, on ext4") << "edit" << none;
    QTest::newRow("one byte edited, on a card") << "edit" << QStringList{"VELMORA_FAT=1"};
    // A share's client keeps the pages it read: only a read past them sees the server's edit.
    QTest::newRow("one byte edited, on an NFS share") << "edit" << QStringList{"VELMORA_FS=nfs"};
    QTest::newRow("one byte edited, on an SMB share") << "edit" << QStringList{"VELMORA_FS=smb"};
    QTest::newRow("one byte edited, on a share that refuses O_DIRECT")
        << "edit" << QStringList{"VELMORA_FS=nfs", "VELMORA_REFUSE_DIRECT=1"};
    QTest::newRow("another file of the same size put in its place") << "replace" << none;
    // Another user's copy or a hard link: what was read is no longer what the name holds.
    QTest::newRow("a copy with the very same bytes put in its place") << "copy" << none;
    QTest::newRow("deleted before the press, made again by another program") << "remake" << none;
}

// Another program changes the ROM while the new content is flushed: its change is kept, and the
// press says so instead of reporting success.
void TestWriteFaults::changedDuringTheFlush() {
    QFETCH(QString, change);
    QFETCH(QStringList, environment);
    QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QStringLiteral("wait")},
          environment + QStringList{QStringLiteral("VELMORA_FDATASYNC_DELAY_MS=1500")});
    QByteArray out;
    while (!out.contains("ready\n")) {
        QVERIFY(child.waitForReadyRead(60000));
        out += child.readAll();
    }
    if (change == QLatin1String("remake"))
        QVERIFY(QFile::remove(m_path));
    child.write("\n");
    while (!out.contains("go\n")) {
        QVERIFY(child.waitForReadyRead(60000));
        out += child.readAll();
    }
    QThread::msleep(300);
    if (change == QLatin1String("edit")) {
        QVERIFY(editLastByte(m_path, image, false));
    } else {
        // Written beside it, then put in its place at once, as a saving program does.
        if (change != QLatin1String("copy"))
            image = content('x');
        const QString other = m_path + QStringLiteral(".other");
        QVERIFY(fixtures::writeFile(other, image));
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_path).constData()), 0);
    }
    struct stat put;
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &put), 0);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(out + child.readAll()), CHANGED);
    QVERIFY(fixtures::readFile(m_path) == image);
    struct stat now;
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &now), 0);
    QCOMPARE(now.st_ino, put.st_ino);
    QCOMPARE(leftovers(), QString());
}

namespace {

// The lines of a shim's trace after the last one that is `mark`.
QList<QByteArray> linesAfterLast(const QByteArray &trace, const QByteArray &mark) {
    const QList<QByteArray> lines = trace.split('\n');
    const qsizetype at = lines.lastIndexOf(mark);
    return at < 0 ? QList<QByteArray>() : lines.mid(at + 1);
}

} // namespace

void TestWriteFaults::lastLookGoesPastTheCache_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QList<QByteArray>>("opens"); // after the flush
    const QList<QByteArray> direct{"open r direct"};
    QTest::newRow("NFS") << QStringList{"VELMORA_FS=nfs"} << direct;
    QTest::newRow("SMB") << QStringList{"VELMORA_FS=smb"} << direct;
    QTest::newRow("a share that refuses O_DIRECT") << QStringList{"VELMORA_FS=nfs", "VELMORA_REFUSE_DIRECT=1"}
                                                   << QList<QByteArray>{"open r direct", "open r"};
    QTest::newRow("ext4") << QStringList() << QList<QByteArray>{"open r"};
}

// On a share the last look reads through a handle opened after the flush and past the client's
// cache; where the file system refuses that, a plain read of a fresh handle decides. A handle opened
// before the flush would show a client's cached pages.
void TestWriteFaults::lastLookGoesPastTheCache() {
    QFETCH(QStringList, environment);
    QFETCH(QList<QByteArray>, opens);
    QVERIFY(fixtures::writeFile(m_path, editorImage(false)));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    QCOMPARE(outputOf({QStringLiteral("hack"), m_path},
                      environment + QStringList{QStringLiteral("VELMORA_TRACE=") + trace,
                                                QStringLiteral("VELMORA_TRACE_OPENS=rom.gba"),
                                                QStringLiteral("VELMORA_TRACE_READS=") + m_path}),
             QStringLiteral("ready\ngo\nimage written, marking color:red\n"));
    QVERIFY(fixtures::readFile(m_path) == editorImage(true));
    QList<QByteArray> after = linesAfterLast(fixtures::readFile(trace), "fdatasync");
    after.removeAll("fsync folder");
    const qsizetype reads = after.removeIf([](const QByteArray &line) { return line == "read 1048576"; });
    QCOMPARE(reads, IMAGE_SIZE / (1 << 20));
    QCOMPARE(after, (opens + QList<QByteArray>{"renameat", ""}));
}

// Each press reads the ROM once, after its flush, whatever its numbers and times say: a second
// press reads the file the first one wrote.
void TestWriteFaults::eachPressReadsTheRomOnce() {
    QVERIFY(fixtures::writeFile(m_path, editorImage(false)));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QStringLiteral("twice")},
          {QStringLiteral("VELMORA_TRACE=") + trace, QStringLiteral("VELMORA_TRACE_READS=") + m_path,
           QStringLiteral("VELMORA_TRACE_OPENS=rom.gba")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(
        QString::fromUtf8(child.readAllStandardOutput()),
        QStringLiteral("ready\ngo\nimage written, marking color:red\nimage written, marking color:black\n"));
    QVERIFY(fixtures::readFile(m_path) == editorImage(false));
    // The bytes read between the marks, from the load's open on (the settings are flushed before):
    // the load with the first press up to its flush, then each press after its flush and the next
    // one up to its flush.
    const QByteArray steps = fixtures::readFile(trace);
    QList<qint64> read{0};
    for (const QByteArray &line : steps.mid(steps.indexOf("open")).split('\n')) {
        if (line.startsWith("read "))
            read.last() += line.mid(5).toLongLong();
        else if (line == "fdatasync" || line == "renameat")
            read.append(0);
    }
    QVERIFY2(read.first() >= IMAGE_SIZE && read.first() < 2 * IMAGE_SIZE, steps.constData());
    read.removeFirst();
    QCOMPARE(read, (QList<qint64>{IMAGE_SIZE, 0, IMAGE_SIZE, 0}));
}

void TestWriteFaults::neverOpenedForWriting_data() {
    QTest::addColumn<QString>("change"); // made before the press
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("out");
    const QString refused =
        QStringLiteral("ready\ngo\nbox: 错误|无法写入ROM文件，请确认是否占用或确认权限！\n"
                       "image kept, marking color:black\n");
    QTest::newRow("a press that writes")
        << QString() << QStringList() << QStringLiteral("ready\ngo\nimage written, marking color:red\n");
    QTest::newRow("a press that finds it changed") << "edit" << QStringList() << CHANGED;
    QTest::newRow("a press refused at the rename")
        << QString() << QStringList{"VELMORA_RENAMEAT_ERRNO=13"} << refused;
    QTest::newRow("a press refused before the write")
        << QString() << QStringList{"VELMORA_FLAGS=<rom>|i"} << refused;
}

// Nothing of ours opens the ROM for writing, by its name or through its folder's handle, from the load
// to the end of a press: a share's client would then keep its cached pages, and a card's driver wait
// at every close.
void TestWriteFaults::neverOpenedForWriting() {
    QFETCH(QString, change);
    QFETCH(QStringList, environment);
    QFETCH(QString, out);
    QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    environment.replaceInStrings(QStringLiteral("<rom>"), m_path);
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QStringLiteral("wait")},
          environment + QStringList{QStringLiteral("VELMORA_TRACE=") + trace,
                                    QStringLiteral("VELMORA_TRACE_OPENS=rom.gba")});
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    if (change == QLatin1String("edit"))
        QVERIFY(editLastByte(m_path, image, false));
    child.write("\n");
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QStringLiteral("ready\n") + QString::fromUtf8(child.readAll()), out);
    const QByteArray steps = fixtures::readFile(trace);
    // The load's open first, then the press's.
    QVERIFY2(steps.mid(steps.indexOf("open")).startsWith("open r\n"), steps.constData());
    QVERIFY2(!steps.contains("open w") && !steps.contains("open rw"), steps.constData());
    QCOMPARE(leftovers(), QString());
}

void TestWriteFaults::appendOnlyOrImmutable_data() {
    QTest::addColumn<QString>("which"); // "folder" or "rom"
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("real"); // set with chattr, else reported by the shim
    QTest::newRow("an append-only folder") << "folder"
                                           << "a" << false;
    QTest::newRow("an immutable folder") << "folder"
                                         << "i" << false;
    QTest::newRow("an append-only ROM") << "rom"
                                        << "a" << false;
    QTest::newRow("an immutable ROM") << "rom"
                                      << "i" << false;
    QTest::newRow("an append-only folder, for real") << "folder"
                                                     << "a" << true;
    QTest::newRow("an immutable ROM, for real") << "rom"
                                                << "i" << true;
}

// Neither an append-only or immutable folder nor such a ROM may be replaced, and a copy made in such
// a folder could never be removed: the press is refused before anything is made or named.
void TestWriteFaults::appendOnlyOrImmutable() {
    QFETCH(QString, which);
    QFETCH(QString, flag);
    QFETCH(bool, real);
    const QString folder = card();
    const QString rom = folder + QStringLiteral("/rom.gba");
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(rom, image));
    const QString flagged = which == QLatin1String("rom") ? rom : folder;
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("rights"));
    QStringList environment{QStringLiteral("VELMORA_TRACE_RIGHTS=") + trace};
    if (real) {
        if (::geteuid() != 0 || !fixtures::runCommand("chattr", {QLatin1Char('+') + flag, flagged}))
            QSKIP("needs root and a file system with attribute flags (chattr)");
    } else {
        environment << QStringLiteral("VELMORA_FLAGS=%1|%2").arg(flagged, flag);
    }
    QProcess child;
    start(child, {QStringLiteral("hack"), rom}, environment);
    const bool finished = child.waitForFinished(60000);
    if (real)
        QVERIFY(fixtures::runCommand("chattr", {QLatin1Char('-') + flag, flagged}));
    QVERIFY(finished);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("ready\ngo\nbox: 错误|无法写入ROM文件，请确认是否占用或确认权限！\n"
                            "image kept, marking color:black\n"));
    QVERIFY(fixtures::readFile(rom) == image);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("rom.gba")});
    // Not even an unnamed file of ours was made.
    QCOMPARE(fixtures::readFile(trace), QByteArray());
}

void TestWriteFaults::askedWhereTheKernelCannotAnswer_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("serverAsked"); // the ROM is opened for writing, and closed at once
    // sshfs has no access operation: the kernel says yes for it, and only the server knows.
    QTest::newRow("FUSE, the server refuses")
        << QStringList{"VELMORA_FS=fuse", "VELMORA_REFUSE_WRITE_OPEN=rom.gba"} << false << true;
    QTest::newRow("FUSE, the server allows") << QStringList{"VELMORA_FS=fuse"} << true << true;
    // Elsewhere the kernel answers, and nothing opens the ROM for writing.
    QTest::newRow("ext4, where an open for writing would be refused")
        << QStringList{"VELMORA_REFUSE_WRITE_OPEN=rom.gba"} << true << false;
    // glibc's faccessat tries faccessat2 first, which older container filters answer with EPERM.
    QTest::newRow("faccessat2 refused by a container filter")
        << QStringList{"VELMORA_FACCESSAT2_EPERM=1"} << true << false;
}

// Whether the ROM may be written is asked of whoever can answer it: the kernel, or on FUSE the server.
// A refusal is a refusal before anything is made.
void TestWriteFaults::askedWhereTheKernelCannotAnswer() {
    QFETCH(QStringList, environment);
    QFETCH(bool, written);
    QFETCH(bool, serverAsked);
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QTemporaryDir traces;
    const QString trace = traces.filePath(QStringLiteral("trace"));
    const QString rights = traces.filePath(QStringLiteral("rights"));
    QCOMPARE(outputOf({QStringLiteral("hack"), m_path},
                      environment + QStringList{QStringLiteral("VELMORA_TRACE=") + trace,
                                                QStringLiteral("VELMORA_TRACE_OPENS=rom.gba"),
                                                QStringLiteral("VELMORA_TRACE_RIGHTS=") + rights}),
             written ? QStringLiteral("ready\ngo\nimage written, marking color:red\n")
                     : QStringLiteral("ready\ngo\nbox: 错误|无法写入ROM文件，请确认是否占用或确认权限！\n"
                                      "image kept, marking color:black\n"));
    QVERIFY(fixtures::readFile(m_path) == editorImage(written));
    QCOMPARE(leftovers(), QString());
    QCOMPARE(fixtures::readFile(trace).contains("open w\n"), serverAsked);
    if (!written)
        QCOMPARE(fixtures::readFile(rights), QByteArray());
    // The settings were written at start-up, asked the same way.
    QVERIFY(fixtures::readFile(m_dir->filePath(QStringLiteral("setting.ini"))).contains("\nrecentDir="));
}

void TestWriteFaults::romMadeAgainTakesOnlyAFreeName_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("written");
    QTest::newRow("the name free") << QStringList() << true;
    QTest::newRow("a file system without a rename that never replaces")
        << QStringList{"VELMORA_NOREPLACE_EINVAL=1"} << true;
    // In the last calls, after the last look: a rename that replaces would delete that file.
    QTest::newRow("another program makes a file at the name just before the rename")
        << QStringList{"VELMORA_TAKE_NAME=<rom>"} << false;
}

// A ROM deleted since it was read is made again under its name only while no other file is there.
void TestWriteFaults::romMadeAgainTakesOnlyAFreeName() {
    QFETCH(QStringList, environment);
    QFETCH(bool, written);
    QVERIFY(fixtures::writeFile(m_path, editorImage(false)));
    environment.replaceInStrings(QStringLiteral("<rom>"), m_path);
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QStringLiteral("wait")}, environment);
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    QVERIFY(QFile::remove(m_path));
    child.write("\n");
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QStringLiteral("ready\n") + QString::fromUtf8(child.readAll()),
             written ? QStringLiteral("ready\ngo\nimage written, marking color:red\n") : CHANGED);
    QVERIFY(fixtures::readFile(m_path) ==
            (written ? editorImage(true) : QByteArray("another program's file\n")));
    QCOMPARE(leftovers(), QString());
}

namespace {

// An overlay, as a container's folders are: "roms/rom.gba" in its lower layer, the merged view in
// "merged". Undone when it goes.
class Overlay {
public:
    explicit Overlay(const QString &base) : m_base(base) {}
    ~Overlay() {
        if (m_mounted)
            fixtures::runCommand("umount", {merged()});
    }
    // Why it cannot be set up here, or empty when it is up.
    QString setUp(const QByteArray &rom) {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount");
        for (const char *folder : {"lower/roms", "upper", "work", "merged"})
            if (!QDir().mkpath(m_base + QLatin1Char('/') + QLatin1String(folder)))
                return QStringLiteral("cannot make the layers");
        if (!fixtures::writeFile(m_base + QStringLiteral("/lower/roms/rom.gba"), rom))
            return QStringLiteral("cannot write the lower layer");
        const QString options =
            QStringLiteral("lowerdir=%1/lower,upperdir=%1/upper,workdir=%1/work").arg(m_base);
        m_mounted = fixtures::runCommand("mount", {"-t", "overlay", "overlay", "-o", options, merged()});
        return m_mounted ? QString() : QStringLiteral("cannot mount an overlay here");
    }
    QString rom() const { return merged() + QStringLiteral("/roms/rom.gba"); }

private:
    QString merged() const { return m_base + QStringLiteral("/merged"); }

    QString m_base;
    bool m_mounted = false;
};

// Reads the child's output until it holds `line`.
bool readUntil(QProcess &child, QByteArray &out, const QByteArray &line) {
    while (!out.contains(line)) {
        if (!child.waitForReadyRead(60000))
            return false;
        out += child.readAll();
    }
    return true;
}

} // namespace

void TestWriteFaults::madeAgainOnAnOverlay_data() {
    QTest::addColumn<int>("deletedBefore"); // the press, counted from 1
    QTest::addColumn<QStringList>("environment");
    // The delete copies the folder up: it is born again in the upper layer.
    QTest::newRow("deleted before the first press") << 1 << QStringList();
    QTest::newRow("deleted after a press") << 2 << QStringList();
    // The check before the stores makes no file there, so the first press's own temporary file is
    // what copies the folder up.
    QTest::newRow("deleted after a press that made a named temporary file")
        << 2 << QStringList{"VELMORA_NO_TMPFILE=1"};
}

// On an overlay, a ROM deleted or moved away is made again in its folder, as on the disk beneath.
void TestWriteFaults::madeAgainOnAnOverlay() {
    QFETCH(int, deletedBefore);
    QFETCH(QStringList, environment);
    Overlay overlay(m_dir->filePath(QStringLiteral("overlay")));
    if (const QString why = overlay.setUp(editorImage(false)); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString rom = overlay.rom();
    QProcess child;
    QStringList args{QStringLiteral("hack"), rom, QStringLiteral("wait")};
    if (deletedBefore > 1)
        args << QStringLiteral("twice");
    start(child, args, environment);
    QByteArray out;
    QVERIFY(readUntil(child, out, "ready\n"));
    if (deletedBefore == 1)
        QVERIFY(QFile::remove(rom));
    child.write("\n");
    if (deletedBefore == 2) {
        QVERIFY(readUntil(child, out, "image written, marking color:red\n"));
        QVERIFY(QFile::remove(rom));
        child.write("\n");
    }
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    out += child.readAll();
    QCOMPARE(QString::fromUtf8(out),
             deletedBefore == 1
                 ? QStringLiteral("ready\ngo\nimage written, marking color:red\n")
                 : QStringLiteral(
                       "ready\ngo\nimage written, marking color:red\nimage written, marking color:black\n"));
    QVERIFY(fixtures::readFile(rom) == editorImage(deletedBefore == 1));
    QCOMPARE(QDir(QFileInfo(rom).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("rom.gba")});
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
        fixtures::runCommand("umount", {m_backing});
    }

    // Why it cannot be set up here, or empty when it is up.
    QString setUp() {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount");
        if (!QDir().mkpath(m_backing) || !QDir().mkpath(m_mount))
            return QStringLiteral("cannot make the mount points");
        if (!fixtures::runCommand("mount", {"-t", "tmpfs", "-o", "size=24m", "tmpfs", m_backing}))
            return QStringLiteral("cannot mount a tmpfs");
        m_tmpfsMounted = true;
        if (!fixtures::runCommand("truncate", {"-s", "64M", image()}) || !fixtures::runCommand("mkfs.ext4", {"-q", "-F", image()}))
            return QStringLiteral("cannot make an ext4 image (mkfs.ext4)");
        return mount() ? QString() : QStringLiteral("no loop device can be attached or mounted");
    }
    QString folder() const { return m_mount; }
    // Leaves `room` bytes free in the backing store.
    bool fill(qint64 room) {
        QStorageInfo store(m_backing);
        const qint64 fill = store.bytesAvailable() - room;
        return fill <= 0 || fixtures::runCommand("fallocate", {"-l", QString::number(fill), m_backing + "/filler"});
    }
    bool remount() {
        unmount();
        QFile::remove(m_backing + "/filler");
        return mount();
    }

private:
    QString image() const { return m_backing + "/disk.img"; }
    bool mount() {
        if (!fixtures::runCommand("losetup", {"-f", "--show", image()}, &m_loop) || m_loop.isEmpty())
            return false;
        m_mounted = fixtures::runCommand("mount", {"-t", "ext4", m_loop, m_mount});
        return m_mounted;
    }
    void unmount() {
        if (m_mounted)
            fixtures::runCommand("umount", {m_mount});
        m_mounted = false;
        if (!m_loop.isEmpty())
            fixtures::runCommand("losetup", {"-d", m_loop});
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
    QCOMPARE(outputOf({QStringLiteral("hack"), rom}),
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
