/*
 * Tests the shared helpers: the recognition tables, the folder constants, icon, shadow and
 * centring functions, time and size formatting, stylesheet loading, and the language and
 * permission checks. Most functions are driven by rows from a matching _data slot, which the test
 * fetches by column name. The folder constants depend on the process's current directory, so
 * several tests change it to a temporary folder and go back to m_startDir, recorded once before
 * the first test. That return has to come before the temporary folder is destroyed, or the next
 * test would start in a directory that is gone.
 */
#include "common/data.h"
#include "common/errors.h"
#include "common/svgs.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <limits>
#include <unistd.h>

using Files = QList<QPair<QString, QByteArray>>;

namespace {

// What a load_css row expects: None for a normal return, Decode for a thrown DecodeError.
enum class Failure { None, Decode };

// Builds a small tree under root from name and content pairs. A name ending in a slash makes an
// empty folder, as "css/" does; any other name makes a file and whatever parent folders it needs.
// It stops at the first failure and returns false, leaving what was made before.
bool makeFiles(const QString &root, const Files &files) {
    for (const auto &[name, bytes] : files) {
        const QString path = root + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        // The result is not looked at here: if the parent folder cannot be made, opening the file
        // below fails and reports it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A short write counts as a failure too. The QFile closes at the end of each pass, so the
        // bytes are on disk before the caller reads them.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

// Lets a test column hold a Failure. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Failure)

class TestData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void fileTypes();
    void gameVersions();
    void recognition_data();
    void recognition();
    void directories();
    void noFolderIsCreated();

    void setIcon_data();
    void setIcon();
    void shadowTwice();
    void middlePosition_data();
    void middlePosition();
    void moveToMiddleOnThePrimaryScreen_data();
    void moveToMiddleOnThePrimaryScreen();
    void getTime();
    void formatTime_data();
    void formatTime();
    void getSizeOfCounts_data();
    void getSizeOfCounts();
    void getSizeOfFloats_data();
    void getSizeOfFloats();
    void getSizeOfOtherIntegerTypes();

    void loadCss_data();
    void loadCss();
    void loadCssSkipsUnreadableFiles();
    void checkLanguage_data();
    void checkLanguage();
    void checkPermission_data();
    void checkPermission();

private:
    // The directory the process started in. Tests that change the current directory return to this
    // one, and the folder tests compare WORK_DIR with it.
    QString m_startDir;
};

void TestData::initTestCase() {
    m_startDir = QDir::currentPath();
}

void TestData::fileTypes() {
    QCOMPARE(FILE_TYPES.size(), 1);
    QCOMPARE(FILE_TYPES.firstKey(), QStringLiteral("gba"));
    QCOMPARE(FILE_TYPES.value(QStringLiteral("gba")), QStringLiteral("GameBoy Advanced文件"));
    // Keys match exactly: neither upper case nor a leading dot is folded away, so a caller must
    // pass the bare lower-case suffix.
    QVERIFY(!FILE_TYPES.contains(QStringLiteral("GBA")));
    QVERIFY(!FILE_TYPES.contains(QStringLiteral(".gba")));
}

void TestData::gameVersions() {
    QCOMPARE(GAME_VERSIONS.size(), 2);
    QCOMPARE(GAME_VERSIONS.at(0), QByteArray::fromHex("5A45524F4D495353494F4E45424D5845"));
    // fromHex skips characters that are not hex digits, so the space in the text adds nothing and
    // the result is still 16 bytes. The twelfth byte is a NUL, which belongs to the identifier.
    QCOMPARE(GAME_VERSIONS.at(1), QByteArray::fromHex("4D4554524F4944345553410041 4D5445"));
    QCOMPARE(GAME_VERSIONS.at(0).size(), 16);
    QCOMPARE(GAME_VERSIONS.at(1).size(), 16);
}

void TestData::recognition_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("index");
    QTest::newRow("zero mission") << QByteArray("ZEROMISSIONE") + "BMXE" << 0;
    // The NUL is joined on as a separate one-byte array because a QByteArray built from a plain
    // literal stops at the first NUL; written inside the literal, it would cut off the last four
    // letters.
    QTest::newRow("fusion") << QByteArray("METROID4USA") + QByteArray(1, '\0') + "AMTE" << 1;
    QTest::newRow("zero mission, other region") << QByteArray("ZEROMISSIONEBMXP") << -1;
    QTest::newRow("zero mission, japanese code") << QByteArray("ZEROMISSIONEBMXJ") << -1;
    QTest::newRow("fusion, other region") << QByteArray("METROID4USA") + QByteArray(1, '\0') + "AMTP" << -1;
    // From here the rows come close to a valid identifier without being one: a space for the NUL,
    // a cut at the NUL, other letter case, one byte too many. Each must give -1.
    QTest::newRow("fusion padded with a space") << QByteArray("METROID4USA AMTE") << -1;
    QTest::newRow("fusion cut at the NUL") << QByteArray("METROID4USA") << -1;
    QTest::newRow("lower case") << QByteArray("zeromissionebmxe") << -1;
    QTest::newRow("one letter lower") << QByteArray("ZEROMISSIONEBMXe") << -1;
    QTest::newRow("17 bytes") << QByteArray("ZEROMISSIONEBMXE ") << -1;
}

void TestData::recognition() {
    QFETCH(QByteArray, header);
    QFETCH(int, index);
    // indexOf compares whole elements, so a header matches only if length, case and every byte
    // agree. The position found tells the games apart: 0 for the first entry, 1 for the second, -1
    // for neither.
    QCOMPARE(GAME_VERSIONS.indexOf(header), index);
}

void TestData::directories() {
    QVERIFY(WORK_DIR.isAbsolute());
    QCOMPARE(WORK_DIR.absolutePath(), m_startDir);
    QCOMPARE(WORK_DIR.path(), m_startDir);
    const struct {
        const QDir &dir;
        const char *name;
    } relative[] = {{TASK_DIR, "tasks"}, {LANGUAGE_DIR, "language"}, {CSS_DIR, "css"}};
    // The entries hold references, so the constants themselves are examined. cleanPath drops a
    // leading "./", which makes "./css" and "css" equally acceptable.
    for (const auto &entry : relative) {
        QVERIFY(entry.dir.isRelative());
        QCOMPARE(QDir::cleanPath(entry.dir.path()), QString::fromLatin1(entry.name));
    }
    // Resolved against the directory current at the time of use.
    QTemporaryDir other;
    QVERIFY(QDir::setCurrent(other.path()));
    QCOMPARE(CSS_DIR.absolutePath(), QDir(other.path()).absoluteFilePath(QStringLiteral("css")));
    // Goes back before the temporary folder is deleted at the end of the function.
    QVERIFY(QDir::setCurrent(m_startDir));
}

// Using the unit, the settings object included, leaves no folder behind.
void TestData::noFolderIsCreated() {
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    {
        // The inner block ends the life of the settings object before the folder is listed, so
        // anything written on its destruction is counted as well.
        Settings settings;
        QCOMPARE(load_css(), QString());
        QVERIFY(!TASK_DIR.exists() && !LANGUAGE_DIR.exists() && !CSS_DIR.exists());
        // A missing folder has status 0, and asking about it must not create it; the listing below
        // would show it.
        QCOMPARE(check_permission(QStringLiteral("./tasks")), 0);
    }
    const QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The listing is already taken, so the directory can be restored before the comparison, which
    // leaves the function if it fails.
    QVERIFY(QDir::setCurrent(m_startDir));
    QCOMPARE(entries, QStringList{QStringLiteral("setting.ini")});
}

void TestData::setIcon_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QSize>("size");
    QTest::newRow("empty") << QByteArray() << true << QSize();
    QTest::newRow("not an image") << QByteArray("hello") << true << QSize();
    QTest::newRow("broken svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"")
                                << true << QSize();
    // The viewBox is 2 by 3 units but width and height say 20 by 30, so the row tells whether the
    // icon takes its size from the outer attributes. An icon drawn at viewBox size would report 2
    // by 3.
    QTest::newRow("svg at its own size")
        << QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"30\" viewBox=\"0 0 2 3\">"
               "<path fill=\"#2867ce\" d=\"M0 0 H2 V3 H0 Z\"/></svg>")
        << false << QSize(20, 30);
    QTest::newRow("folder") << svgs::folder() << false << QSize(128, 128);
}

void TestData::setIcon() {
    QFETCH(QByteArray, data);
    QFETCH(bool, null);
    QFETCH(QSize, size);
    const QIcon icon = set_icon(data);
    QCOMPARE(icon.isNull(), null);
    // A null icon has no size or pixels to check, which is why the rejected rows leave the size
    // column empty. For the others exactly one size is expected, and the pixel in the middle, (10,
    // 15) for 20 by 30, proves that the drawing was really rendered.
    if (!null) {
        QCOMPARE(icon.availableSizes(), QList<QSize>{size});
        QCOMPARE(icon.pixmap(size).toImage().pixelColor(size.width() / 2, size.height() / 2),
                 QColor(0x28, 0x67, 0xce));
    }
}

void TestData::shadowTwice() {
    // Held by a unique_ptr so that the test can destroy the widget at a chosen moment and see what
    // becomes of the effect.
    auto widget = std::make_unique<QWidget>();
    shadow(widget.get());
    // QPointer turns null when its object is deleted. Setting a second effect makes Qt delete the
    // first, so a null pointer after the next call proves replacement, not a second effect beside
    // it.
    QPointer<QGraphicsEffect> first = widget->graphicsEffect();
    QVERIFY(first);
    shadow(widget.get());
    QVERIFY(first.isNull());
    QPointer<QGraphicsDropShadowEffect> effect =
        qobject_cast<QGraphicsDropShadowEffect *>(widget->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->blurRadius(), 10.0);
    QCOMPARE(effect->offset(), QPointF(0, 0));
    QCOMPARE(effect->color(), QColor(220, 220, 220, 255));
    // The widget owns the effect.
    widget.reset();
    QVERIFY(effect.isNull());
}

// Each coordinate is half the difference between screen and widget, rounded down. For 701 it is
// 1219 / 2 = 609.5, giving 609; for a widget larger than the screen, -81 / 2 = -40.5 gives -41, so
// the result may be negative.
void TestData::middlePosition_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("700x650") << QSize(1920, 1080) << QSize(700, 650) << QPoint(610, 215);
    QTest::newRow("701x650") << QSize(1920, 1080) << QSize(701, 650) << QPoint(609, 215);
    QTest::newRow("2001x650: -81 gives -41") << QSize(1920, 1080) << QSize(2001, 650) << QPoint(-41, 215);
    QTest::newRow("2000x1081: -80 and -1") << QSize(1920, 1080) << QSize(2000, 1081) << QPoint(-40, -1);
    QTest::newRow("same size") << QSize(800, 600) << QSize(800, 600) << QPoint(0, 0);
    QTest::newRow("odd screen") << QSize(801, 601) << QSize(0, 0) << QPoint(400, 300);
}

void TestData::middlePosition() {
    QFETCH(QSize, screen);
    QFETCH(QSize, widget);
    QFETCH(QPoint, position);
    QCOMPARE(detail::middle_position(screen, widget), position);
}

// The rows give differences from the screen size, because the size of the primary screen depends
// on where the test runs.
void TestData::moveToMiddleOnThePrimaryScreen_data() {
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<int>("extraHeight");
    QTest::newRow("smaller, odd") << -101 << -51;
    QTest::newRow("larger, odd") << 81 << 3;
    QTest::newRow("same") << 0 << 0;
}

void TestData::moveToMiddleOnThePrimaryScreen() {
    QFETCH(int, extraWidth);
    QFETCH(int, extraHeight);
    const QSize screen = QApplication::primaryScreen()->size();
    QWidget widget;
    widget.resize(screen.width() + extraWidth, screen.height() + extraHeight);
    QVERIFY(move_to_middle(&widget));
    // Integer division would round towards zero and give -40 for -81; floor gives -41, the rule
    // that the middlePosition rows fix as well. With an extra width of -101 the expected x is 50.
    const auto floorHalf = [](int d) { return int(std::floor(d / 2.0)); };
    QCOMPARE(widget.pos(), QPoint(floorHalf(-extraWidth), floorHalf(-extraHeight)));
}

void TestData::getTime() {
    // The call is bracketed by two clock readings with a second to spare on either side, so a tick
    // during the test does no harm.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString text = get_time();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(text)
                .hasMatch());
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The text has no milliseconds, so those of the lower bound are removed before comparing. A
    // bound of 12:00:04.700 becomes 12:00:04.000.
    QVERIFY(parsed >= before.addMSecs(-before.time().msec()) && parsed <= after);
}

void TestData::formatTime_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // The 999 milliseconds are dropped, not rounded up: the second stays 09. The rows also cover
    // leading zeros and the 24-hour clock.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 999))
                               << QStringLiteral("2024-03-05 14:07:09");
    QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                              << QStringLiteral("2000-01-01 00:00:00");
    QTest::newRow("year 1000") << QDateTime(QDate(1000, 12, 31), QTime(23, 59, 59))
                               << QStringLiteral("1000-12-31 23:59:59");
    QTest::newRow("year 9999") << QDateTime(QDate(9999, 6, 7), QTime(8, 9, 1))
                               << QStringLiteral("9999-06-07 08:09:01");
}

void TestData::formatTime() {
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(detail::format_time(time), text);
    // With a four-digit year the text has a fixed length: 10 for the date, a space and 8 for the
    // time.
    QCOMPARE(text.size(), 19);
}

// Below 1024 a count is printed whole in B, negative values included. From there it is divided by
// powers of 1024 up to GB and shown with at most three decimals and at least one, so 1536 becomes
// "1.5 KB" and 1024 "1.0 KB".
void TestData::getSizeOfCounts_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("100") << qint64(100) << QStringLiteral("100 B");
    QTest::newRow("-5") << qint64(-5) << QStringLiteral("-5 B");
    QTest::newRow("min") << std::numeric_limits<qint64>::min() << QStringLiteral("-9223372036854775808 B");
    QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0 KB");
    QTest::newRow("1025") << qint64(1025) << QStringLiteral("1.001 KB");
    // 1088 / 1024 is exactly 1.0625, halfway between 1.062 and 1.063; a tie goes to the even last
    // digit. For 1216 the quotient 1.1875 lies between 1.187 and 1.188, so the same rule rounds
    // up.
    QTest::newRow("1088 tie to even, down") << qint64(1088) << QStringLiteral("1.062 KB");
    QTest::newRow("1089") << qint64(1089) << QStringLiteral("1.063 KB");
    QTest::newRow("1216 tie to even, up") << qint64(1216) << QStringLiteral("1.188 KB");
    QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
    QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1023.999 KB");
    QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.0 MB");
    QTest::newRow("1.0625 MB") << qint64(1114112) << QStringLiteral("1.062 MB");
    QTest::newRow("just below 1023.9995 MB") << qint64(1073741298) << QStringLiteral("1023.999 MB");
    // The unit is chosen from the size before rounding. 1073741300 is still less than 1024 MB, so
    // the unit stays MB although the rounded number reads 1024.0. The limit lies at about
    // 1073741299.7 bytes.
    QTest::newRow("1023.9995 MB and up") << qint64(1073741300) << QStringLiteral("1024.0 MB");
    QTest::newRow("1073741823") << qint64(1073741823) << QStringLiteral("1024.0 MB");
    QTest::newRow("1073741824") << qint64(1073741824) << QStringLiteral("1.0 GB");
    QTest::newRow("5368709120") << qint64(5368709120) << QStringLiteral("5.0 GB");
    // GB is the last unit, so larger sizes just get a larger number: 2^40 / 2^30 = 1024.
    QTest::newRow("2^40") << (qint64(1) << 40) << QStringLiteral("1024.0 GB");
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << QStringLiteral("8589934592.0 GB");
}

void TestData::getSizeOfCounts() {
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(get_size(size), text);
}

// The floating-point form differs from the count form in B: it keeps decimals, so 100.0 gives
// "100.0 B" where the count 100 gives "100 B". From KB on both look alike.
void TestData::getSizeOfFloats_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("100.25") << 100.25 << QStringLiteral("100.25 B");
    QTest::newRow("100.0") << 100.0 << QStringLiteral("100.0 B");
    QTest::newRow("0.5") << 0.5 << QStringLiteral("0.5 B");
    QTest::newRow("0.0") << 0.0 << QStringLiteral("0.0 B");
    QTest::newRow("-5.5") << -5.5 << QStringLiteral("-5.5 B");
    QTest::newRow("0.0625 tie") << 0.0625 << QStringLiteral("0.062 B");
    QTest::newRow("0.1234") << 0.1234 << QStringLiteral("0.123 B");
    // Rounding happens after the unit is chosen here too: 1023.9999 is below 1024 and stays in B,
    // though it prints as 1024.0.
    QTest::newRow("1023.9999") << 1023.9999 << QStringLiteral("1024.0 B");
    QTest::newRow("1024.0") << 1024.0 << QStringLiteral("1.0 KB");
    QTest::newRow("1088.0") << 1088.0 << QStringLiteral("1.062 KB");
    QTest::newRow("1536.5") << 1536.5 << QStringLiteral("1.5 KB");
    QTest::newRow("1e12") << 1e12 << QStringLiteral("931.323 GB");
    // Negative infinity is below 1024 and stops at B. Positive infinity passes every limit, and
    // NaN, which compares false with everything, ends at GB as well.
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << QStringLiteral("-inf B");
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QStringLiteral("inf GB");
    QTest::newRow("nan") << std::nan("") << QStringLiteral("nan GB");
}

void TestData::getSizeOfFloats() {
    QFETCH(double, size);
    QFETCH(QString, text);
    QCOMPARE(get_size(size), text);
}

// Plain integer arguments pick the count form, whatever their type.
void TestData::getSizeOfOtherIntegerTypes() {
    QCOMPARE(get_size(1088), QStringLiteral("1.062 KB"));
    QCOMPARE(get_size(100), QStringLiteral("100 B"));
    QCOMPARE(get_size(100u), QStringLiteral("100 B"));
    QCOMPARE(get_size(qsizetype(2048)), QStringLiteral("2.0 KB"));
    // The largest unsigned value must not turn negative on the way: 2^64 / 2^30 gives 17179869184.
    // The float on the next line takes the floating-point form, as its ".0" shows.
    QCOMPARE(get_size(std::numeric_limits<quint64>::max()), QStringLiteral("17179869184.0 GB"));
    QCOMPARE(get_size(100.0f), QStringLiteral("100.0 B"));
}

void TestData::loadCss_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("css");
    QTest::addColumn<Failure>("failure");
    QTest::newRow("no folder") << Files{} << QString() << Failure::None;
    QTest::newRow("css is a file") << Files{{QStringLiteral("css"), "a{}"}} << QString() << Failure::None;
    QTest::newRow("empty folder") << Files{{QStringLiteral("css/"), {}}} << QString() << Failure::None;
    // Files are joined in name order without regard to case, so A.qss precedes b.css, whereas byte
    // order would also put A first but B after a. The extension plays no part. Hidden files and
    // subfolders contribute nothing.
    QTest::newRow("name order without case, any extension")
        << Files{{QStringLiteral("css/b.css"), "b;"},           {QStringLiteral("css/A.qss"), "A;"},
                 {QStringLiteral("css/notes.txt"), "n;"},       {QStringLiteral("css/sub/x.css"), "x;"},
                 {QStringLiteral("css/sub/.hidden.css"), "h;"}, {QStringLiteral("css/.hidden.css"), "h;"}}
        << QStringLiteral("A;b;n;") << Failure::None;
    QTest::newRow("windows line ends") << Files{{QStringLiteral("css/a.css"), "a{}\r\nb{}\r\n"}}
                                       << QStringLiteral("a{}\nb{}\n") << Failure::None;
    // Each CR LF pair counts as one line end and so does a CR alone: in "b\r\r\nc" the first CR
    // gives one newline and the pair after it another, hence the blank line.
    QTest::newRow("lone carriage returns") << Files{{QStringLiteral("css/a.css"), "a\rb\r\r\nc\n\r"}}
                                           << QStringLiteral("a\nb\n\nc\n\n") << Failure::None;
    // The literal is split because a hex escape takes as many hex digits as follow; written
    // together, the "a" of "a{}" would become part of the last escape.
    QTest::newRow("byte-order mark stays") << Files{{QStringLiteral("css/a.css"), "\xEF\xBB\xBF"
                                                                                  "a{}"}}
                                           << QStringLiteral("\uFEFFa{}") << Failure::None;
    QTest::newRow("utf-8 text") << Files{{QStringLiteral("css/a.css"), "/* 颜色 */"}}
                                << QStringLiteral("/* 颜色 */") << Failure::None;
    QTest::newRow("empty file between") << Files{{QStringLiteral("css/a.css"), "a"},
                                                 {QStringLiteral("css/b.css"), ""},
                                                 {QStringLiteral("css/c.css"), "c"}}
                                        << QStringLiteral("ac") << Failure::None;
    // Text that is not valid UTF-8 throws instead of being replaced by substitute characters. The
    // rows cover a byte that cannot occur, a three-byte sequence with two bytes, an overlong form
    // and an encoded surrogate.
    QTest::newRow("invalid byte") << Files{{QStringLiteral("css/a.css"), "a\xFF"}} << QString()
                                  << Failure::Decode;
    QTest::newRow("sequence cut at the end")
        << Files{{QStringLiteral("css/a.css"), "ab\xE4\xB8"}} << QString() << Failure::Decode;
    QTest::newRow("overlong") << Files{{QStringLiteral("css/a.css"), "\xC0\xAF"}} << QString()
                              << Failure::Decode;
    QTest::newRow("surrogate") << Files{{QStringLiteral("css/a.css"), "\xED\xA0\x80"}} << QString()
                               << Failure::Decode;
    // Sorted without case the order is a, B, c, so the bad file is read last. The text collected
    // from the first two is still not returned.
    QTest::newRow("bad file after good ones fails the whole call")
        << Files{{QStringLiteral("css/a.css"), "a"},
                 {QStringLiteral("css/B.css"), "b"},
                 {QStringLiteral("css/c.css"), "\x80"}}
        << QString() << Failure::Decode;
}

void TestData::loadCss() {
    QFETCH(Files, files);
    QFETCH(QString, css);
    QFETCH(Failure, failure);
    QTemporaryDir dir;
    QVERIFY(makeFiles(dir.path(), files));
    QVERIFY(QDir::setCurrent(dir.path()));
    // Stays empty if load_css throws, since the assignment never happens; that is why failing rows
    // expect an empty string.
    QString result;
    bool decodeError = false;
    try {
        result = load_css();
    } catch (const DecodeError &) {
        decodeError = true;
    }
    // The directory is restored before the comparisons, whether the call returned or threw a
    // DecodeError.
    QVERIFY(QDir::setCurrent(m_startDir));
    QCOMPARE(decodeError, failure == Failure::Decode);
    QCOMPARE(result, css);
}

void TestData::loadCssSkipsUnreadableFiles() {
    // Root can read files whose permission bits forbid it, so the case would not arise.
    if (geteuid() == 0)
        QSKIP("root may read every file; tst_data_unprivileged runs this case");
    QTemporaryDir dir;
    // The middle file holds a byte that is invalid UTF-8. If it were read after all, the call
    // would throw, so the result "ac" shows that it was passed over unread.
    QVERIFY(makeFiles(dir.path(), {{QStringLiteral("css/a.css"), "a"},
                                   {QStringLiteral("css/b.css"), "\xFF"},
                                   {QStringLiteral("css/c.css"), "c"}}));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("css/b.css")), QFileDevice::WriteOwner));
    QVERIFY(QDir::setCurrent(dir.path()));
    QString css;
    try {
        css = load_css();
    } catch (const Error &e) {
        // QFAIL leaves the function at once, so the directory has to be restored first.
        QVERIFY(QDir::setCurrent(m_startDir));
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(QDir::setCurrent(m_startDir));
    QCOMPARE(css, QStringLiteral("ac"));
}

// Accepted data is built from texts, fixed lists and maps with text keys, nested to any depth
// tried here. Numbers, truth values, bytes, invalid variants and the ordinary QVariantList and
// QStringList are refused, at the top or deep inside.
void TestData::checkLanguage_data() {
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("passes");
    const auto fixed = [](QVariantList items) { return QVariant::fromValue(FixedList{std::move(items)}); };
    // QVariantMap and QVariantHash can only have QString keys. A DynMap stores its keys as
    // variants, which makes rows with a number or no value as key possible.
    const auto dyn = [](QList<QPair<QVariant, QVariant>> pairs) {
        return QVariant::fromValue(DynMap{std::move(pairs)});
    };
    const QString t = QStringLiteral("文本");

    QTest::newRow("empty map") << QVariant(QVariantMap{}) << true;
    QTest::newRow("empty hash") << QVariant(QVariantHash{}) << true;
    QTest::newRow("empty fixed list") << fixed({}) << true;
    QTest::newRow("empty dynamic map") << dyn({}) << true;
    QTest::newRow("text") << QVariant(t) << true;
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("texts to texts") << QVariant(
                                           QVariantMap{{QStringLiteral("a"), t}, {QStringLiteral("b"), t}})
                                    << true;
    QTest::newRow("fixed list and nested map")
        << QVariant(QVariantMap{{QStringLiteral("list"), fixed({t, t})},
                                {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), t}}}})
        << true;
    QTest::newRow("deep") << QVariant(QVariantHash{{QStringLiteral("a"),
                                                    fixed({fixed({QVariantMap{{QStringLiteral("b"), t}}})})}})
                          << true;
    QTest::newRow("number key") << dyn({{QVariant(1), QVariant(t)}}) << false;
    QTest::newRow("text keys in a dynamic map") << dyn({{QVariant(t), fixed({t})}}) << true;
    // The first pair is fine and the second has an invalid key, so a check that stopped after one
    // pair would wrongly pass.
    QTest::newRow("bad key after good pair")
        << dyn({{QVariant(t), QVariant(t)}, {QVariant(), QVariant(t)}}) << false;
    QTest::newRow("number value") << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << false;
    QTest::newRow("no value") << QVariant(QVariantMap{{QStringLiteral("a"), QVariant()}}) << false;
    QTest::newRow("mutable list value")
        << QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{t}}}) << false;
    QTest::newRow("deep number")
        << QVariant(QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), fixed({t, 2.5})}}}})
        << false;
    QTest::newRow("fixed list of text and number") << fixed({t, 1}) << false;
    QTest::newRow("mutable list of texts") << QVariant(QVariantList{t, t}) << false;
    QTest::newRow("string list") << QVariant(QStringList{t}) << false;
    QTest::newRow("number") << QVariant(3) << false;
    QTest::newRow("truth value") << QVariant(true) << false;
    QTest::newRow("no value alone") << QVariant() << false;
    QTest::newRow("bytes") << QVariant(QByteArray("a")) << false;
}

void TestData::checkLanguage() {
    QFETCH(QVariant, data);
    QFETCH(bool, passes);
    QCOMPARE(check_language(data), passes);
}

// The status adds 1 for readable and 2 for writable, so 3 means both and 0 means neither or no
// such path. A mode of -1 means that nothing is created. Rows that take rights away need a user
// other than root.
void TestData::checkPermission_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("needsNonRoot");
    QTest::newRow("missing") << QStringLiteral("missing") << -1 << 0 << false;
    QTest::newRow("empty path") << QString() << -1 << 0 << false;
    QTest::newRow("own file") << QStringLiteral("file") << 0644 << 3 << false;
    QTest::newRow("folder") << QStringLiteral("dir/") << 0755 << 3 << false;
    QTest::newRow("read-only file") << QStringLiteral("file") << 0444 << 1 << true;
    QTest::newRow("write-only file") << QStringLiteral("file") << 0222 << 2 << true;
    QTest::newRow("no access") << QStringLiteral("file") << 0 << 0 << true;
}

void TestData::checkPermission() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(bool, needsNonRoot);
    if (needsNonRoot && geteuid() == 0)
        QSKIP("root may read and write every file; tst_data_unprivileged runs this case");
    QTemporaryDir dir;
    QString path = name;
    if (!name.isEmpty()) {
        path = dir.filePath(name);
        if (mode >= 0) {
            QVERIFY(makeFiles(dir.path(), {{name, "x"}}));
            // The slash told makeFiles to make a folder. It has to go before fileName() is used
            // below, which is empty for a path ending in a slash.
            if (name.endsWith(QLatin1Char('/')))
                path.chop(1);
            // Only the owner's bits of the mode are carried over: 0444 becomes read for the owner,
            // 0222 write, and the group and other digits have no effect.
            QVERIFY(QFile::setPermissions(
                path, QFileDevice::Permissions(
                          (mode & 0400 ? QFileDevice::ReadOwner | QFileDevice::ReadUser : 0) |
                          (mode & 0200 ? QFileDevice::WriteOwner | QFileDevice::WriteUser : 0) |
                          (mode & 0100 ? QFileDevice::ExeOwner | QFileDevice::ExeUser : 0))));
        }
    }
    QCOMPARE(check_permission(path), status);
    // Relative paths too.
    QVERIFY(QDir::setCurrent(dir.path()));
    // Asks again with just the name, from inside the folder. The empty path stays empty, and the
    // expected status is the same in every row.
    const int relative = check_permission(name.isEmpty() ? name : QFileInfo(path).fileName());
    QVERIFY(QDir::setCurrent(m_startDir));
    QCOMPARE(relative, status);
}

// Creates the QApplication that the widget, icon and screen tests need before any of them runs.
QTEST_MAIN(TestData)
#include "tst_data.moc"
