/*
 * Drives MainWidget from the path field to the visible page, covering which files are recognised,
 * which are refused and with what message, and what happens to the loaded image. Each test gets a
 * new widget, a new temporary directory and a ModalCatcher that records message boxes, so nothing
 * carries over between tests. Most tests write a file, open it and then compare the page index,
 * the game label, the caught boxes and the shared image pointer. The image is held by shared_ptr,
 * so several tests compare pointers to tell the same array from an equal copy. Some cases depend
 * on /proc and POSIX calls and therefore need Linux.
 */
#include "app/main_widget.h"
#include "common/settings.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/rom_image.h"
#include "widgets/path_line_edit.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QFormLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// These texts are compared whole with what the widget shows, so rewording a message or a game name
// there means changing it here.
const QString UNKNOWN = QStringLiteral("无法识别该ROM，目前软件仅支持美版零点任务和美版融合！");
const QString UNREADABLE = QStringLiteral("无法读取该文件，请确认它是存在且可读取的ROM文件！");
const QString TOO_SHORT = QStringLiteral("该ROM文件过短，不是完整的美版零点任务ROM！");
const QString ZERO_MISSION = QStringLiteral("密特罗德：零点任务");
const QString FUSION = QStringLiteral("密特罗德：融合");

// Values are indices into stackWidget; startsEmpty checks that the pages really stand in this
// order.
enum Page { Blank = 0, Editor = 1, Refused = 2 };

// Captures what the widget prints on standard output.
class StdoutCapture {
public:
    // rdbuf with an argument installs the new buffer and returns the old one, so a single call
    // both redirects std::cout and remembers what to restore.
    StdoutCapture() : m_old(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(m_old); }
    QString text() const { return QString::fromStdString(m_buffer.str()); }

private:
    // Must stay declared before m_old: members are initialised in this order, and the initialiser
    // of m_old already uses this buffer.
    std::stringstream m_buffer;
    std::streambuf *m_old;
};

// Takes the array by value, so the caller's image stays as it was and one base image can serve
// several rows.
QByteArray withByte(QByteArray bytes, qsizetype offset, char byte) {
    bytes[offset] = byte;
    return bytes;
}

// Handles this process holds on `path`'s file.
int handlesOn(const QString &path) {
    // Links are resolved first because /proc/self/fd shows the real file behind a descriptor. The
    // result is empty when the file does not exist, and then nothing is counted.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System adds entries that are neither plain files nor directories, such as pipes and
    // sockets.
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!target.isEmpty() && QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

} // namespace

class TestMainWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsEmpty();
    void recognition_data();
    void recognition();
    void unreadableFiles_data();
    void unreadableFiles();
    void refusedFileIsReleasedBeforeItsWarning_data();
    void refusedFileIsReleasedBeforeItsWarning();
    void fifoSwappedInNeverBlocks();
    void zeroMissionSharesTheImageWithTheEditor();
    void refusalAfterZeroMissionKeepsTheImage();
    void refusalAfterARecognisedFileEmptiesTheGameRow_data();
    void refusalAfterARecognisedFileEmptiesTheGameRow();
    void fusionLeavesTheEditorsImage();
    void closeEmptiesTheSharedImage();
    void samePathLoadsNothing();

private:
    QString fileWith(const QByteArray &bytes, const QString &name = QStringLiteral("rom.gba"));
    void open(const QString &path);

    // Working directory for the whole run, unlike m_dir, which is replaced for each test.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWidget> m_widget;
    std::unique_ptr<fixtures::ModalCatcher> m_catcher;
};

void TestMainWidget::initTestCase() {
    QVERIFY(m_home.isValid());
    // Has to come before the settings are written, because setting.ini is a relative name and
    // would otherwise land in the directory the test was started from.
    QVERIFY(QDir::setCurrent(m_home.path()));
    QSettings ini(QStringLiteral("setting.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Others/firstStart"), 0);
    ini.sync();
}

void TestMainWidget::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Made before the widget so that a box shown during construction would be caught and fail the
    // check below.
    m_catcher = std::make_unique<fixtures::ModalCatcher>();
    m_widget = std::make_unique<MainWidget>();
    QVERIFY(m_catcher->boxes.isEmpty()); // firstStart is 0: no notice
}

void TestMainWidget::cleanup() {
    // Reverse order of init: the widget goes while the catcher is still in place and its files
    // still exist.
    m_widget.reset();
    m_catcher.reset();
    m_dir.reset();
}

// Writing the same name again replaces the file. Tests that open two files in a row pass a second
// name, since setting an unchanged path loads nothing.
QString TestMainWidget::fileWith(const QByteArray &bytes, const QString &name) {
    const QString path = m_dir->filePath(name);
    fixtures::writeFile(path, bytes);
    return path;
}

// Goes through the path field as a user would. Loading has finished when setText returns, which is
// why callers can check the outcome on the next line.
void TestMainWidget::open(const QString &path) {
    m_widget->pathLineEdit->setText(path);
}

void TestMainWidget::startsEmpty() {
    QCOMPARE(m_widget->stackWidget->count(), 3);
    QCOMPARE(m_widget->stackWidget->widget(Blank), m_widget->blankWidget);
    QCOMPARE(m_widget->stackWidget->widget(Editor), m_widget->zeromissionWidget);
    // The page for refused files is the member called fusionWidget; a recognised Fusion file stays
    // on the blank page instead.
    QCOMPARE(m_widget->stackWidget->widget(Refused), m_widget->fusionWidget);
    QCOMPARE(m_widget->stackWidget->currentIndex(), int(Blank));
    QCOMPARE(m_widget->home->rowCount(), 3);
    QVERIFY(m_widget->rom->isEmpty());
    QVERIFY(m_widget->gameLabel->text().isEmpty());
}

void TestMainWidget::recognition_data() {
    const QByteArray zm = fixtures::zeroMissionSignature();
    const QByteArray fusion = fixtures::fusionSignature();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("diagnostic"); // the identifier bytes as printed, or empty

    // The identifier is the 16 bytes from offset 160 to 175. An empty file and one of 160 bytes
    // both end before it, so the diagnostic has no byte to print.
    QTest::newRow("empty file") << QByteArray() << int(Refused) << ""
                                << "错误" << UNKNOWN << " \n";
    QTest::newRow("160 bytes") << fixtures::image(160, zm) << int(Refused) << ""
                               << "错误" << UNKNOWN << " \n";
    // One byte short of the full identifier: the 15 bytes present are printed, and a partial match
    // is still refused.
    QTest::newRow("175 bytes") << fixtures::image(175, zm) << int(Refused) << ""
                               << "错误" << UNKNOWN << " 5a 45 52 4f 4d 49 53 53 49 4f 4e 45 42 4d 58\n";
    // Offset 175 is the last identifier byte, so this shows that the comparison runs to the end:
    // 45 becomes 46.
    QTest::newRow("zero mission, one byte off")
        << withByte(fixtures::image(176, zm), 175, 'F') << int(Refused) << ""
        << "错误" << UNKNOWN << " 5a 45 52 4f 4d 49 53 53 49 4f 4e 45 42 4d 58 46\n";
    QTest::newRow("zero mission, lower case")
        << withByte(fixtures::image(176, zm), 160, 'z') << int(Refused) << ""
        << "错误" << UNKNOWN << " 7a 45 52 4f 4d 49 53 53 49 4f 4e 45 42 4d 58 45\n";
    // 0xAB is 171, the twelfth identifier byte. A space, printed as 20, must not pass for the zero
    // byte expected there.
    QTest::newRow("fusion, zero byte replaced")
        << withByte(fixtures::image(176, fusion), 0xAB, ' ') << int(Refused) << ""
        << "错误" << UNKNOWN << " 4d 45 54 52 4f 49 44 34 55 53 41 20 41 4d 54 45\n";
    // Recognised at 176 bytes, so Fusion has no minimum size like Zero Mission's. It brings up a
    // notice, yet the page stays blank and the game is named.
    QTest::newRow("fusion") << fixtures::image(176, fusion) << int(Blank) << FUSION << "敬请期待"
                            << "作者没做过融合hack，若有兴趣可以和作者交流。"
                            << "";
    // The identifier matches but the file is too short. No diagnostic is expected, as that line is
    // printed for unknown identifiers.
    QTest::newRow("zero mission, 176 bytes") << fixtures::image(176, zm) << int(Refused) << ""
                                             << "错误" << TOO_SHORT << "";
    // Together with the next row this fixes the limit: MIN_ROM_SIZE - 1 is refused and
    // MIN_ROM_SIZE is accepted.
    QTest::newRow("zero mission, one byte short")
        << fixtures::image(zeromission_data::MIN_ROM_SIZE - 1, zm) << int(Refused) << ""
        << "错误" << TOO_SHORT << "";
    QTest::newRow("zero mission") << fixtures::image(zeromission_data::MIN_ROM_SIZE, zm) << int(Editor)
                                  << ZERO_MISSION << ""
                                  << ""
                                  << "";
    // The largest cartridge is still a ROM; one byte more is refused unread (unreadableFiles).
    QTest::newRow("zero mission, 32 MiB")
        << fixtures::image(32 * 1024 * 1024, zm) << int(Editor) << ZERO_MISSION << ""
        << ""
        << "";
}

void TestMainWidget::recognition() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, page);
    QFETCH(QString, game);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, diagnostic);

    const QString path = fileWith(bytes, QStringLiteral("any.bin")); // the extension is never checked
    // Must exist before the file is opened, since the diagnostic is printed during loading.
    StdoutCapture out;
    open(path);

    QCOMPARE(m_widget->stackWidget->currentIndex(), page);
    QCOMPARE(m_widget->gameLabel->text(), game);
    QCOMPARE(m_widget->pathLineEdit->text(), path);
    if (title.isEmpty()) {
        QVERIFY(m_catcher->boxes.isEmpty());
    } else {
        QCOMPARE(m_catcher->boxes.size(), 1);
        QCOMPARE(m_catcher->boxes.first().title, title);
        QCOMPARE(m_catcher->boxes.first().text, text);
    }
    if (diagnostic.isEmpty()) {
        QCOMPARE(out.text(), QString());
    } else {
        // Exactly one line may be printed. Only its end is compared, from the colon on, which
        // leaves the wording in front free to change.
        QCOMPARE(out.text().count(QLatin1Char('\n')), 1);
        QVERIFY2(out.text().endsWith(QStringLiteral(":") + diagnostic), qPrintable(out.text()));
    }
    // Only recognised files become the held image; the file on disk is never touched.
    QCOMPARE(*m_widget->rom, page == Refused ? QByteArray() : bytes);
    QCOMPARE(fixtures::readFile(path), bytes);
    // Whatever it was, the file is let go once read: a later replacement frees its space at once.
    QCOMPARE(handlesOn(path), 0);
    QVERIFY(!m_widget->file);
}

void TestMainWidget::unreadableFiles_data() {
    // The kind doubles as the file name. For "missing" no branch below creates anything, so the
    // path simply does not exist.
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("larger than any cartridge") << "huge";
    QTest::newRow("opens but cannot be read") << "unreadable";
    QTest::newRow("no read permission") << "no permission";
}

void TestMainWidget::unreadableFiles() {
    QFETCH(QString, kind);
    if (kind == QLatin1String("no permission") && geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    // Start from a loaded Zero Mission image, so "unchanged" means something.
    const QByteArray zm = fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature());
    open(fileWith(zm));
    // Keeps the pointer, not a copy of the bytes, so the check at the end demands the very same
    // array and not just equal contents.
    const std::shared_ptr<QByteArray> before = m_widget->rom;

    QString path = m_dir->filePath(kind);
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(m_dir->path()).mkdir(kind));
    // This FIFO has no writer, so a plain blocking open for reading would hang the test here.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == QLatin1String("huge")) {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte above the 32 MiB that the recognition test accepts.
        QVERIFY(huge.resize(32 * 1024 * 1024 + 1)); // sparse
    }
    // A regular file by its kind whose every read fails.
    if (kind == QLatin1String("unreadable"))
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    if (kind == QLatin1String("no permission")) {
        path = fileWith(zm, kind);
        // Read permission is taken away only after the contents are written; the owner keeps write
        // permission alone.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    open(path);

    // The Zero Mission file opened first shows no box, so a single box must come from the second
    // file.
    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(m_catcher->boxes.first().text, UNREADABLE);
    QCOMPARE(m_widget->stackWidget->currentIndex(), int(Refused));
    QVERIFY(m_widget->gameLabel->text().isEmpty());
    QCOMPARE(m_widget->rom, before);
    QVERIFY(!m_widget->file);
}

void TestMainWidget::refusedFileIsReleasedBeforeItsWarning_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QByteArray zm = fixtures::zeroMissionSignature();
    QTest::newRow("too short") << fixtures::image(zeromission_data::MIN_ROM_SIZE - 1, zm) << TOO_SHORT;
    QTest::newRow("unknown") << QByteArray(4096, 'x') << UNKNOWN;
    // Empty bytes mark the case where the test links to /proc/self/mem instead of writing a file.
    QTest::newRow("cannot be read") << QByteArray() << UNREADABLE;
}

// A refused file is let go before the user is told, not once the box is closed.
void TestMainWidget::refusedFileIsReleasedBeforeItsWarning() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QString path = m_dir->filePath(QStringLiteral("refused.gba"));
    if (bytes.isEmpty())
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    else
        path = fileWith(bytes, QStringLiteral("refused.gba"));
    // Starts at -1 so that the final comparison with 0 also proves the box appeared and the
    // callback ran.
    int heldDuringTheBox = -1;
    m_catcher->onBox = [&](const fixtures::ModalCatcher::Box &) {
        heldDuringTheBox = handlesOn(path) + (m_widget->file ? 1 : 0);
    };
    open(path);
    // The callback refers to local variables, and the catcher lives on until cleanup, so it must
    // not keep the callback past this function.
    m_catcher->onBox = nullptr;
    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().text, text);
    QCOMPARE(heldDuringTheBox, 0);
}

// A FIFO put in the file's place again and again while it is opened never blocks the program: a
// watchdog lets a blocked open go by writing to the FIFO, and tells.
void TestMainWidget::fifoSwappedInNeverBlocks() {
    const QString path = m_dir->filePath(QStringLiteral("rom.gba"));
    const QString regular = fileWith(QByteArray(200, 'x'), QStringLiteral("regular"));
    const QString fifo = m_dir->filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Encoded before the threads start and kept in locals that outlive them, because the threads
    // use the raw character pointers.
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray nativeRegular = QFile::encodeName(regular);
    const QByteArray nativeFifo = QFile::encodeName(fifo);
    const QByteArray spare = QFile::encodeName(m_dir->filePath(QStringLiteral("spare")));

    std::atomic<bool> stop{false};
    std::atomic<bool> blocked{false};
    // Start time of the load in progress, in milliseconds on the clock below; -1 means no load is
    // running and the watchdog has nothing to judge.
    std::atomic<qint64> loadingSince{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread swapper([&] {
        // Even turns put the regular file in place and odd turns the FIFO. Linking to a spare name
        // and renaming it over the path swaps in one step, so once the path exists it does not
        // vanish between turns.
        for (int turn = 0; !stop; ++turn) {
            ::link(turn % 2 ? nativeFifo.constData() : nativeRegular.constData(), spare.constData());
            ::rename(spare.constData(), nativePath.constData());
        }
    });
    std::thread watchdog([&] {
        while (!stop) {
            const qint64 since = loadingSince;
            if (since >= 0 && clock.elapsed() - since > 500) {
                // A non-blocking open for writing succeeds only while something has the FIFO open
                // for reading. Success after 500 ms therefore means a load is stuck, and the same
                // open releases it, so the main thread can go on and report the failure.
                const int writer = ::open(nativeFifo.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    blocked = true;
                    ::close(writer);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (int round = 0; round < 300 && !blocked; ++round) {
        loadingSince = clock.elapsed();
        // Called directly because the path stays the same, and setting the same text in the path
        // field would load nothing.
        m_widget->load_file(path);
        loadingSince = -1;
    }
    // Both threads are joined before the first check: a failing QVERIFY returns at once, and
    // destroying a thread that is still joinable ends the program.
    stop = true;
    swapper.join();
    watchdog.join();
    QVERIFY2(!blocked, "an open waited on the FIFO");
    QVERIFY(QFileInfo(fifo).exists());
}

void TestMainWidget::zeroMissionSharesTheImageWithTheEditor() {
    const QByteArray zm = fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature());
    const QString path = fileWith(zm);
    open(path);
    QCOMPARE(m_widget->zeromissionWidget->rom, m_widget->rom); // one array, not a copy
    QCOMPARE(m_widget->zeromissionWidget->path, path);
}

void TestMainWidget::refusalAfterZeroMissionKeepsTheImage() {
    const QByteArray zm = fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature());
    open(fileWith(zm));
    const std::shared_ptr<QByteArray> image = m_widget->rom;
    open(fileWith(QByteArray(200, 'x'), QStringLiteral("other.gba")));
    // A refused file neither replaces the held image nor touches its contents, so the editor can
    // go on with it.
    QCOMPARE(m_widget->rom, image);
    QCOMPARE(*m_widget->rom, zm);
    QCOMPARE(m_widget->zeromissionWidget->rom, image);
}

void TestMainWidget::refusalAfterARecognisedFileEmptiesTheGameRow_data() {
    const QByteArray zm = fixtures::zeroMissionSignature();
    const QByteArray zeroMission = fixtures::image(zeromission_data::MIN_ROM_SIZE, zm);
    // 4096 bytes are enough for Fusion, whereas the Zero Mission image has to reach MIN_ROM_SIZE
    // to be accepted.
    const QByteArray fusion = fixtures::image(4096, fixtures::fusionSignature());
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown after zero mission")
        << zeroMission << ZERO_MISSION << QByteArray(4096, 'x') << UNKNOWN;
    QTest::newRow("unknown after fusion") << fusion << FUSION << QByteArray(4096, 'x') << UNKNOWN;
    QTest::newRow("too short after fusion")
        << fusion << FUSION << fixtures::image(zeromission_data::MIN_ROM_SIZE - 1, zm) << TOO_SHORT;
}

// The game row never names the last game once another file is refused.
void TestMainWidget::refusalAfterARecognisedFileEmptiesTheGameRow() {
    QFETCH(QByteArray, first);
    QFETCH(QString, game);
    QFETCH(QByteArray, second);
    QFETCH(QString, text);
    StdoutCapture out; // the unknown identifier's line
    open(fileWith(first));
    QCOMPARE(m_widget->gameLabel->text(), game);
    // Opening a Fusion file has already shown its notice; clearing here makes the count below
    // cover the second file alone.
    m_catcher->boxes.clear();
    open(fileWith(second, QStringLiteral("other.gba")));
    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().text, text);
    QCOMPARE(m_widget->stackWidget->currentIndex(), int(Refused));
    QCOMPARE(m_widget->gameLabel->text(), QString());
}

void TestMainWidget::fusionLeavesTheEditorsImage() {
    const QByteArray zm = fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature());
    const QString zmPath = fileWith(zm);
    open(zmPath);
    const std::shared_ptr<QByteArray> image = m_widget->rom;
    open(fileWith(fixtures::image(4096, fixtures::fusionSignature()), QStringLiteral("fusion.gba")));
    // Loading Fusion must switch the main widget to another array. Writing into the old one would
    // overwrite the image the editor still shares.
    QVERIFY(m_widget->rom != image);
    QCOMPARE(m_widget->zeromissionWidget->rom, image);
    QCOMPARE(m_widget->zeromissionWidget->path, zmPath);
}

void TestMainWidget::closeEmptiesTheSharedImage() {
    const QByteArray zm = fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature());
    open(fileWith(zm));
    m_widget->close_file();
    QVERIFY(m_widget->pathLineEdit->text().isEmpty());
    QVERIFY(m_widget->pathLineEdit->toolTip().isEmpty());
    // After a Zero Mission load the main widget and the editor share one array, so closing has to
    // leave both sides empty.
    QVERIFY(m_widget->rom->isEmpty());
    QVERIFY(m_widget->zeromissionWidget->rom->isEmpty());
    QVERIFY(m_widget->gameLabel->text().isEmpty());
    QVERIFY(!m_widget->file);
    QCOMPARE(m_widget->stackWidget->currentIndex(), int(Blank));
    // Closing again, with nothing open, is quiet.
    m_widget->close_file();
    QCOMPARE(m_widget->stackWidget->currentIndex(), int(Blank));
    QVERIFY(m_catcher->boxes.isEmpty());
}

void TestMainWidget::samePathLoadsNothing() {
    // Fusion is used because loading it shows a box: a second load would raise the count to 2,
    // while a repeated Zero Mission load would show no box.
    const QString path = fileWith(fixtures::image(4096, fixtures::fusionSignature()));
    open(path);
    QCOMPARE(m_catcher->boxes.size(), 1);
    const std::shared_ptr<QByteArray> image = m_widget->rom;
    open(path);
    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_widget->rom, image);
}

QTEST_MAIN(TestMainWidget)
#include "tst_main_widget.moc"
