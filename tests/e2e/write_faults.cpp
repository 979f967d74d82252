// Faults during the write of a ROM file: a write that fails part-way and a write killed at random
// moments must leave the file whole, either its old or its new content; through the editor the user
// is told when the file was not written.
//
// The faults are real: each write runs in a child process (this same executable, started with
// "--child"), limited in file size or killed with SIGKILL.

#include "app/main_widget.h"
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
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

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

// --child hack <path> [file size limit]: opens <path> as the path field does, flips one box and
// presses "HACK!". Prints "go" right before the press, then each message box as "box: title|text".
int child_hack(int argc, char **argv, const QStringList &args) {
    if (args.isEmpty())
        return 100;
    QApplication app(argc, argv);
    fixtures::ModalCatcher catcher;
    MainWidget main;
    main.pathLineEdit->setText(args.at(0));
    ZeroMissionWidget *editor = main.zeromissionWidget;
    if (!editor->hackButton->isEnabled())
        return 101;
    QCheckBox *box = editor->samusWidget->disableWallJump;
    box->setChecked(!box->isChecked());
    if (args.size() > 1)
        limit_file_size(args.at(1).toLongLong());
    say("go");
    editor->hackButton->click();
    for (const auto &shown : catcher.boxes)
        std::printf("box: %s|%s\n", qPrintable(shown.title), qPrintable(shown.text));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void failingPartWayKeepsTheOldFile();
    void hackFailingPartWayWarnsAndKeepsTheOldFile();
    void killedAtRandomMomentsLeavesOldOrNew_data();
    void killedAtRandomMomentsLeavesOldOrNew();

private:
    QString leftovers() const;
    void start(QProcess &child, const QStringList &args) const;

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

void TestWriteFaults::start(QProcess &child, const QStringList &args) const {
    child.setWorkingDirectory(m_dir->path());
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

void TestWriteFaults::hackFailingPartWayWarnsAndKeepsTheOldFile() {
    const QByteArray image = editorImage(false);
    QVERIFY(fixtures::writeFile(m_path, image));
    QProcess child;
    start(child, {QStringLiteral("hack"), m_path, QString::number(IMAGE_SIZE / 2)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(out, QStringLiteral("go\nbox: 错误|ROM文件未能写入，原文件保持不变。\n"));
    QVERIFY(fixtures::readFile(m_path) == image);
    QCOMPARE(leftovers(), QString());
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
        if (!child.waitForReadyRead(60000))
            return -1;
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
