// Benchmarks of the program against the plain Qt work it cannot avoid, each as a ratio in one run:
// start-up against a bare QMainWindow program, open-to-ready against a raw read of the image,
// "HACK!" against a raw write with the same flush to disk and against the floor of an atomic
// replacement (a new file written whole, flushed, renamed over the old one), and peak memory against
// a bare window plus the image. Run with: build/velmora_bench [-median N]
//
// The start-up and memory figures come from child processes (this executable, started with "--child").

#include "app/main_widget.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "fixtures/record_image.h"
#include "widgets/path_line_edit.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/zero_mission_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// The high-water mark of the resident set, in bytes.
qint64 peak_rss() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Runs `then` once the first top-level main window has been painted, after the paint has finished.
class ShownWatcher : public QObject {
public:
    explicit ShownWatcher(std::function<void(QMainWindow *)> then) : m_then(std::move(then)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_done && event->type() == QEvent::Paint) {
            if (auto *window = qobject_cast<QMainWindow *>(watched)) {
                m_done = true;
                QTimer::singleShot(0, window, [this, window] { m_then(window); });
            }
        }
        return false;
    }

private:
    std::function<void(QMainWindow *)> m_then;
    bool m_done = false;
};

void say(const char *line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --child bare|velmora [rom]: prints "shown" once the main window is on screen; with a ROM, then opens
// it as the path field would (printing how long that took), checks a box, presses "HACK!"; last prints
// the peak memory and quits.
int child(int argc, char **argv) {
    const bool bare = qstrcmp(argv[2], "bare") == 0;
    const QString rom = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    int childArgc = 1;
    const auto onShown = [rom](QMainWindow *window) {
        say("shown");
        if (auto *main = qobject_cast<MainWindow *>(window); main && !rom.isEmpty()) {
            QElapsedTimer timer;
            timer.start();
            main->centralWidget->pathLineEdit->setText(rom);
            QCoreApplication::processEvents();
            std::printf("open %lld\n", static_cast<long long>(timer.nsecsElapsed()));
            main->centralWidget->zeromissionWidget->samusWidget->disableWallJump->setChecked(true);
            main->centralWidget->zeromissionWidget->hackButton->click();
        }
        std::printf("peak %lld\n", static_cast<long long>(peak_rss()));
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    ShownWatcher watcher(onShown);
    if (!bare)
        return startup::run(childArgc, argv,
                            [&watcher](QApplication &app) { app.installEventFilter(&watcher); });
    // The same plug-ins as the program, found the same way.
    const QString exeDir = startup::executable_dir(argv[0]);
    startup::configure_plugin_path(exeDir);
    QApplication app(childArgc, argv);
    startup::configure_plugin_path(exeDir);
    app.installEventFilter(&watcher);
    QMainWindow window;
    window.show();
    return app.exec();
}

// Median of the samples of one measurement, in nanoseconds (or bytes).
QMap<QString, QList<qint64>> samples;

qint64 median(const QString &name) {
    QList<qint64> values = samples.value(name);
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

class VelmoraBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startup_bare();
    void startup_velmora();
    void read_raw();
    void open_to_ready();
    void open_to_ready_changed();
    void write_raw();
    void write_atomic();
    void hack();
    void peak_memory();
    void cleanupTestCase();

private:
    // Starts a child and gives the time until it says "shown", and its peak memory.
    bool run_child(const QStringList &args, qint64 *shownNs, qint64 *peak, qint64 *openNs = nullptr);
    void open_in_turn(const QString &name, const QString &first, const QString &second);
    void measure(const QString &name, const std::function<void()> &work);

    QTemporaryDir m_dir;
    QString m_unpatched[2]; // two files of the same content
    QString m_patched;      // every bound record patched
    QString m_raw;
    QString m_atomic; // replaced whole at each write, beside the ROM
    std::unique_ptr<MainWindow> m_window;
};

void VelmoraBench::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The settings file of the program, and of its children, lives here; no first-start notice.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Others/firstStart"), 0);
    const QByteArray image = fixtures::recordImage(fixtures::EIGHT_MIB);
    for (int i = 0; i < 2; ++i) {
        m_unpatched[i] = m_dir.filePath(QStringLiteral("unpatched%1.gba").arg(i));
        QVERIFY(fixtures::writeFile(m_unpatched[i], image));
    }
    m_window = std::make_unique<MainWindow>(qApp);
    QByteArray patched = image;
    for (const auto &[editor, record] : m_window->centralWidget->zeromissionWidget->data)
        fixtures::putPatched(patched, *record, {3, 0x1a, 7});
    m_patched = m_dir.filePath(QStringLiteral("patched.gba"));
    QVERIFY(fixtures::writeFile(m_patched, patched));
    m_raw = m_dir.filePath(QStringLiteral("raw.bin"));
    QVERIFY(fixtures::writeFile(m_raw, image));
    m_atomic = m_dir.filePath(QStringLiteral("atomic.gba"));
    QVERIFY(fixtures::writeFile(m_atomic, image));
}

bool VelmoraBench::run_child(const QStringList &args, qint64 *shownNs, qint64 *peak, qint64 *openNs) {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    QByteArray out;
    while (!out.contains("shown\n") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    *shownNs = timer.nsecsElapsed();
    if (!process.waitForFinished(30000))
        return false;
    out += process.readAllStandardOutput();
    const qsizetype at = out.indexOf("peak ");
    if (!out.contains("shown\n") || at < 0 || process.exitCode() != 0)
        return false;
    *peak = out.mid(at + 5).split('\n').first().toLongLong();
    if (openNs) {
        const qsizetype open = out.indexOf("open ");
        if (open < 0)
            return false;
        *openNs = out.mid(open + 5).split('\n').first().toLongLong();
    }
    return true;
}

// One QBENCHMARK whose every iteration is also timed alone, for the ratios.
void VelmoraBench::measure(const QString &name, const std::function<void()> &work) {
    QElapsedTimer timer;
    QBENCHMARK {
        timer.start();
        work();
        samples[name].append(timer.nsecsElapsed());
    }
}

// Qt Test times the whole run of the child; the ratio takes the time until the window is shown.
void VelmoraBench::startup_bare() {
    qint64 shown = 0, peak = 0;
    QBENCHMARK {
        QVERIFY(run_child({QStringLiteral("bare")}, &shown, &peak));
        samples[QStringLiteral("startup_bare")].append(shown);
    }
}

void VelmoraBench::startup_velmora() {
    qint64 shown = 0, peak = 0;
    QBENCHMARK {
        QVERIFY(run_child({QStringLiteral("velmora")}, &shown, &peak));
        samples[QStringLiteral("startup_velmora")].append(shown);
    }
}

void VelmoraBench::read_raw() {
    measure(QStringLiteral("read_raw"), [this] {
        QFile file(m_unpatched[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().size(), fixtures::EIGHT_MIB);
    });
}

// Read, recognise and set every editor, as when the path field's text changes; then the repaint.
void VelmoraBench::open_in_turn(const QString &name, const QString &first, const QString &second) {
    MainWidget *main = m_window->centralWidget;
    int next = 0;
    measure(name, [&] {
        main->pathLineEdit->setText(next ? second : first);
        next = 1 - next;
        QCoreApplication::processEvents();
    });
    QVERIFY(main->zeromissionWidget->hackButton->isEnabled());
}

// Reopening a file like the last one: every editor is set again, no marking changes.
void VelmoraBench::open_to_ready() {
    open_in_turn(QStringLiteral("open_to_ready"), m_unpatched[0], m_unpatched[1]);
}

// Every editor changes its state and marking at each open.
void VelmoraBench::open_to_ready_changed() {
    open_in_turn(QStringLiteral("open_to_ready_changed"), m_unpatched[0], m_patched);
}

void VelmoraBench::write_raw() {
    const QByteArray bytes = fixtures::readFile(m_raw);
    measure(QStringLiteral("write_raw"), [&] {
        QFile file(m_raw);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.flush());
        QCOMPARE(::fdatasync(file.handle()), 0);
    });
}

// The least any atomic save can do: a new file in the ROM's folder, written whole, flushed, and
// renamed over the old one (which frees the old file's blocks, as a save over the ROM does).
void VelmoraBench::write_atomic() {
    const QByteArray bytes = fixtures::readFile(m_atomic);
    const QString fresh = m_atomic + QStringLiteral(".new");
    measure(QStringLiteral("write_atomic"), [&] {
        QFile file(fresh);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.flush());
        QCOMPARE(::fdatasync(file.handle()), 0);
        file.close();
        // QFile::rename will not replace a file; rename(2) does, in one step.
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_atomic).constData()), 0);
    });
    QCOMPARE(QFileInfo(m_atomic).size(), fixtures::EIGHT_MIB);
}

// The stores into the image, the markings, the atomic write; then the repaint. Each press follows the
// change of one box.
void VelmoraBench::hack() {
    ZeroMissionWidget *editor = m_window->centralWidget->zeromissionWidget;
    m_window->centralWidget->pathLineEdit->setText(m_unpatched[0]);
    QCheckBox *box = editor->samusWidget->disableWallJump;
    measure(QStringLiteral("hack"), [&] {
        box->setChecked(!box->isChecked());
        editor->hackButton->click();
        QCoreApplication::processEvents();
    });
}

void VelmoraBench::peak_memory() {
    qint64 shown = 0, bare = 0, velmora = 0, open = 0;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(run_child({QStringLiteral("bare")}, &shown, &bare));
        samples[QStringLiteral("peak_bare")].append(bare);
        QVERIFY(run_child({QStringLiteral("velmora"), m_unpatched[0]}, &shown, &velmora, &open));
        samples[QStringLiteral("peak_velmora")].append(velmora);
        samples[QStringLiteral("first_open")].append(open);
    }
    // Qt Test reports this one figure; the table below gives the rest.
    QTest::setBenchmarkResult(qreal(median(QStringLiteral("peak_velmora"))), QTest::BytesAllocated);
}

void VelmoraBench::cleanupTestCase() {
    m_window.reset();
    const auto ms = [](const QString &name) { return double(median(name)) / 1e6; };
    const auto mib = [](const QString &name) { return double(median(name)) / (1024.0 * 1024.0); };
    const double image = double(fixtures::EIGHT_MIB) / (1024.0 * 1024.0);
    std::printf("\nmedians                                   velmora    baseline   ratio\n");
    const auto row = [](const char *what, double ours, double base, const char *unit) {
        std::printf("%-40s %8.2f %s %8.2f %s %6.2f\n", what, ours, unit, base, unit,
                    base > 0 ? ours / base : 0.0);
    };
    row("start-up to shown (vs bare window)", ms("startup_velmora"), ms("startup_bare"), "ms ");
    row("first open after start-up (vs raw read)", ms("first_open"), ms("read_raw"), "ms ");
    row("open-to-ready (vs raw 8 MiB read)", ms("open_to_ready"), ms("read_raw"), "ms ");
    row("open-to-ready, all changed (vs raw read)", ms("open_to_ready_changed"), ms("read_raw"), "ms ");
    row("HACK! (vs raw 8 MiB write+fdatasync)", ms("hack"), ms("write_raw"), "ms ");
    row("HACK! (vs new file+fdatasync+rename)", ms("hack"), ms("write_atomic"), "ms ");
    row("peak memory (vs bare window + image)", mib("peak_velmora"), mib("peak_bare") + image, "MiB");
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    // --image <path>: writes the synthetic image, to run a child alone under a profiler.
    if (argc > 2 && qstrcmp(argv[1], "--image") == 0)
        return fixtures::writeFile(QString::fromLocal8Bit(argv[2]), fixtures::recordImage()) ? 0 : 1;
    // Beside the program, so the shipped plug-ins are found as the program finds them.
    const QString exeDir = startup::executable_dir(argv[0]);
    startup::configure_plugin_path(exeDir);
    QApplication app(argc, argv);
    startup::configure_plugin_path(exeDir);
    // Every figure is a median; slow steps run once per median, so take several unless told otherwise.
    QStringList args = app.arguments();
    if (!args.contains(QStringLiteral("-median")))
        args << QStringLiteral("-median") << QStringLiteral("9");
    VelmoraBench bench;
    return QTest::qExec(&bench, args);
}

#include "velmora_bench.moc"
