/*
 * Checks the SVG documents handed out by svgs, both through their own getters and through lookup
 * by name. One table of names and getters supplies the expected name order and the rows for the
 * main test. That test looks at each document twice: a small XML walk reads the root element's
 * attributes, then Qt decodes the same bytes into an icon and an image. Further tests cover
 * colours, failed lookups and independence from the working directory. The XML walk returns
 * nothing for a broken document, so its callers must check that something came back.
 */
#include "common/data.h"
#include "common/errors.h"
#include "common/svgs.h"

#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QtTest>

using Getter = QByteArray (*)();
// addColumn and QFETCH carry values as meta-types, so the function pointer has to be declared
// before it can be a column.
Q_DECLARE_METATYPE(Getter)

class TestSvgs : public QObject {
    Q_OBJECT
private slots:
    void namesInOrder();
    // QtTest pairs a slot with its _data slot by name, so the two must be renamed together.
    void documents_data();
    void documents();
    void iconsInUseAre128_data();
    void iconsInUseAre128();
    void colours();
    void unknownNameIsALookupError();
    void nothingIsReadFromDisk();
};

namespace {

struct Entry {
    const char *name;
    Getter get;
};

// The order counts: namesInOrder compares this table with svgs::names() as a list. The getters
// delete_ and new_ end in an underscore because the plain words are C++ keywords; the names looked
// up do not.
const Entry ENTRIES[] = {
    {"abort", svgs::abort},
    {"about", svgs::about},
    {"add", svgs::add},
    {"bat", svgs::bat},
    {"bottom", svgs::bottom},
    {"clear", svgs::clear},
    {"clear_msg", svgs::clear_msg},
    {"close", svgs::close},
    {"command", svgs::command},
    {"copy", svgs::copy},
    {"delete", svgs::delete_},
    {"down", svgs::down},
    {"edit", svgs::edit},
    {"encode", svgs::encode},
    {"eraser", svgs::eraser},
    {"file", svgs::file},
    {"folder", svgs::folder},
    {"icon", svgs::icon},
    {"line_clear", svgs::line_clear},
    {"media", svgs::media},
    {"new", svgs::new_},
    {"open", svgs::open},
    {"refresh", svgs::refresh},
    {"remove", svgs::remove},
    {"run", svgs::run},
    {"save", svgs::save},
    {"save_as", svgs::save_as},
    {"setting", svgs::setting},
    {"stop", svgs::stop},
    {"tools", svgs::tools},
    {"top", svgs::top},
    {"trash", svgs::trash},
    {"up", svgs::up},
    {"vs", svgs::vs},
    {"wait", svgs::wait},
};

struct Element {
    QString name;
    QXmlStreamAttributes attributes;
};

// Every element of a well-formed document, in document order; empty when it is not well-formed.
QList<Element> elements(const QByteArray &document) {
    QList<Element> all;
    QXmlStreamReader xml(document);
    // atEnd() also turns true after a parse error, so a broken document ends the loop too.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            all.append({xml.name().toString(), xml.attributes()});
    // An error can show up after elements were collected, such as at a missing end tag, so the
    // partial list is dropped.
    if (xml.hasError())
        return {};
    return all;
}

} // namespace

void TestSvgs::namesInOrder() {
    QStringList expected;
    for (const Entry &e : ENTRIES)
        expected << QString::fromLatin1(e.name);
    // The fixed count catches an entry lost from both the table and svgs::names(), which the
    // comparison of the two would miss.
    QCOMPARE(expected.size(), 35);
    QCOMPARE(svgs::names(), expected);
}

void TestSvgs::documents_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("viewBox");
    for (const Entry &e : ENTRIES) {
        const QString name = QString::fromLatin1(e.name);
        // The common case; only icon and vs below differ from it.
        QSize size(128, 128);
        QString viewBox = QStringLiteral("0 0 1024 1024");
        if (name == QLatin1String("icon")) {
            size = QSize(512, 512);
            viewBox = QStringLiteral("0 0 512 512");
        } else if (name == QLatin1String("vs")) {
            size = QSize(1024, 1024);
            // An empty string here means that the root element must have no viewBox attribute at
            // all.
            viewBox = QString();
        }
        QTest::newRow(e.name) << name << e.get << size << viewBox;
    }
}

// Every document is a valid SVG of its nominal size, and decodes to a picture of that size.
void TestSvgs::documents() {
    QFETCH(QString, name);
    QFETCH(Getter, get);
    QFETCH(QSize, size);
    QFETCH(QString, viewBox);

    const QByteArray document = get();
    QCOMPARE(document, svgs::get(name));
    const QList<Element> all = elements(document);
    QVERIFY(!all.isEmpty());
    // The first element in document order is the root. The reference points into the list, so the
    // list must outlive it.
    const Element &svg = all.first();
    QCOMPARE(svg.name, QStringLiteral("svg"));
    QCOMPARE(svg.attributes.value(QStringLiteral("width")).toString(), QString::number(size.width()));
    QCOMPARE(svg.attributes.value(QStringLiteral("height")).toString(), QString::number(size.height()));
    QCOMPARE(svg.attributes.value(QStringLiteral("viewBox")).toString(), viewBox);
    // A missing attribute also reads as an empty string, so presence is compared separately from
    // the value.
    QCOMPARE(svg.attributes.hasAttribute(QStringLiteral("viewBox")), !viewBox.isEmpty());

    const QIcon icon = set_icon(document);
    QVERIFY(!icon.isNull());
    // A failed decode gives a null image of size 0 by 0, which the size comparison rejects.
    const QImage image = QImage::fromData(document);
    QCOMPARE(image.size(), size);
    // Something is drawn.
    bool painted = false;
    // Every fourth pixel in both directions is enough: 32 by 32 probes for a 128-pixel image,
    // ending at the first one that is not fully transparent.
    for (int y = 0; y < image.height() && !painted; y += 4)
        for (int x = 0; x < image.width() && !painted; x += 4)
            painted = qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(painted);
}

void TestSvgs::iconsInUseAre128_data() {
    QTest::addColumn<Getter>("get");
    QTest::newRow("folder") << Getter(svgs::folder);
    QTest::newRow("line_clear") << Getter(svgs::line_clear);
    QTest::newRow("new") << Getter(svgs::new_);
    QTest::newRow("remove") << Getter(svgs::remove);
    QTest::newRow("clear") << Getter(svgs::clear);
    QTest::newRow("top") << Getter(svgs::top);
    QTest::newRow("up") << Getter(svgs::up);
    QTest::newRow("down") << Getter(svgs::down);
    QTest::newRow("bottom") << Getter(svgs::bottom);
}

void TestSvgs::iconsInUseAre128() {
    QFETCH(Getter, get);
    const QIcon icon = set_icon(get());
    // The list must match exactly, so an icon offering further sizes fails as well.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(128, 128)});
    QCOMPARE(icon.pixmap(128, 128).size(), QSize(128, 128));
}

// The 128-pixel documents use only the four colours of the set, in flat fills without strokes.
void TestSvgs::colours() {
    // Compared as exact text: capital hex digits, a colour name or a missing fill on a path would
    // fail.
    const QSet<QString> allowed{QStringLiteral("#2867ce"), QStringLiteral("#ffffff"),
                                QStringLiteral("#8a8a8a"), QStringLiteral("#d81e06")};
    for (const QString &name : svgs::names()) {
        if (name == QLatin1String("icon") || name == QLatin1String("vs"))
            continue;
        // Without this count a broken document, which yields no elements, would pass the loop
        // unchecked.
        int paths = 0;
        for (const Element &e : elements(svgs::get(name))) {
            QVERIFY2(!e.attributes.hasAttribute(QStringLiteral("stroke")), qPrintable(name));
            if (e.name != QLatin1String("path"))
                continue;
            ++paths;
            QVERIFY2(allowed.contains(e.attributes.value(QStringLiteral("fill")).toString()),
                     qPrintable(name));
        }
        QVERIFY2(paths > 0, qPrintable(name));
    }
}

void TestSvgs::unknownNameIsALookupError() {
    // This is the spelling of the C++ getter; the name to look up is "new".
    QVERIFY_THROWS_EXCEPTION(LookupError, svgs::get(QStringLiteral("new_")));
    QVERIFY_THROWS_EXCEPTION(LookupError, svgs::get(QString()));
}

// The documents come from the executable's resources, whatever the working directory holds.
void TestSvgs::nothingIsReadFromDisk() {
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(empty.path()));
    const QByteArray folder = svgs::folder();
    // The working directory belongs to the whole process, and a failing QVERIFY returns at once,
    // so it is put back before the document is checked.
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(folder.startsWith("<?xml"));
    QVERIFY(QImageReader::supportedImageFormats().contains("svg"));
}

// Pixmaps need a GUI application object, so the guiless test main would not do.
QTEST_MAIN(TestSvgs)
#include "tst_svgs.moc"
