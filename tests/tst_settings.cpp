/*
 * Runs Settings objects against real files in a temporary folder that is made the working
 * directory anew for each test or data row. A typical case puts a setting.ini in place, starts a
 * Settings, calls its setters, and compares the values in memory, the bytes on disk and the
 * captured output. The later cases change owners, permissions, locks, links and free space while
 * root, then act as the user nobody, so the order of those steps matters. Helpers describe a path
 * before and after a write, which is how "left alone" is checked.
 */
#include "common/errors.h"
#include "common/settings.h"
#include "fixtures/effective_user.h"
#include "fixtures/stale_lock.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

// Captures what is written to std::cout (or another stream) while it lives.
class CoutCapture {
public:
    // rdbuf() with an argument installs the new buffer and returns the old one, so a single call
    // both starts the capture and saves what the destructor needs.
    explicit CoutCapture(std::ostream &stream = std::cout)
        : m_stream(stream), m_old(stream.rdbuf(m_buffer.rdbuf())) {}
    // The stream gets its old buffer back before m_buffer is destroyed; otherwise the next write
    // to it would go through a dangling pointer.
    ~CoutCapture() { m_stream.rdbuf(m_old); }
    // Text accumulates from construction on and reading does not clear it, so after three refused
    // writes a test compares with the expected line three times over.
    QString text() const { return QString::fromStdString(m_buffer.str()); }

private:
    // Has to stay the first member: members are initialised in declaration order, and the
    // initialiser of m_old already hands this buffer to the stream.
    std::ostringstream m_buffer;
    std::ostream &m_stream;
    std::streambuf *m_old;
};

// Opens a second QSettings on the same path. Within one process such objects see each other's
// values even before a sync, so this alone does not prove that anything is on disk; fileBytes()
// does. A missing key gives an empty string.
QString fileValue(const QString &key) {
    QSettings file(QStringLiteral("setting.ini"), QSettings::IniFormat);
    return file.value(key).toString();
}

// What is on disk now, whatever QSettings holds.
QByteArray fileBytes(const QString &name) {
    // A file that is missing or cannot be opened gives the same empty array as an empty file. The
    // plain read goes past the cache that QSettings objects share.
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks inside return from this helper alone when they fail: the calling test is marked as
// failed but runs on. The file is closed, and so flushed, when the helper returns.
void writeFile(const QString &name, const QByteArray &bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

constexpr qsizetype ONE_MIB = 1024 * 1024;

// A settings file of exactly `size` bytes that says firstStart=0, padded with a comment.
QByteArray paddedFile(qsizetype size) {
    // These lines take 50 bytes, so for 1048576 bytes the padding is 1048525 semicolons and one
    // line end: 50 + 1048525 + 1. The size must be at least 51 for the result to be exact. A line
    // starting with a semicolon is a comment to the INI reader.
    QByteArray bytes("[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/padded\n");
    bytes += QByteArray(size - bytes.size() - 1, ';') + '\n';
    return bytes;
}

// What a path is, as far as a test can tell without opening it: kind, size, time, and a regular
// file's content.
QString describe(const QString &path) {
    // QFileInfo follows links, so kind, size, time and content are those of the target, while the
    // prefix tells that a link stands there. A path with nothing behind it is described as "other"
    // with 0 bytes and no time, so "still missing" can be compared as well.
    const QFileInfo info(path);
    QString text = info.isSymLink() ? QStringLiteral("link to ") + info.symLinkTarget() + QStringLiteral(", ")
                                    : QString();
    text += info.isDir()    ? QStringLiteral("folder")
            : info.isFile() ? QStringLiteral("file")
                            : QStringLiteral("other");
    // The time in milliseconds also gives away a file that was rewritten with the very same bytes.
    text += QStringLiteral(" of %1 bytes, changed %2")
                .arg(info.size())
                .arg(info.lastModified().toString(Qt::ISODateWithMs));
    // The content is left out where the caller may not read the file, so two descriptions match
    // only if both were taken by users who may read it.
    if (info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral(", content ") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return text;
}

QStringList entries() {
    // System also lists broken links and special files, and Hidden the names with a leading dot,
    // so a leftover lock or temporary file shows. QDir sorts by name by default, which makes two
    // lists comparable with each other and with a fixed one.
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Compared whole with the captured standard error, closing line end included, so a second line or
// a missing one fails the test.
const QString NOT_REGULAR =
    QStringLiteral("setting.ini 不是普通文件，未读取也不会写入，本次运行使用默认设置\n");
const QString TOO_LARGE = QStringLiteral("setting.ini 大于1 MiB，未读取也不会写入，本次运行使用默认设置\n");
const QString SERIALISED =
    QStringLiteral("setting.ini 含有序列化的Qt对象，未读取也不会写入，本次运行使用默认设置\n");

// A number streamed the way QSettings reads "@Variant(" (Qt 4 format) and "@DateTime(" (Qt 5.6
// format, with a null flag): harmless here, and what QSettings built from it is easy to tell from text.
const QByteArray NUMBER = "(\\0\\0\\0\\x2\\0\\0\\0\\x1)";
// The doubled backslashes in these literals put INI escapes such as \x2 into the file as text; it
// is the INI reader that turns each into a single byte.
const QByteArray VARIANT = "@Variant" + NUMBER;
const QByteArray DATE_TIME = "@DateTime(\\0\\0\\0\\x2\\0\\0\\0\\0\\x1)";

// Whether QSettings itself reads some value of the file as an object rather than as text.
bool qtBuildsAnObject(const QString &path) {
    // Plain INI values come back as a text or a list of texts, whatever they look like, so another
    // type means that an at-sign form was converted. Plain forms such as @Rect(1 2 3 4) would
    // count too; the function is called just for the rows of serialised content.
    QSettings file(path, QSettings::IniFormat);
    for (const QString &key : file.allKeys()) {
        const QVariant value = file.value(key);
        // A list with an item in an at-sign form comes back as a QVariantList instead of a
        // QStringList, so its items are checked one by one. A lone value is wrapped in a list to
        // take the same loop.
        const QVariantList items =
            value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
        for (const QVariant &item : items)
            if (item.typeId() != QMetaType::QString && item.typeId() != QMetaType::QStringList)
                return true;
    }
    return false;
}

// Already laid out as QSettings writes it, with the sections in order and a blank line between
// them, so tests can compare whole files after a write. Starting from firstStart=1 lets a written
// 0 show.
const QByteArray SOME_SETTINGS = "[Others]\nfirstStart=1\n\n[Recent]\nrecentDir=/some/where\n";
const QString GIVEN_UP = QStringLiteral("，本次未写入，设置只保存在内存中\n");

QByteArray encoded(const QString &path) {
    // The array returned here is a temporary that lives to the end of the full expression, so
    // calling constData() right inside a system call's argument list is valid, while keeping that
    // pointer longer is not.
    return QFile::encodeName(path);
}

// Releases a lock holder after a while unless stopped first, so a test in which something waits on
// the lock for good fails instead of hanging.
class Watchdog {
public:
    // Keeps a reference to the holder, which therefore has to outlive the watchdog: declare the
    // holder first, so that it is destroyed last. The thread starts at once.
    Watchdog(fixtures::LockHolder &holder, std::chrono::seconds after)
        : m_thread([this, &holder, after] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // With the predicate, wait_for returns false only when the time is up and m_stopped
              // is still false. A spurious wake-up just waits on, and a stop that came before the
              // wait began is seen immediately.
              if (!m_stop.wait_for(lock, after, [this] { return m_stopped; }))
                  holder.release();
          }) {}
    ~Watchdog() {
        {
            // The flag is set under the mutex so that the thread cannot check it, find it false
            // and then miss the notification before it starts waiting.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_stop.notify_one();
        // The thread uses the mutex, the condition and the flag, so it must have ended before they
        // go. Destroying a std::thread that is still joinable would also end the program.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;
    // Last on purpose: the thread uses the three members above as soon as it starts, so they have
    // to be constructed before it.
    std::thread m_thread;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test function and each of its data rows. A slot named with _data fills the
// table for the slot of the same name without it, and QFETCH reads the current row. Helpers that
// are not tests must stay out of the slots section, or Qt Test would run them too.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartWithoutFile();
    void readsTheFile_data();
    void readsTheFile();
    void recentDirIsNeverValidated_data();
    void recentDirIsNeverValidated();
    void refusedFileIsLeftAlone_data();
    void refusedFileIsLeftAlone();
    void fileOfOneMiBIsRead();
    void textThatOnlyLooksSerialisedIsRead_data();
    void textThatOnlyLooksSerialisedIsRead();
    void folderNamedLikeASerialisedValue();
    void confAssignedAfterARefusedFile();
    void assignFirstStart_data();
    void assignFirstStart();
    void parseSpeed_data();
    void parseSpeed();
    void timeouts_data();
    void timeouts();
    void typeErrorKeepsTheOldValue_data();
    void typeErrorKeepsTheOldValue();
    void plainNamesStayUnchanged_data();
    void plainNamesStayUnchanged();
    void unknownNamePrintsAndStoresNothing_data();
    void unknownNamePrintsAndStoresNothing();
    void readingAnUnstoredNameFails();
    void defaultsAreFreshCopies();
    void keySectionIsAFreshCopy();
    void languageCodesIsOneMap();
    void confCanBeReplaced();
    void confThatIsNoQSettings();
    void writesReachTheFileAtOnce();
    void lockQtCannotClearAfterStart_data();
    void lockQtCannotClearAfterStart();
    void givenUpWhereQtCannotWrite_data();
    void givenUpWhereQtCannotWrite();
    void nearlyFullDisk();
    void folderNotWritable_data();
    void folderNotWritable();
    void lockInASharedFolderElsewhere_data();
    void lockInASharedFolderElsewhere();
    void writtenAsAnOrdinaryUser_data();
    void writtenAsAnOrdinaryUser();
    void linkSwappedInAfterStart_data();
    void linkSwappedInAfterStart();
    void theOneInstance();

private:
    // A folder of the user nobody inside the test's folder, made current; false when the test may
    // not act as nobody here.
    bool enterHomeOfNobody(uid_t *uid, gid_t *gid);

    // Held by pointer because every run of init() needs a new folder; resetting it deletes the
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

// Settings finds setting.ini through the working directory, so entering a new folder is what keeps
// the rows apart and away from a real settings file.
void TestSettings::init() {
    m_previous = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestSettings::cleanup() {
    // The folder is left before it is deleted, so the process does not remain in a directory that
    // no longer exists.
    QDir::setCurrent(m_previous);
    m_dir.reset();
}

void TestSettings::firstStartWithoutFile() {
    // Declared outside the block, so anything printed while the Settings object is destroyed is
    // captured as well.
    CoutCapture out;
    {
        Settings settings;
        // Without a file, the working directory serves as the recent folder and firstStart is 1.
        QCOMPARE(settings.recentDir(), QDir::currentPath());
        QVERIFY(QDir::isAbsolutePath(settings.recentDir()));
        QCOMPARE(settings.value(QStringLiteral("recentDir")).typeId(), QMetaType::QString);
        QCOMPARE(settings.firstStart(), 1);
        QCOMPARE(settings.value(QStringLiteral("firstStart")), QVariant(1));
        QVERIFY(settings.conf());
        QCOMPARE(settings.value(QStringLiteral("conf")).value<QObject *>(), settings.conf());
        QCOMPARE(settings.conf()->fileName(),
                 QDir::current().absoluteFilePath(QStringLiteral("setting.ini")));
        // Written at once, before anything syncs.
        QCOMPARE(settings.conf()->value(QStringLiteral("Others/firstStart")), QVariant(1));
        settings.conf()->sync();
        // The defaults are not just kept in memory: the start alone puts them into the file,
        // before any setter is called.
        QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), QDir::currentPath());
        QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QStringLiteral("1"));
    }
    QFile file(QStringLiteral("setting.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[Others]\nfirstStart=1\n"));
    QVERIFY(text.contains("[Recent]\nrecentDir="));
    QCOMPARE(out.text(), QString());
    // Only the settings file: no other folder or file appears.
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("setting.ini")});
}

// The expected rule: a text that is a whole decimal number equal to 0, sign, leading zeros and
// outer blanks allowed, gives 0, and anything else gives 1. So 00 and -0 give 0, while 0.0, 0x0
// and "- 0" are not whole decimal numbers and give 1, as do a list and a number too large for 64
// bits.
void TestSettings::readsTheFile_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("firstStart");
    QTest::newRow("0") << QByteArray("firstStart=0") << 0;
    QTest::newRow("00") << QByteArray("firstStart=00") << 0;
    // The INI reader trims blanks that stand outside quotes, so the quotes are needed to get them
    // through to Settings.
    QTest::newRow("quoted blanks around 0") << QByteArray("firstStart=\" 0 \"") << 0;
    QTest::newRow("-0") << QByteArray("firstStart=-0") << 0;
    QTest::newRow("+0") << QByteArray("firstStart=+0") << 0;
    QTest::newRow("1") << QByteArray("firstStart=1") << 1;
    QTest::newRow("2") << QByteArray("firstStart=2") << 1;
    QTest::newRow("-1") << QByteArray("firstStart=-1") << 1;
    QTest::newRow("huge") << QByteArray("firstStart=123456789012345678901234567890") << 1;
    QTest::newRow("yes") << QByteArray("firstStart=yes") << 1;
    QTest::newRow("empty") << QByteArray("firstStart=") << 1;
    QTest::newRow("0.0") << QByteArray("firstStart=0.0") << 1;
    QTest::newRow("0x0") << QByteArray("firstStart=0x0") << 1;
    QTest::newRow("1e0") << QByteArray("firstStart=1e0") << 1;
    QTest::newRow("- 0") << QByteArray("firstStart=\"- 0\"") << 1;
    // An unquoted comma makes the value a list, which is not read as a number even though both
    // items are 0.
    QTest::newRow("list") << QByteArray("firstStart=0, 0") << 1;
    QTest::newRow("key missing") << QByteArray("other=0") << 1;
}

void TestSettings::readsTheFile() {
    QFETCH(QByteArray, line);
    QFETCH(int, firstStart);
    writeFile(QStringLiteral("setting.ini"), "[Recent]\nrecentDir=/some/where\n\n[Others]\n" + line + "\n");
    Settings settings;
    QCOMPARE(settings.value(QStringLiteral("firstStart")), QVariant(firstStart));
    QCOMPARE(settings.recentDir(), QStringLiteral("/some/where"));
    settings.conf()->sync();
    // The start writes the normalised value back: a file that said firstStart=yes or firstStart=2
    // says 1 afterwards, and one that said 00 says 0.
    QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QString::number(firstStart));
}

void TestSettings::recentDirIsNeverValidated_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("recentDir");
    QTest::newRow("gone") << QByteArray("recentDir=/no/such/folder") << QStringLiteral("/no/such/folder");
    // An empty value is kept as it is; the working directory steps in where there is no value, not
    // where there is an empty one. QCOMPARE treats a null and an empty QString as equal.
    QTest::newRow("empty") << QByteArray("recentDir=") << QString();
    QTest::newRow("relative") << QByteArray("recentDir=some/thing") << QStringLiteral("some/thing");
    QTest::newRow("chinese") << QByteArray("recentDir=/游戏/rom") << QStringLiteral("/游戏/rom");
}

// Neither reading nor setting looks at the disk, so folders that are gone, relative or empty come
// back unchanged.
void TestSettings::recentDirIsNeverValidated() {
    QFETCH(QByteArray, line);
    QFETCH(QString, recentDir);
    writeFile(QStringLiteral("setting.ini"), "[Recent]\n" + line + "\n");
    Settings settings;
    QCOMPARE(settings.recentDir(), recentDir);
    settings.setRecentDir(QStringLiteral("/elsewhere"));
    QCOMPARE(settings.recentDir(), QStringLiteral("/elsewhere"));
    settings.setRecentDir(QString());
    QCOMPARE(settings.recentDir(), QString());
    settings.conf()->sync();
    QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), QString());
}

// The kind says how setting.ini is put in place and the line is the exact message expected;
// content is used by the kind "file" alone.
void TestSettings::refusedFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("content"); // of the file, for the kind "file"
    QTest::newRow("folder") << "folder" << NOT_REGULAR << QByteArray();
    QTest::newRow("file over 1 MiB") << "large" << TOO_LARGE << QByteArray();
    QTest::newRow("link to a file over 1 MiB") << "link to large" << TOO_LARGE << QByteArray();

    // Forms in which QSettings' INI reader finds a serialised value, in any key.
    const auto serialised = [](const char *name, const QByteArray &content) {
        QTest::newRow(name) << "file" << SERIALISED << content;
    };
    serialised("object in firstStart", "[Others]\nfirstStart=" + VARIANT + "\n");
    // The refusal concerns the whole file: firstStart is plain text here, and the offending key is
    // one that Settings does not use itself.
    serialised("object in a key and section of its own",
               "[Others]\nfirstStart=0\n\n[Window]\nsize=" + VARIANT + "\n");
    serialised("date and time form", "[Recent]\nrecentDir=" + DATE_TIME + "\n");
    serialised("quoted", "[Recent]\nrecentDir=\"" + VARIANT + "\"\n");
    // The reader drops quotes wherever they stand in a value, so @"Variant"(...) turns into
    // @Variant(...) before its form is looked at.
    serialised("quotes inside", "[Recent]\nrecentDir=@\"Variant\"" + NUMBER + "\n");
    serialised("blanks around", "[Recent]\nrecentDir= \t" + VARIANT + " \t\n");
    // 0x40 is 64, the code of the at sign. The V that follows is no hexadecimal digit and ends the
    // escape.
    serialised("at sign as a hexadecimal escape", "[Recent]\nrecentDir=\\x40Variant" + NUMBER + "\n");
    // Octal 100 is 64 as well, so this spells the same at sign.
    serialised("at sign as an octal escape", "[Recent]\nrecentDir=\\100Variant" + NUMBER + "\n");
    // Five digits overflow a 16-bit character: the low 16 bits of 0x10040 are 0x0040, again the at
    // sign.
    serialised("hexadecimal escape past 16 bits", "[Recent]\nrecentDir=\\x10040Variant" + NUMBER + "\n");
    // A backslash before the line end joins the two lines, so the word is split in the file but
    // whole in the value.
    serialised("line carried on by a backslash", "[Recent]\nrecentDir=@Vari\\\nant" + NUMBER + "\n");
    // The comma outside quotes splits the value and the blank after it is dropped, so the second
    // item starts with the at sign.
    serialised("item of a list", "[Recent]\nrecentDir=/a, " + VARIANT + "\n");
    serialised("first item of a list", "[Recent]\nrecentDir=" + VARIANT + ", /a\n");
    // A line end inside quotes does not end the value. A scan that goes line by line would take
    // the serialised item for the start of a new line.
    serialised("item of a list after a quoted line end", "[Recent]\nrecentDir=\"/a\n\", " + VARIANT + "\n");
    // A lone CR ends a line too, so all of this is several lines to the reader although it holds
    // no LF.
    serialised("lines ended by CR", "[Others]\rfirstStart=0\r\r[Recent]\rrecentDir=" + VARIANT + "\r");
}

// Something in the file's place that is no settings file, or one from which QSettings would build
// objects: nothing is read or written, the values live in memory, and one line on standard error
// says why.
void TestSettings::refusedFileIsLeftAlone() {
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QByteArray, content);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir::current().mkdir(QStringLiteral("setting.ini")));
    // One byte over the limit is the smallest size refused; fileOfOneMiBIsRead() covers the
    // largest one accepted.
    if (kind == QLatin1String("large"))
        writeFile(QStringLiteral("setting.ini"), paddedFile(ONE_MIB + 1));
    if (kind == QLatin1String("link to large")) {
        writeFile(QStringLiteral("big.ini"), paddedFile(ONE_MIB + 1));
        // The link itself is tiny, so this row passes only if the size of its target is what
        // counts.
        QVERIFY(QFile::link(QStringLiteral("big.ini"), QStringLiteral("setting.ini")));
    }
    if (kind == QLatin1String("file"))
        writeFile(QStringLiteral("setting.ini"), content);
    // Taken before Settings starts, since its start would be the first chance to change the file.
    const QString before = describe(QStringLiteral("setting.ini"));
    const QStringList beforeEntries = entries();

    CoutCapture out;
    CoutCapture err(std::cerr);
    {
        Settings settings;
        QCOMPARE(err.text(), line);
        QCOMPARE(settings.firstStart(), 1);
        QCOMPARE(settings.recentDir(), QDir::currentPath());
        // With a refused file there is no QSettings at all. Callers of conf() have to expect null,
        // while the setters go on working in memory.
        QCOMPARE(settings.conf(), nullptr);
        QCOMPARE(settings.value(QStringLiteral("conf")).value<QObject *>(), nullptr);
        settings.setFirstStart(0);
        settings.setRecentDir(QStringLiteral("/elsewhere"));
        QCOMPARE(settings.firstStart(), 0);
        QCOMPARE(settings.recentDir(), QStringLiteral("/elsewhere"));
    }
    // Still a single line after two setters and the destructor: a refused file is reported once at
    // the start, unlike a write that is given up, which is reported each time.
    QCOMPARE(err.text(), line);
    QCOMPARE(out.text(), QString());
    QCOMPARE(describe(QStringLiteral("setting.ini")), before);
    QCOMPARE(entries(), beforeEntries);
    // The row holds what it says: QSettings would have built an object from it.
    if (kind == QLatin1String("file"))
        QVERIFY(qtBuildsAnObject(QStringLiteral("setting.ini")));
}

// The limit is inclusive: a file of exactly 1 MiB is still the settings file.
void TestSettings::fileOfOneMiBIsRead() {
    writeFile(QStringLiteral("setting.ini"), paddedFile(ONE_MIB));
    CoutCapture err(std::cerr);
    Settings settings;
    // Both values differ from the defaults, 1 and the working directory, so they can only come
    // from the file.
    QCOMPARE(settings.firstStart(), 0);
    QCOMPARE(settings.recentDir(), QStringLiteral("/padded"));
    QVERIFY(settings.conf());
    QCOMPARE(err.text(), QString());
}

void TestSettings::textThatOnlyLooksSerialisedIsRead_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("recentDir");
    // QSettings doubles a leading at sign when it writes a text and drops one when it reads, so
    // @@Variant(x) stands for the plain text @Variant(x).
    QTest::newRow("leading @ as QSettings writes it")
        << QByteArray("recentDir=@@Variant(x)") << QStringLiteral("@Variant(x)");
    // The length has to be given because the text contains null bytes: 9 for "@Variant(", 8 for
    // the number and 1 for the closing parenthesis make 18.
    QTest::newRow("leading @ written so, quoted")
        << QByteArray("recentDir=\"@@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\"")
        << QString::fromLatin1(QByteArray("@Variant(\0\0\0\x02\0\0\0\x01)", 18));
    // Only an at sign at the very start of a value or of a list item introduces a serialised form.
    QTest::newRow("@ further on") << QByteArray("recentDir=/a/@Variant(x)")
                                  << QStringLiteral("/a/@Variant(x)");
    QTest::newRow("another word") << QByteArray("recentDir=@Variants(x)") << QStringLiteral("@Variants(x)");
    // The form has to end with the closing parenthesis. Here it is missing, and in the next two
    // rows a blank or a tab that survives trimming follows it, so all three are plain text.
    QTest::newRow("not closed") << QByteArray("recentDir=@Variant(x") << QStringLiteral("@Variant(x");
    QTest::newRow("quoted blank after the parenthesis")
        << QByteArray("recentDir=\"@Variant(x) \"") << QStringLiteral("@Variant(x) ");
    QTest::newRow("escaped tab after the parenthesis")
        << QByteArray("recentDir=@Variant(x)\\t") << QStringLiteral("@Variant(x)\t");
    QTest::newRow("escaped at sign, which the reader drops")
        << QByteArray("recentDir=\\@Variant(x)") << QStringLiteral("Variant(x)");
    // Outside quotes a semicolon starts a comment, so the value ends before it and the blank in
    // between is trimmed.
    QTest::newRow("in a comment") << QByteArray("recentDir=/a ;@Variant(x)") << QStringLiteral("/a");
    QTest::newRow("in a comment line")
        << QByteArray(";recentDir=@Variant(x)\nrecentDir=/a") << QStringLiteral("/a");
    // Within quotes the comma does not split, so this is one text starting with /a and not a list
    // whose second item is serialised.
    QTest::newRow("inside one quoted text")
        << QByteArray("recentDir=\"/a, @Variant(x)\"") << QStringLiteral("/a, @Variant(x)");
    QTest::newRow("in a key") << QByteArray("recentDir=/a\n@Variant(x)=1") << QStringLiteral("/a");
    // These forms build plain values only: no reason to refuse the file.
    QTest::newRow("other forms")
        << QByteArray("recentDir=/a\nb=@ByteArray(x)\nr=@Rect(1 2 3 4)\ns=@Size(1 2)\np=@Point(1 2)\n"
                      "t=@String(x)\ni=@Invalid()")
        << QStringLiteral("/a");
}

// A value that merely contains text like a serialised one is read, and written back, as always.
void TestSettings::textThatOnlyLooksSerialisedIsRead() {
    QFETCH(QByteArray, lines);
    QFETCH(QString, recentDir);
    writeFile(QStringLiteral("setting.ini"), "[Others]\nfirstStart=0\n\n[Recent]\n" + lines + "\n");
    CoutCapture err(std::cerr);
    // The first round reads the hand-written file and writes it back; the second reads what
    // QSettings made of it. A text such as @Variant(x) must survive that with its at sign escaped,
    // or the program would refuse its own file at the next start.
    for (int start = 1; start <= 2; ++start) {
        Settings settings;
        QCOMPARE(err.text(), QString());
        QVERIFY(settings.conf());
        QCOMPARE(settings.firstStart(), 0);
        QCOMPARE(settings.recentDir(), recentDir);
        settings.conf()->sync();
        QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), recentDir);
    }
}

// A folder whose name starts like a serialised value, chosen and then read at the next start.
void TestSettings::folderNamedLikeASerialisedValue() {
    const QString folder = QStringLiteral("@Variant(x)");
    QVERIFY(QDir::current().mkdir(folder));
    CoutCapture err(std::cerr);
    {
        Settings settings;
        settings.setRecentDir(folder);
    }
    QFile file(QStringLiteral("setting.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes show the doubled at sign, which reading through QSettings would hide.
    QVERIFY(file.readAll().contains("\nrecentDir=@@Variant(x)\n"));
    {
        Settings settings;
        QCOMPARE(err.text(), QString());
        QVERIFY(settings.conf());
        QCOMPARE(settings.firstStart(), 1);
        QCOMPARE(settings.recentDir(), folder);
        QCOMPARE(QFileInfo(settings.recentDir()).absoluteFilePath(),
                 QDir::current().absoluteFilePath(folder));
        QVERIFY(QFileInfo(settings.recentDir()).isDir());
        // Writing one key rewrites the whole file, so the folder's name has to be escaped again
        // although just the flag changed; the comparisons below check both keys.
        settings.setFirstStart(0);
    }
    QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), folder);
    QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QStringLiteral("0"));
}

// A settings object assigned to `conf` later is written through as always.
void TestSettings::confAssignedAfterARefusedFile() {
    QVERIFY(QDir::current().mkdir(QStringLiteral("setting.ini")));
    CoutCapture err(std::cerr);
    Settings settings;
    auto *other = new QSettings(QStringLiteral("other.ini"), QSettings::IniFormat);
    // After the refusal conf is null, and assigning an object gives the setters somewhere to write
    // again. The folder named setting.ini is still not touched.
    settings.setValue(QStringLiteral("conf"), QVariant::fromValue(other));
    settings.setFirstStart(0);
    QCOMPARE(other->value(QStringLiteral("Others/firstStart")), QVariant(0));
    QVERIFY(QFileInfo(QStringLiteral("setting.ini")).isDir());
}

// Numbers are cut toward zero and then tested: 0.5 and -0.9 become 0, 1.5 becomes 1. NaN, infinity
// and 1e300 have no whole number and give 1. Text has to be a whole number, so "0.0" and "0_0"
// give 1, and a byte array gives 1 even where the same text would give 0. No row throws, not even
// the list or the empty variant.
void TestSettings::assignFirstStart_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << QVariant(0) << 0;
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << 0;
    QTest::newRow("1") << QVariant(1) << 1;
    QTest::newRow("7") << QVariant(7) << 1;
    QTest::newRow("-1") << QVariant(-1) << 1;
    QTest::newRow("longlong 0") << QVariant(qlonglong(0)) << 0;
    QTest::newRow("ulonglong max") << QVariant(std::numeric_limits<qulonglong>::max()) << 1;
    QTest::newRow("true") << QVariant(true) << 1;
    QTest::newRow("false") << QVariant(false) << 0;
    QTest::newRow("0.5 cut to 0") << QVariant(0.5) << 0;
    QTest::newRow("-0.9 cut to 0") << QVariant(-0.9) << 0;
    QTest::newRow("1.5") << QVariant(1.5) << 1;
    QTest::newRow("1e300") << QVariant(1e300) << 1;
    QTest::newRow("nan") << QVariant(std::nan("")) << 1;
    QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity()) << 1;
    QTest::newRow("float 0.25") << QVariant(0.25f) << 0;
    QTest::newRow("text 00") << QVariant(QStringLiteral("00")) << 0;
    QTest::newRow("text blanks") << QVariant(QStringLiteral(" \t0 \n")) << 0;
    QTest::newRow("text 2") << QVariant(QStringLiteral("2")) << 1;
    QTest::newRow("text -1") << QVariant(QStringLiteral("-1")) << 1;
    QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << 1;
    QTest::newRow("text empty") << QVariant(QString()) << 1;
    QTest::newRow("text 0.0") << QVariant(QStringLiteral("0.0")) << 1;
    QTest::newRow("text 0_0") << QVariant(QStringLiteral("0_0")) << 1;
    QTest::newRow("no value") << QVariant() << 1;
    QTest::newRow("list") << QVariant(QVariantList{0}) << 1;
    QTest::newRow("bytes") << QVariant(QByteArray("0")) << 1;
}

void TestSettings::assignFirstStart() {
    QFETCH(QVariant, value);
    QFETCH(int, stored);
    Settings settings;
    // Stores the opposite value first, so the comparisons below cannot pass on a value that was
    // there already.
    settings.setFirstStart(stored == 0 ? 1 : 0);
    settings.setFirstStart(value);
    QCOMPARE(settings.value(QStringLiteral("firstStart")), QVariant(stored));
    QCOMPARE(settings.firstStart(), stored);
    // Handed to the file at once.
    QCOMPARE(settings.conf()->value(QStringLiteral("Others/firstStart")), QVariant(stored));
    settings.conf()->sync();
    QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QString::number(stored));
    // The generic setter follows the same rule.
    settings.setValue(QStringLiteral("firstStart"), value);
    QCOMPARE(settings.firstStart(), stored);
}

// A number from 0 to 1, both ends included, is kept as a double; anything else that is a number or
// a text becomes 0.5. So "1e-1" gives 0.1 and int 1 gives 1.0, while "1.5", int 2, "abc" and NaN
// give 0.5. The fall-back replaces an outlying value; it is not clamped to the nearer end.
void TestSettings::parseSpeed_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("text 0.25") << QVariant(QStringLiteral("0.25")) << 0.25;
    QTest::newRow("text blanks") << QVariant(QStringLiteral("  0.75 ")) << 0.75;
    QTest::newRow("text 1e-1") << QVariant(QStringLiteral("1e-1")) << 0.1;
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << 0.0;
    QTest::newRow("int 1") << QVariant(1) << 1.0;
    QTest::newRow("int 0") << QVariant(0) << 0.0;
    QTest::newRow("true") << QVariant(true) << 1.0;
    QTest::newRow("0.3") << QVariant(0.3) << 0.3;
    QTest::newRow("text 1.5") << QVariant(QStringLiteral("1.5")) << 0.5;
    QTest::newRow("text -0.1") << QVariant(QStringLiteral("-0.1")) << 0.5;
    QTest::newRow("text nan") << QVariant(QStringLiteral("nan")) << 0.5;
    QTest::newRow("text inf") << QVariant(QStringLiteral("inf")) << 0.5;
    QTest::newRow("text abc") << QVariant(QStringLiteral("abc")) << 0.5;
    QTest::newRow("text empty") << QVariant(QString()) << 0.5;
    QTest::newRow("int 2") << QVariant(2) << 0.5;
    QTest::newRow("nan") << QVariant(std::nan("")) << 0.5;
    QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity()) << 0.5;
}

void TestSettings::parseSpeed() {
    QFETCH(QVariant, value);
    QFETCH(double, stored);
    Settings settings;
    settings.conf()->sync();
    // The keys are listed after the start has written its own and before the setter runs, so a key
    // added for parseSpeed would show as a difference.
    const QStringList keys = settings.conf()->allKeys();
    settings.setValue(QStringLiteral("parseSpeed"), value);
    const QVariant result = settings.value(QStringLiteral("parseSpeed"));
    // Checked apart from the value, because an int 1 compares equal to 1.0 and would hide that the
    // input was stored without conversion.
    QCOMPARE(result.typeId(), QMetaType::Double);
    QCOMPARE(result.toDouble(), stored);
    // Never reaches the file.
    QCOMPARE(settings.conf()->allKeys(), keys);
}

// Numbers are cut toward zero, 2.9 to 2 and -2.9 to -2, but a text must be a whole number, so
// "2.9" falls back to 500. So do NaN and values beyond 64 bits such as 1e30. There is no lower
// limit: -100000 is stored as given.
void TestSettings::timeouts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qlonglong>("stored");
    for (const QString &name : {QStringLiteral("preloadTimeout"), QStringLiteral("encodeTimeout")}) {
        // Returns a pointer because a plain lambda return type would drop the reference from
        // newRow(), and QTestData cannot be copied.
        const auto row = [&](const char *label) {
            return &QTest::newRow(qPrintable(name + QLatin1Char(' ') + QLatin1String(label)));
        };
        *row("text 750") << name << QVariant(QStringLiteral("750")) << 750LL;
        *row("2.9 cut") << name << QVariant(2.9) << 2LL;
        *row("-2.9 cut") << name << QVariant(-2.9) << -2LL;
        *row("text -3") << name << QVariant(QStringLiteral("-3")) << -3LL;
        *row("text blanks") << name << QVariant(QStringLiteral(" +12 ")) << 12LL;
        *row("int -100000") << name << QVariant(-100000) << -100000LL;
        *row("true") << name << QVariant(true) << 1LL;
        *row("text abc") << name << QVariant(QStringLiteral("abc")) << 500LL;
        *row("text 2.9") << name << QVariant(QStringLiteral("2.9")) << 500LL;
        *row("text empty") << name << QVariant(QString()) << 500LL;
        *row("text too big") << name << QVariant(QStringLiteral("99999999999999999999")) << 500LL;
        *row("nan") << name << QVariant(std::nan("")) << 500LL;
        *row("1e30") << name << QVariant(1e30) << 500LL;
    }
}

void TestSettings::timeouts() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(qlonglong, stored);
    Settings settings;
    settings.conf()->sync();
    const QStringList keys = settings.conf()->allKeys();
    settings.setValue(name, value);
    QCOMPARE(settings.value(name).toLongLong(), stored);
    QCOMPARE(settings.conf()->allKeys(), keys);
}

// The counterpart of the fall-back rows: a text that is no number quietly gives the default, but
// an empty variant, a list or a map is the wrong type and throws.
void TestSettings::typeErrorKeepsTheOldValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("good");
    QTest::addColumn<QVariant>("bad");
    for (const char *name : {"parseSpeed", "preloadTimeout", "encodeTimeout"}) {
        const QString n = QString::fromLatin1(name);
        const QVariant good = n == QLatin1String("parseSpeed") ? QVariant(0.25) : QVariant(qlonglong(750));
        QTest::newRow(qPrintable(n + QStringLiteral(" no value"))) << n << good << QVariant();
        QTest::newRow(qPrintable(n + QStringLiteral(" list"))) << n << good << QVariant(QVariantList{1});
        QTest::newRow(qPrintable(n + QStringLiteral(" map"))) << n << good << QVariant(QVariantMap{});
    }
}

void TestSettings::typeErrorKeepsTheOldValue() {
    QFETCH(QString, name);
    QFETCH(QVariant, good);
    QFETCH(QVariant, bad);
    Settings settings;
    // Nothing has been stored under the name so far. The failed call must not leave the default
    // behind, so the read that follows has to fail as well.
    QVERIFY_THROWS_EXCEPTION(TypeError, settings.setValue(name, bad));
    QVERIFY_THROWS_EXCEPTION(AttributeError, settings.value(name));
    settings.setValue(name, good);
    // The second failure comes with a value in place, and that value has to come through
    // unchanged.
    QVERIFY_THROWS_EXCEPTION(TypeError, settings.setValue(name, bad));
    QCOMPARE(settings.value(name), good);
}

void TestSettings::plainNamesStayUnchanged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    for (const char *name :
         {"language", "cmdLanguage", "fontFamily", "recentSavFile", "encodeCacheDir", "rawHevcExt"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QVariant(QStringLiteral(" 任意 text "));
        QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" list")))
            << QString::fromLatin1(name) << QVariant(QVariantList{1, QStringLiteral("a")});
        // A name stored with an empty variant is not the same as a name never stored: reading it
        // returns the empty variant, whereas a name never stored throws AttributeError.
        QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" no value")))
            << QString::fromLatin1(name) << QVariant();
    }
}

void TestSettings::plainNamesStayUnchanged() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Settings settings;
    settings.conf()->sync();
    const QStringList keys = settings.conf()->allKeys();
    CoutCapture out;
    settings.setValue(name, value);
    QCOMPARE(settings.value(name), value);
    // Variants of different numeric types can compare equal, so the type is compared separately to
    // prove that nothing was converted.
    QCOMPARE(settings.value(name).typeId(), value.typeId());
    QCOMPARE(out.text(), QString());
    QCOMPARE(settings.conf()->allKeys(), keys);
}

// Several of these names, such as autoLoadSav and cacheMethod, appear in defaults(), yet the
// setter does not accept them. Names are case-sensitive, hence recentdir and FirstStart, and the
// empty name is unknown too.
void TestSettings::unknownNamePrintsAndStoresNothing_data() {
    QTest::addColumn<QString>("name");
    for (const char *name : {"autoLoadSav", "loadVideoCmd", "rememberRecentDir", "cacheMethod", "preload",
                             "default", "key_section", "language_codes", "recentdir", "FirstStart", "x y"})
        QTest::newRow(name) << QString::fromLatin1(name);
    QTest::newRow("empty") << QString();
}

void TestSettings::unknownNamePrintsAndStoresNothing() {
    QFETCH(QString, name);
    Settings settings;
    settings.conf()->sync();
    const QStringList keys = settings.conf()->allKeys();
    {
        CoutCapture out;
        // A map would make parseSpeed or a timeout throw TypeError. For an unknown name the
        // printed line is all that happens, whatever the value.
        settings.setValue(name, QVariantMap{{QStringLiteral("a"), 1}});
        QCOMPARE(out.text(), QStringLiteral("key='%1'错误\n").arg(name));
    }
    QVERIFY_THROWS_EXCEPTION(AttributeError, settings.value(name));
    QCOMPARE(settings.conf()->allKeys(), keys);
    // The tables still have the 10 defaults and the 2 file keys, so the unknown name was not added
    // to either.
    QCOMPARE(settings.defaults().size(), 10);
    QCOMPARE(settings.key_section().size(), 2);
}

// Reading never consults defaults(): parseSpeed and preloadTimeout have entries there and still
// throw until something is stored. The setters use those values as fall-backs; value() does not.
void TestSettings::readingAnUnstoredNameFails() {
    Settings settings;
    for (const char *name : {"parseSpeed", "preloadTimeout", "language", "autoLoadSav", "default"}) {
        try {
            settings.value(QString::fromLatin1(name));
            QFAIL("no error");
        } catch (const AttributeError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("'Settings' object has no attribute '%1'").arg(QLatin1String(name)));
        }
    }
}

void TestSettings::defaultsAreFreshCopies() {
    Settings settings;
    // The table is a list of pairs and its order is part of the comparison. The indexes used below
    // depend on it: 6 is preloadTimeout, 8 is parseSpeed and 9 is rawHevcExt.
    const Settings::Table expected{
        {QStringLiteral("firstStart"), 1},       {QStringLiteral("autoLoadSav"), 1},
        {QStringLiteral("loadVideoCmd"), 0},     {QStringLiteral("rememberRecentDir"), 1},
        {QStringLiteral("cacheMethod"), 0},      {QStringLiteral("preload"), 1},
        {QStringLiteral("preloadTimeout"), 500}, {QStringLiteral("encodeTimeout"), 500},
        {QStringLiteral("parseSpeed"), 0.5},     {QStringLiteral("rawHevcExt"), QStringLiteral("h265")},
    };
    Settings::Table first = settings.defaults();
    QCOMPARE(first, expected);
    QCOMPARE(first.at(8).second.typeId(), QMetaType::Double);
    QCOMPARE(first.at(9).second.typeId(), QMetaType::QString);
    QCOMPARE(first.at(6).second.typeId(), QMetaType::Int);

    // Changes values and then empties the copy, so a table shared with the object would show up
    // either in the next comparison or in the fall-backs checked after it.
    first[8].second = 0.9;
    first[0].second = 0;
    first.clear();
    QCOMPARE(settings.defaults(), expected);
    // The setter's fall-backs are untouched too.
    settings.setValue(QStringLiteral("parseSpeed"), QStringLiteral("abc"));
    QCOMPARE(settings.value(QStringLiteral("parseSpeed")), QVariant(0.5));
    settings.setFirstStart(QStringLiteral("yes"));
    QCOMPARE(settings.firstStart(), 1);
}

void TestSettings::keySectionIsAFreshCopy() {
    Settings settings;
    const Settings::KeySection expected{{QStringLiteral("recentDir"), QStringLiteral("Recent/recentDir")},
                                        {QStringLiteral("firstStart"), QStringLiteral("Others/firstStart")}};
    Settings::KeySection first = settings.key_section();
    QCOMPARE(first, expected);
    // Redirects one key and adds another in the copy. If the setters used this table, recentDir
    // would land under Elsewhere and parseSpeed would reach the file; the last three checks rule
    // that out.
    first[0].second = QStringLiteral("Elsewhere/dir");
    first.append({QStringLiteral("parseSpeed"), QStringLiteral("Others/parseSpeed")});
    QCOMPARE(settings.key_section(), expected);
    settings.setRecentDir(QStringLiteral("/r"));
    settings.setValue(QStringLiteral("parseSpeed"), 0.3);
    QCOMPARE(settings.conf()->value(QStringLiteral("Recent/recentDir")), QVariant(QStringLiteral("/r")));
    QVERIFY(!settings.conf()->contains(QStringLiteral("Elsewhere/dir")));
    QVERIFY(!settings.conf()->contains(QStringLiteral("Others/parseSpeed")));
}

void TestSettings::languageCodesIsOneMap() {
    Settings settings;
    const QMap<QString, QString> expected{{QStringLiteral("zh_CN"), QStringLiteral("简体中文")},
                                          {QStringLiteral("eng"), QStringLiteral("English")}};
    // A reference this time, unlike defaults() and key_section(): the map is shared by all
    // Settings objects, and a change made here is seen through each of them.
    QMap<QString, QString> &first = settings.language_codes();
    QCOMPARE(first, expected);
    QCOMPARE(&settings.language_codes(), &first);
    first.insert(QStringLiteral("ja"), QStringLiteral("日本語"));
    Settings other;
    QCOMPARE(other.language_codes().value(QStringLiteral("ja")), QStringLiteral("日本語"));
    // The map outlives this test, so the added entry has to be taken out again or later readers in
    // the same process would find it.
    first.remove(QStringLiteral("ja"));
    QCOMPARE(Settings::language_codes(), expected);
}

void TestSettings::confCanBeReplaced() {
    Settings settings;
    settings.setFirstStart(0);
    // A QPointer turns null when its object is destroyed, which makes the release visible without
    // touching freed memory.
    QPointer<QSettings> old = settings.conf();
    // Created without a parent and handed over by the assignment: when another value takes its
    // place, Settings deletes the old object, so callers must not delete it or keep using it.
    auto *other = new QSettings(QStringLiteral("other.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("conf"), QVariant::fromValue(other));
    QVERIFY(old.isNull()); // released
    QCOMPARE(settings.conf(), other);
    QCOMPARE(settings.value(QStringLiteral("conf")).value<QObject *>(), other);
    other->sync();
    // Assigning does not copy the current values over. The new file comes into being with the
    // first setter that writes a key.
    QVERIFY(!QFileInfo::exists(QStringLiteral("other.ini"))); // the assignment wrote nothing

    settings.setRecentDir(QStringLiteral("/new/dir"));
    settings.setFirstStart(1);
    other->sync();
    QSettings otherFile(QStringLiteral("other.ini"), QSettings::IniFormat);
    QCOMPARE(otherFile.value(QStringLiteral("Recent/recentDir")).toString(), QStringLiteral("/new/dir"));
    QCOMPARE(otherFile.value(QStringLiteral("Others/firstStart")).toString(), QStringLiteral("1"));
    // The first file keeps what it had before the exchange; later writes go to the new object
    // alone.
    QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), QDir::currentPath());
    QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QStringLiteral("0"));

    // Storing the same object again keeps it alive.
    settings.setValue(QStringLiteral("conf"), QVariant::fromValue(other));
    QCOMPARE(settings.conf(), other);
    settings.setFirstStart(0);
    QCOMPARE(other->value(QStringLiteral("Others/firstStart")), QVariant(0));
}

// Stored like any plain value; the next write of a file key stores its value and then fails.
void TestSettings::confThatIsNoQSettings() {
    Settings settings;
    QPointer<QSettings> old = settings.conf();
    settings.setValue(QStringLiteral("conf"), QStringLiteral("not a settings object"));
    // The old object is released even though what replaces it is no settings object, so the
    // pointer obtained earlier is dead here too.
    QVERIFY(old.isNull());
    QCOMPARE(settings.conf(), nullptr);
    QCOMPARE(settings.value(QStringLiteral("conf")), QVariant(QStringLiteral("not a settings object")));
    // The value is stored before the write is tried, so the exception does not mean that nothing
    // changed: the new folder is already in effect.
    QVERIFY_THROWS_EXCEPTION(AttributeError, settings.setRecentDir(QStringLiteral("/x")));
    QCOMPARE(settings.recentDir(), QStringLiteral("/x"));
    QVERIFY_THROWS_EXCEPTION(AttributeError, settings.setFirstStart(0));
    QCOMPARE(settings.firstStart(), 0);
    // Names without a file key are unaffected.
    settings.setValue(QStringLiteral("parseSpeed"), 0.2);
    QCOMPARE(settings.value(QStringLiteral("parseSpeed")), QVariant(0.2));
}

// Every write is on disk when the setter returns: nothing is left for Qt to write later, from the
// event loop or at exit, where it would wait on its lock without end.
void TestSettings::writesReachTheFileAtOnce() {
    Settings settings;
    // No sync() is called in this test, and the raw bytes are read, since another QSettings would
    // also show values that are still waiting in memory.
    QVERIFY(fileBytes(QStringLiteral("setting.ini")).contains("[Others]\nfirstStart=1\n"));
    QVERIFY(fileBytes(QStringLiteral("setting.ini"))
                .contains("\nrecentDir=" + QDir::currentPath().toUtf8() + '\n'));
    settings.setFirstStart(0);
    QVERIFY(fileBytes(QStringLiteral("setting.ini")).contains("[Others]\nfirstStart=0\n"));
    settings.setRecentDir(QStringLiteral("/chosen"));
    QVERIFY(fileBytes(QStringLiteral("setting.ini")).contains("[Recent]\nrecentDir=/chosen\n"));
    settings.setValue(QStringLiteral("conf"),
                      QVariant::fromValue(new QSettings(QStringLiteral("other.ini"), QSettings::IniFormat)));
    settings.setFirstStart(1);
    // The whole file is compared: just the key that was set is in it, without the folder chosen
    // earlier.
    QCOMPARE(fileBytes(QStringLiteral("other.ini")), QByteArray("[Others]\nfirstStart=1\n"));
}

void TestSettings::lockQtCannotClearAfterStart_data() {
    QTest::addColumn<QString>("file"); // the file `conf` writes
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("refused");
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<QByteArray>("written"); // in the file after the next write
    // Both values are 0, so the second write has to reach the file although the value in memory no
    // longer changes. A setter that skipped equal values would leave the file behind.
    QTest::newRow("first-start flag, when the notice is closed")
        << "setting.ini"
        << "firstStart" << QVariant(0) << QVariant(0) << QByteArray("\nfirstStart=0\n");
    QTest::newRow("folder chosen in the file dialog")
        << "setting.ini"
        << "recentDir" << QVariant(QStringLiteral("/chosen")) << QVariant(QStringLiteral("/chosen/again"))
        << QByteArray("\nrecentDir=/chosen/again\n");
    QTest::newRow("settings object assigned later")
        << "other.ini"
        << "firstStart" << QVariant(0) << QVariant(0) << QByteArray("\nfirstStart=0\n");
}

// A stale lock that Qt cannot clear (another process holds a file lock on it) made after the settings
// were read, as another user may in a shared folder: the write gives up after about a second, says so,
// and leaves the file and the lock alone; the value lives on in memory. Once Qt may clear the lock
// again, the next write is made. Nothing is left for the event loop or the end either.
void TestSettings::lockQtCannotClearAfterStart() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QVariant, refused);
    QFETCH(QVariant, next);
    QFETCH(QByteArray, written);
    // QSettings guards an INI file with a lock file of the same name plus .lock, in the same
    // folder.
    const QString lock = file + QStringLiteral(".lock");
    CoutCapture err(std::cerr);
    // The start writes setting.ini while no lock exists yet, so it succeeds and prints nothing;
    // the lock is made afterwards.
    auto settings = std::make_unique<Settings>();
    if (file != QLatin1String("setting.ini"))
        settings->setValue(QStringLiteral("conf"),
                           QVariant::fromValue(new QSettings(file, QSettings::IniFormat)));
    fixtures::makeStaleLock(lock);
    // The fixture reports its failures through Qt Test, which does not stop the caller, so the
    // test has to look and return by itself.
    if (QTest::currentTestFailed())
        return;
    const QString before = describe(file);
    const QStringList beforeEntries = entries();
    // Held by pointer so that the lock can be let go in the middle of the test.
    auto holder = std::make_unique<fixtures::LockHolder>(lock);
    QVERIFY(holder->holding());

    QElapsedTimer timer;
    timer.start();
    settings->setValue(name, refused);
    // The setter is expected to wait about a second; five leave room for a slow machine and still
    // fail if it waits for the lock to go away.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    const QString line =
        QStringLiteral("%1 被占用且无法清除，本次未写入 %2，设置只保存在内存中\n").arg(lock, file);
    QCOMPARE(err.text(), line);
    QCOMPARE(settings->value(name), refused);
    // QSettings posts itself an event to write changes later. Delivering the events here would
    // bring such a write about if the refused value had been handed to Qt.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(describe(file), before);
    QCOMPARE(entries(), beforeEntries);

    holder.reset();
    settings->setValue(name, next);
    QCOMPARE(err.text(), line);
    QVERIFY2(fileBytes(file).contains(written), fileBytes(file).constData());
    // The stale lock was cleared to make the write and the new one was removed after it, so no
    // lock remains.
    QVERIFY(!QFileInfo::exists(lock));

    // What was written is all there was to write: with the lock held again, the end waits on nothing.
    fixtures::makeStaleLock(lock);
    holder = std::make_unique<fixtures::LockHolder>(lock);
    QVERIFY(holder->holding());
    const QString after = describe(file);
    timer.restart();
    QCoreApplication::sendPostedEvents();
    // Destroying the object destroys its QSettings, which writes out whatever is still pending and
    // would wait for the held lock. A quick end shows that nothing was pending.
    settings.reset();
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(describe(file), after);
    QCOMPARE(err.text(), line);
}

// Needs effective root, since it gives a folder away to another user. The ids are meaningful only
// after true is returned. A failing step gives false as well, so callers skip their test instead
// of failing. QTemporaryDir makes its folder for its owner alone, hence the wider mode.
bool TestSettings::enterHomeOfNobody(uid_t *uid, gid_t *gid) {
    if (::geteuid() != 0 || !fixtures::nobodyIds(uid, gid))
        return false;
    // Everyone may pass through the test's folder; the user's own folder is within it.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    return ::chmod(encoded(m_dir->path()).constData(), 0755) == 0 && QDir().mkdir(home) &&
           ::chown(encoded(home).constData(), *uid, *gid) == 0 && QDir::setCurrent(home);
}

void TestSettings::givenUpWhereQtCannotWrite_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("read-only, as unpacked") << "read-only" << QStringLiteral("setting.ini 不可写入");
    QTest::newRow("root's, after one start as root") << "root's" << QStringLiteral("setting.ini 不可写入");
    // In a folder with the sticky bit, an entry can be renamed or deleted only by its owner, the
    // folder's owner or root. QSettings replaces the file by renaming a new one over it, so being
    // allowed to write the file's bytes does not help.
    QTest::newRow("link to another user's file in his sticky folder")
        << "sticky" << QStringLiteral("setting.ini 所在文件夹设有粘滞位，而文件与文件夹都不属于本用户");
}

// A settings file that Qt could open but never replace, as an ordinary user meets it: every write
// (the one at start-up, the first-start flag, a folder chosen in a dialog) says why and hands Qt
// nothing, so the file stays as it was and nothing is left for Qt to write later under a lock it
// waits on without end.
void TestSettings::givenUpWhereQtCannotWrite() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    uid_t uid;
    gid_t gid;
    if (!enterHomeOfNobody(&uid, &gid))
        QSKIP("only root can act as the user nobody here");
    QString file = QStringLiteral("setting.ini");
    if (kind == QLatin1String("sticky")) {
        const QString shared = m_dir->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        // 0777 lets everyone create files here and 01000 is the sticky bit, which keeps users from
        // replacing each other's.
        QCOMPARE(::chmod(encoded(shared).constData(), 01777), 0);
        file = shared + QStringLiteral("/other.ini");
        writeFile(file, SOME_SETTINGS);
        // Writable by all, so the sticky bit remains the one obstacle in this row.
        QCOMPARE(::chmod(encoded(file).constData(), 0666), 0);
        QVERIFY(QFile::link(file, QStringLiteral("setting.ini")));
        // lchown changes the link itself; chown would follow it and give away the target, which
        // has to stay another user's file.
        QCOMPARE(::lchown("setting.ini", uid, gid), 0);
    } else {
        writeFile(file, SOME_SETTINGS);
        if (kind == QLatin1String("read-only")) {
            // The file is nobody's own but read-only. In the row for root's file this step is
            // skipped, so it stays owned by root.
            QCOMPARE(::chown("setting.ini", uid, gid), 0);
            QCOMPARE(::chmod("setting.ini", 0444), 0);
        }
    }
    const QString before = describe(file);
    const QStringList beforeEntries = entries();
    const QString line = why + GIVEN_UP;

    CoutCapture err(std::cerr);
    // Switches only after the setup, which needs root to change owners. Being declared after the
    // capture, it is undone before standard error is restored.
    fixtures::AsNobody nobody;
    QVERIFY(nobody.active());
    auto settings = std::make_unique<Settings>();
    // The start could read the file, as the next two checks show; the line comes from the write
    // that follows the reading.
    QCOMPARE(err.text(), line);
    QCOMPARE(settings->firstStart(), 1);
    QCOMPARE(settings->recentDir(), QStringLiteral("/some/where"));
    settings->setFirstStart(0);
    settings->setRecentDir(QStringLiteral("/chosen"));
    // One line for the start and one for each of the two setters.
    QCOMPARE(err.text(), line + line + line);
    QCOMPARE(settings->firstStart(), 0);
    QCOMPARE(settings->recentDir(), QStringLiteral("/chosen"));
    QCOMPARE(describe(file), before);
    QCOMPARE(entries(), beforeEntries);

    // Another process takes the lock now and keeps it.
    fixtures::makeStaleLock(QStringLiteral("setting.ini.lock"));
    if (QTest::currentTestFailed())
        return;
    fixtures::LockHolder holder(QStringLiteral("setting.ini.lock"));
    QVERIFY(holder.holding());
    // If ending the object did wait on the lock, it would be let go after 6 seconds, and the limit
    // of 3 seconds below would fail the test instead of hanging it.
    const Watchdog watchdog(holder, std::chrono::seconds(6));
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop for two seconds, time enough for a delayed write to start, and leaves
    // one second of the limit for the destruction.
    QTest::qWait(2000);
    settings.reset();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    // Still holding means the watchdog did not have to step in, so the quick end is not owed to a
    // released lock.
    QVERIFY(holder.holding());
    QCOMPARE(describe(file), before);
    QCOMPARE(err.text(), line + line + line);
}

// A disk with room for Qt's lock but not for one more block: Qt 6.4 would rename an empty file over
// the settings. The write is given up instead, and the file keeps its bytes.
void TestSettings::nearlyFullDisk() {
    if (::geteuid() != 0)
        QSKIP("only root can mount a small file system here");
    const QString disk = m_dir->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(disk));
    // A file system of its own can be filled to the last block without disturbing the real disk.
    // Where mounting is not permitted, the test is skipped.
    if (::mount("tmpfs", encoded(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") !=
        0)
        QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") +
                         QString::fromLocal8Bit(std::strerror(errno))));
    // Runs on any return from here on, and before cleanup() deletes the folder. The working
    // directory is moved out first, and MNT_DETACH takes the mount out of the tree even if
    // something still has it open.
    const auto unmount = qScopeGuard([&] {
        QDir::setCurrent(m_dir->path());
        ::umount2(encoded(disk).constData(), MNT_DETACH);
    });
    QVERIFY(QDir::setCurrent(disk));
    const QByteArray content = "[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/some/where\n";
    writeFile(QStringLiteral("setting.ini"), content);
    // Filled a block at a time to the last one, then one block given back.
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'x');
    off_t size = 0;
    // A short or failed write means the disk is full. Just the complete blocks are counted, so
    // size is a multiple of 4096.
    while (::write(fd, block.constData(), block.size()) == block.size())
        size += block.size();
    QCOMPARE(::ftruncate(fd, size - block.size()), 0);
    ::close(fd);
    struct statvfs space {};
    QCOMPARE(::statvfs(".", &space), 0);
    // Holds the setup to its purpose: exactly one block of 4096 bytes is free, enough for a lock
    // file but not for the lock and a new settings file.
    QCOMPARE(qulonglong(space.f_bavail) * space.f_frsize, qulonglong(block.size()));

    // The 4 KiB left are below the 64 KiB that the message names, so every write in this test is
    // refused before Qt is involved.
    const QString line = QStringLiteral("setting.ini 所在磁盘剩余空间不足64 KiB") + GIVEN_UP;
    CoutCapture err(std::cerr);
    {
        Settings settings;
        QCOMPARE(err.text(), line);
        QCOMPARE(settings.firstStart(), 0);
        QCOMPARE(settings.recentDir(), QStringLiteral("/some/where"));
        settings.setRecentDir(QStringLiteral("/chosen"));
        QCOMPARE(err.text(), line + line);
        QCOMPARE(settings.recentDir(), QStringLiteral("/chosen"));
    }
    QCOMPARE(fileBytes(QStringLiteral("setting.ini")), content);
    // Neither a lock nor a temporary file was left on the disk. The outer parentheses keep the
    // comma in the braces from splitting the macro's arguments.
    QCOMPARE(entries(), (QStringList{QStringLiteral("filler"), QStringLiteral("setting.ini")}));
}

void TestSettings::folderNotWritable_data() {
    QTest::addColumn<bool>("lock"); // made by the folder's owner after the settings were read
    QTest::addColumn<QString>("line");
    QTest::newRow("no lock (pins)")
        << false << QStringLiteral("setting.ini.lock 无法创建，本次未写入 setting.ini，设置只保存在内存中\n");
    QTest::newRow("a lock its owner left since")
        << true << QStringLiteral("setting.ini.lock 无法删除，本次未写入 setting.ini，设置只保存在内存中\n");
}

// Where the user may not write the folder, no lock can be made and no lock there can be cleared: a
// write gives up at once, never after the second a lock that may yet go away is waited for.
void TestSettings::folderNotWritable() {
    QFETCH(bool, lock);
    QFETCH(QString, line);
    if (::geteuid() != 0)
        QSKIP("only root can act as the user nobody here");
    // Everyone may enter and read the folder, but only its owner, root, may create or delete in
    // it.
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    writeFile(QStringLiteral("setting.ini"), SOME_SETTINGS);
    // The file itself is writable by all, so a refusal can only come from the folder.
    QCOMPARE(::chmod("setting.ini", 0666), 0);
    const QString cannotMake =
        QStringLiteral("setting.ini.lock 无法创建，本次未写入 setting.ini，设置只保存在内存中\n");

    CoutCapture err(std::cerr);
    // Optional, so the test can become root again halfway to make the lock and then go back to
    // being nobody.
    std::optional<fixtures::AsNobody> nobody;
    nobody.emplace();
    QVERIFY(nobody->active());
    Settings settings;
    // The write made at the start already fails, since no lock file can be created here.
    QCOMPARE(err.text(), cannotMake);
    if (lock) {
        nobody.reset();
        fixtures::makeStaleLock(QStringLiteral("setting.ini.lock"));
        if (QTest::currentTestFailed())
            return;
        // Open to everyone, so only the folder keeps it.
        QCOMPARE(::chmod("setting.ini.lock", 0666), 0);
        nobody.emplace();
    }
    const QString before = describe(QStringLiteral("setting.ini"));
    const QStringList beforeEntries = entries();
    QElapsedTimer timer;
    timer.start();
    settings.setFirstStart(0);
    // Well below the second spent on a lock that may still go away, so a retry loop on this path
    // would fail the check.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    // The start adds the first line. The setter adds its own, and with a lock present that one
    // says the lock cannot be deleted, not that it cannot be created.
    QCOMPARE(err.text(), cannotMake + line);
    QCOMPARE(settings.firstStart(), 0);
    QCOMPARE(describe(QStringLiteral("setting.ini")), before);
    QCOMPARE(entries(), beforeEntries);
}

// The lock is cleared if at least one of the first three columns is true: the writer is root, the
// folder is his or the lock is his. The last row has none of them.
void TestSettings::lockInASharedFolderElsewhere_data() {
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("folderOurs");
    QTest::addColumn<bool>("lockOurs");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("another user's, in his sticky folder, as root (pins)") << true << false << false << true;
    QTest::newRow("ours, in another user's sticky folder (pins)") << false << false << true << true;
    QTest::newRow("another user's, in our sticky folder (pins)") << false << true << false << true;
    QTest::newRow("another user's, in his sticky folder") << false << false << false << false;
}

// A settings object over a file in a sticky folder that is not the working directory, with a stale
// lock there: cleared and written where the user may remove the lock (it or the folder is his, or he
// is root), refused at once where he may not.
void TestSettings::lockInASharedFolderElsewhere() {
    QFETCH(bool, asRoot);
    QFETCH(bool, folderOurs);
    QFETCH(bool, lockOurs);
    QFETCH(bool, cleared);
    uid_t uid;
    gid_t gid;
    if (::geteuid() != 0 || !fixtures::nobodyIds(&uid, &gid))
        QSKIP("only root can act as, or leave a lock of, the user nobody here");
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    const QString shared = m_dir->filePath(QStringLiteral("shared"));
    const QString file = shared + QStringLiteral("/other.ini");
    const QString lock = file + QStringLiteral(".lock");
    QVERIFY(QDir().mkdir(shared));
    fixtures::makeStaleLock(lock);
    if (QTest::currentTestFailed())
        return;
    // Root is "another user" to nobody, and nobody to root.
    const auto owner = [&](bool ours) { return ours == asRoot ? uid_t(0) : uid; };
    // The expression for the owner works out as follows: ours as root is 0, ours as nobody is his
    // uid, not ours as root is nobody's uid, and not ours as nobody is 0.
    QCOMPARE(::chown(encoded(shared).constData(), owner(folderOurs), 0), 0);
    QCOMPARE(::chmod(encoded(shared).constData(), 01777), 0);
    QCOMPARE(::chown(encoded(lock).constData(), owner(lockOurs), 0), 0);
    // Anyone may write the lock, so the sticky folder alone decides whether it can be removed.
    QCOMPARE(::chmod(encoded(lock).constData(), 0666), 0);
    const QString before = describe(lock);

    CoutCapture err(std::cerr);
    // Starts as root in the test's own folder, so setting.ini is written without trouble and no
    // line about it mixes with those of the shared file.
    Settings settings;
    settings.setValue(QStringLiteral("conf"), QVariant::fromValue(new QSettings(file, QSettings::IniFormat)));
    std::optional<fixtures::AsNobody> nobody;
    if (!asRoot) {
        nobody.emplace();
        QVERIFY(nobody->active());
    }
    QElapsedTimer timer;
    timer.start();
    // The first write through the assigned object, and so the first to meet the stale lock.
    settings.setFirstStart(0);
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    if (cleared) {
        QCOMPARE(err.text(), QString());
        QVERIFY2(fileBytes(file).contains("[Others]\nfirstStart=0\n"), fileBytes(file).constData());
        QVERIFY(!QFileInfo::exists(lock));
    } else {
        QCOMPARE(err.text(),
                 QStringLiteral("%1 无法删除，本次未写入 %2，设置只保存在内存中\n").arg(lock, file));
        QCOMPARE(describe(lock), before);
        // The refused write did not create the file either; the new value exists in memory alone.
        QVERIFY(!QFileInfo::exists(file));
    }
    QCOMPARE(settings.firstStart(), 0);
}

void TestSettings::writtenAsAnOrdinaryUser_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("file (pins)") << false;
    QTest::newRow("the user's own link to his file (pins)") << true;
}

// Where nothing stands in the way, an ordinary user's settings are written at once, through his
// own link to the file it leads to.
void TestSettings::writtenAsAnOrdinaryUser() {
    QFETCH(bool, link);
    uid_t uid;
    gid_t gid;
    if (!enterHomeOfNobody(&uid, &gid))
        QSKIP("only root can act as the user nobody here");
    // Taken on before the files are made, so the folder, the link and the settings file all belong
    // to nobody.
    fixtures::AsNobody nobody;
    QVERIFY(nobody.active());
    QString file = QStringLiteral("setting.ini");
    if (link) {
        QVERIFY(QDir::current().mkdir(QStringLiteral("conf")));
        file = QStringLiteral("conf/real.ini");
        QVERIFY(QFile::link(file, QStringLiteral("setting.ini")));
    }
    writeFile(file, SOME_SETTINGS);
    CoutCapture err(std::cerr);
    QElapsedTimer timer;
    timer.start();
    Settings settings;
    settings.setFirstStart(0);
    settings.setRecentDir(QStringLiteral("/chosen"));
    // Covers three writes, the one at the start and two from the setters, so none of them may have
    // waited on a lock.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(err.text(), QString());
    QCOMPARE(fileBytes(file), QByteArray("[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/chosen\n"));
    // The write has to go through the link to its target. Renaming a new file over setting.ini
    // would turn the link into a regular file and leave real.ini as it was.
    QCOMPARE(QFileInfo(QStringLiteral("setting.ini")).isSymLink(), link);
    // Replacing a file creates a new one, so the owner is checked again after the writes.
    QCOMPARE(QFileInfo(file).ownerId(), uid);
}

// An empty line marks the row in which the link is followed. In the others the link belongs to
// neither the writer nor root; with "own link", it is the second link of the chain that does.
void TestSettings::linkSwappedInAfterStart_data() {
    QTest::addColumn<bool>("asRoot");     // root runs in the user's folder; else the user runs
    QTest::addColumn<QString>("owner");   // of the link put in: "member" (of the group), "user" or "root"
    QTest::addColumn<QString>("through"); // reached through the writer's "own link" first, or the name of
                                          // a settings object "assigned" later
    QTest::addColumn<QString>("line");    // said at each write; none: followed and written
    const QString foreign = QStringLiteral("setting.ini 是其他用户的链接，本次未写入，设置只保存在内存中\n");
    QTest::newRow("another member's link to the user's private file")
        << false << "member" << QString() << foreign;
    QTest::newRow("the user's link to a private file of root's, root running in his folder")
        << true << "user" << QString() << foreign;
    QTest::newRow("the user's own link to another member's link")
        << false << "member"
        << "own link"
        << QStringLiteral("next.ini 是其他用户的链接，本次未写入 setting.ini，设置只保存在内存中\n");
    QTest::newRow("a settings object assigned later, named by another member's link")
        << false << "member"
        << "assigned" << QStringLiteral("other.ini 是其他用户的链接，本次未写入，设置只保存在内存中\n");
    QTest::newRow("a link root made for the user (pins)") << false << "root" << QString() << QString();
}

// A link put in once the start has written the settings, in a folder the user's group shares: only
// one of the writer's own or of root's is followed. Another user's gives every write up with the
// line, and the file it leads to (the writer's own, which its owner may not even read) stays as it was.
void TestSettings::linkSwappedInAfterStart() {
    QFETCH(bool, asRoot);
    QFETCH(QString, owner);
    QFETCH(QString, through);
    QFETCH(QString, line);
    uid_t uid;
    gid_t gid;
    uid_t member;
    gid_t memberGroup;
    if (!enterHomeOfNobody(&uid, &gid))
        QSKIP("only root can act as the user nobody here");
    if (!fixtures::memberIds(&member, &memberGroup))
        QSKIP("there is no third user to be another member of the group");
    QCOMPARE(::chown(".", uid, memberGroup), 0);
    // The group may write here, so another member could really put a link in. The 02000 bit makes
    // new entries take the folder's group.
    QCOMPARE(::chmod(".", 02775), 0);
    // "Own" is relative to who writes: in the row run as root, the user who owns the folder is the
    // other user.
    const uid_t writer = asRoot ? 0 : uid;
    const gid_t writerGroup = asRoot ? 0 : gid;
    const QString folder = m_dir->filePath(QStringLiteral("private"));
    const QString target = folder + QStringLiteral("/private.ini");
    QVERIFY(QDir().mkdir(folder));
    writeFile(target, SOME_SETTINGS);
    writeFile(QStringLiteral("setting.ini"), SOME_SETTINGS);
    for (const QString &path : {folder, target, QStringLiteral("setting.ini")})
        QCOMPARE(::chown(encoded(path).constData(), writer, writerGroup), 0);
    // Folder and target are closed to all but the writer and root, so the owner of the link could
    // not have reached the file himself.
    QCOMPARE(::chmod(encoded(folder).constData(), 0700), 0);
    QCOMPARE(::chmod(encoded(target).constData(), 0600), 0);

    CoutCapture err(std::cerr);
    std::optional<fixtures::AsNobody> nobody;
    // Used twice, for the start and for the later writes, with a return to root in between because
    // making links for other users needs it. As root it changes nothing and reports success.
    const auto actAsWriter = [&] {
        if (!asRoot)
            nobody.emplace();
        return asRoot || nobody->active();
    };
    QVERIFY(actAsWriter());
    // Runs while setting.ini is still a regular file of the writer's, so it succeeds; whatever is
    // checked at that moment does not cover the link put in later.
    Settings settings;
    QCOMPARE(err.text(), QString());
    nobody.reset();

    const QString name =
        through == QLatin1String("assigned") ? QStringLiteral("other.ini") : QStringLiteral("setting.ini");
    // The link is the entry whose owner is under test; the name is the one Settings writes to.
    // They differ in the "own link" row alone, where setting.ini leads to next.ini and that to
    // private.ini.
    const QString link = through == QLatin1String("own link") ? QStringLiteral("next.ini") : name;
    const uid_t linkOwner = owner == QLatin1String("member") ? member
                            : owner == QLatin1String("user") ? uid
                                                             : 0;
    const gid_t linkGroup = owner == QLatin1String("member") ? memberGroup
                            : owner == QLatin1String("user") ? gid
                                                             : 0;
    if (name == QLatin1String("setting.ini"))
        QVERIFY(QFile::remove(name));
    QVERIFY(QFile::link(target, link));
    // Again lchown, since following the link would change the owner of the private file instead.
    QCOMPARE(::lchown(encoded(link).constData(), linkOwner, linkGroup), 0);
    if (link != name) {
        QVERIFY(QFile::link(link, name));
        // The first link belongs to the writer, so looking at it alone would find nothing wrong:
        // each link on the way has to be checked.
        QCOMPARE(::lchown(encoded(name).constData(), writer, writerGroup), 0);
    }
    if (name != QLatin1String("setting.ini"))
        settings.setValue(QStringLiteral("conf"),
                          QVariant::fromValue(new QSettings(name, QSettings::IniFormat)));
    // Described as root here, and again as root at the end, so the private file's content is part
    // of both descriptions.
    const QString before = describe(target);

    QVERIFY(actAsWriter());
    settings.setFirstStart(0);
    settings.setRecentDir(QStringLiteral("/chosen"));
    nobody.reset();
    QCOMPARE(settings.firstStart(), 0);
    QCOMPARE(settings.recentDir(), QStringLiteral("/chosen"));
    // The link must still be there in all rows: a followed one is written through, and a refused
    // one is not replaced by a regular file.
    QVERIFY(QFileInfo(name).isSymLink());
    if (line.isEmpty()) {
        QCOMPARE(err.text(), QString());
        QCOMPARE(fileBytes(target), QByteArray("[Others]\nfirstStart=0\n\n[Recent]\nrecentDir=/chosen\n"));
    } else {
        // One line for each of the two setters; the start had nothing to report.
        QCOMPARE(err.text(), line + line);
        QCOMPARE(describe(target), before);
    }
}

void TestSettings::theOneInstance() {
    QVERIFY(!QFileInfo::exists(QStringLiteral("setting.ini")));
    // No other test here calls SETTINGS(), so this first call meets an empty folder and the
    // expected defaults are those of a first start. A call in an earlier test could leave an
    // instance tied to a folder that is gone.
    Settings &settings = SETTINGS();
    // A later call has to return the same object, not an equal one, so the addresses are compared.
    QCOMPARE(&SETTINGS(), &settings);
    QCOMPARE(settings.recentDir(), QDir::currentPath());
    QCOMPARE(settings.firstStart(), 1);
    settings.conf()->sync();
    QCOMPARE(fileValue(QStringLiteral("Others/firstStart")), QStringLiteral("1"));
    QCOMPARE(fileValue(QStringLiteral("Recent/recentDir")), QDir::currentPath());
}

// Supplies main() with an application object, which the event delivery in the tests needs. The
// include after it brings in the moc output, required because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
