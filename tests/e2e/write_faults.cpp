// Faults during the write of a ROM file: a write that fails part-way and a write killed at random
// moments must leave the file whole, either its old or its new content.
//
// The faults are real: each write runs in a child process (this same executable, started with
// "--child"), limited in file size or killed with SIGKILL.

#include "fixtures/rom_image.h"
#include "zeromission/rom_file.h"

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

void limit_file_size(qint64 limit) {
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead of killing
    rlimit rl{};
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_FSIZE, &rl);
}

// --child write <path> <fill> [file size limit]: writes generation <fill> over <path>.
// Prints "go" right before the write, then the result.
int child_write(const QStringList &args) {
    if (args.size() < 2)
        return 100;
    const QString path = args.at(0);
    const QByteArray bytes = content(args.at(1).toLatin1().at(0));
    if (args.size() > 2)
        limit_file_size(args.at(2).toLongLong());
    std::fputs("go\n", stdout);
    std::fflush(stdout);
    const rom_file::WriteResult result = rom_file::write_whole(path, bytes);
    std::printf("%d\n", int(result));
    return int(result);
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void failingPartWayKeepsTheOldFile();
    void killedAtRandomMomentsLeavesOldOrNew();

private:
    QString leftovers() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestWriteFaults::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("rom.gba"));
    QVERIFY(fixtures::writeFile(m_path, content('o')));
}

// Every file in the folder but the ROM itself.
QString TestWriteFaults::leftovers() const {
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("rom.gba"));
    return names.join(QLatin1Char(' '));
}

void TestWriteFaults::failingPartWayKeepsTheOldFile() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QStringLiteral("write"), m_path, QStringLiteral("n"),
                 QString::number(IMAGE_SIZE / 2)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The write really failed part-way rather than being refused up front.
    QCOMPARE(child.exitCode(), int(rom_file::WriteResult::Failed));
    QVERIFY(fixtures::readFile(m_path) == content('o'));
    QCOMPARE(leftovers(), QString());
}

// Kill moments are spread log-uniformly from 50 µs to the length of a whole write, so the start, the
// data write, the flush and the rename are all hit. QTEST_KILL_SEED repeats a run.
void TestWriteFaults::killedAtRandomMomentsLeavesOldOrNew() {
    const QByteArray generations[2] = {content('o'), content('n')};
    const auto run = [this](char fill, qint64 killAfterUs, QProcess &child) {
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("write"), m_path, QString(QLatin1Char(fill))});
        if (!child.waitForReadyRead(30000))
            return false;
        if (killAfterUs >= 0) {
            QThread::usleep(static_cast<unsigned long>(killAfterUs));
            child.kill();
        }
        return child.waitForFinished(30000);
    };

    // The length of one whole write, measured on this machine and disk.
    QElapsedTimer timer;
    QProcess measure;
    timer.start();
    QVERIFY(run('n', -1, measure));
    const qint64 writeUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QCOMPARE(measure.exitCode(), int(rom_file::WriteResult::Written));
    QVERIFY(fixtures::readFile(m_path) == generations[1]);
    int current = 1;

    const quint32 seed = qEnvironmentVariableIsSet("QTEST_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QTEST_KILL_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const int rounds = 40;
    int keptOld = 0, tookNew = 0;
    for (int round = 0; round < rounds; ++round) {
        const int next = 1 - current;
        const qint64 killAfterUs = qint64(50.0 * std::pow(double(writeUs) / 50.0, random.generateDouble()));
        QProcess child;
        QVERIFY(run(next ? 'n' : 'o', killAfterUs, child));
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
        // A killed write may leave its temporary file; clear it so the folder does not fill up.
        for (const QString &name : leftovers().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QFile::remove(m_dir->filePath(name));
    }
    qInfo("seed %u: %d kills within a %lld µs write, %d kept the old content, %d had the new", seed, rounds,
          writeUs, keptOld, tookNew);
}

int main(int argc, char **argv) {
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        QStringList args = app.arguments().mid(3);
        if (qstrcmp(argv[2], "write") == 0)
            return child_write(args);
        return 100;
    }
    QCoreApplication app(argc, argv);
    TestWriteFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "write_faults.moc"
