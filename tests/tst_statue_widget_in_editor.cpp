/*
 * Tests the statue page inside an opened editor, by comparing the bytes written with the bytes
 * loaded. Each test prepares an image, opens it through fixtures::OpenedRom, may change editors,
 * then calls hack() and reads the result from written(). Bytes must be put into the image before
 * open(), since the editors take their state from it there.
 */
#include "fixtures/opened_rom.h"
#include "fixtures/record_image.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/statue_widget.h"
#include "zeromission/zeromission_data.h"

#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

// The statue hint page as the editor loads and writes it.
namespace {

// Start of the hint entries, 12 bytes for each statue. Byte +10 of statue 2 is at 0x40DF78 + 24 +
// 10 = 0x40DF9A.
constexpr quint32 HINTS = 0x40DF78;

quint32 offset_of(QStringView record) {
    return zeromission_data::record(record).setting().addr;
}

QString raised(const QString &name) {
    return name.left(1).toUpper() + name.mid(1);
}

// Gives null when the attribute has no editor or its editor is not a list.
QComboBox *statue_list(const fixtures::OpenedRom &opened, QStringView attribute) {
    return qobject_cast<QComboBox *>(opened.editor.statueWidget->editor(attribute));
}

} // namespace

class TestStatueWidgetInEditor : public QObject {
    Q_OBJECT
private slots:
    void iconLoadsAndWritesByItsText();
    void bytesNotAllowedLoadForeign_data();
    void bytesNotAllowedLoadForeign();
    void everyEditorWritesItsOwnByteOnly();
};

void TestStatueWidgetInEditor::iconLoadsAndWritesByItsText() {
    QByteArray image = fixtures::recordImage();
    const quint32 icon = offset_of(u"KraidStatueStartIcon"_s);
    // Pins the premise of the colour check: 0x0C counts as a changed value only while the default
    // is something else.
    QCOMPARE(zeromission_data::record(u"KraidStatueStartIcon").setting().default_value, 0x08);
    fixtures::put(image, icon, 0x0C);
    fixtures::OpenedRom opened;
    opened.open(image);

    QComboBox *list = statue_list(opened, u"kraidStatueStartIcon");
    QVERIFY(list->isEnabled());
    // The byte is matched to an item by its hexadecimal text, not used as an index: 0x0C selects
    // "c", the sixth item, at index 5.
    QCOMPARE(list->currentIndex(), 5);
    QCOMPARE(list->currentText(), u"c"_s);
    QCOMPARE(list->styleSheet(), u"color:red"_s);

    QCOMPARE(opened.hack(), QStringList());
    const QByteArray written = opened.written();
    QCOMPARE(written.size(), image.size());
    QCOMPARE(fixtures::at(written, icon), quint8(0x0C));
    // Writing an untouched page must give back the same image, byte for byte.
    QCOMPARE(written, image);
    QCOMPARE(list->styleSheet(), u"color:red"_s);
}

// Each byte lies outside its list's items: 0x04 falls in the gap between "3" and "8", and 0x07 is
// one past the last area, "6".
void TestStatueWidgetInEditor::bytesNotAllowedLoadForeign_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("byte");
    QTest::newRow("icon 04") << "longBeamStatueStartIcon" << 0x04;
    QTest::newRow("end icon 0f") << "bombStatueEndIcon" << 0x0F;
    QTest::newRow("area 07") << "bombStatueArea" << 0x07;
    QTest::newRow("target area ff") << "variaStatueTargetArea" << 0xFF;
    QTest::newRow("check type 03") << "ridleyCheckType" << 0x03;
}

void TestStatueWidgetInEditor::bytesNotAllowedLoadForeign() {
    QFETCH(QString, attribute);
    QFETCH(int, byte);
    QByteArray image = fixtures::recordImage();
    const quint32 offset = offset_of(raised(attribute));
    fixtures::put(image, offset, quint8(byte));
    fixtures::OpenedRom opened;
    opened.open(image);

    QComboBox *list = statue_list(opened, attribute);
    QVERIFY(!list->isEnabled());
    QCOMPARE(list->styleSheet(), u"color:black"_s);
    // Index 0 does not stand for the byte here; the disabled state is what marks it as foreign.
    QCOMPARE(list->currentIndex(), 0);

    // Whatever the list shows, a disabled list is not written.
    list->setCurrentIndex(2);
    QCOMPARE(opened.hack(), QStringList());
    const QByteArray written = opened.written();
    // In the "area 07" row the byte stays 0x07, although index 2 was selected.
    QCOMPARE(fixtures::at(written, offset), quint8(byte));
    QCOMPARE(written, image);
}

// Every statue editor set away from the image, then written: each record's byte takes its editor's
// value, and nothing else of the three statue blocks changes, bytes +10 and +11 of each hint included.
void TestStatueWidgetInEditor::everyEditorWritesItsOwnByteOnly() {
    QByteArray image = fixtures::recordImage();
    for (int s = 0; s < 10; ++s) {
        // The marker at +10 differs for each statue, A0 to A9, so a byte moved between entries
        // would show up too.
        fixtures::put(image, HINTS + 12 * s + 10, quint8(0xA0 + s));
        fixtures::put(image, HINTS + 12 * s + 11, quint8(0x5A));
    }
    fixtures::OpenedRom opened;
    opened.open(image);
    // QByteArray copies on write, so the changes made to expected leave image alone.
    QByteArray expected = image;
    for (const auto &[editor, record] : opened.editor.statueWidget->data) {
        if (auto *list = qobject_cast<QComboBox *>(editor)) {
            list->setCurrentIndex(list->count() - 1);
            // Relies on the record's options having the same order as the list's items, so that
            // the last option is the byte for the last item.
            fixtures::put(expected, record->setting().addr, record->setting().options->back());
        } else {
            // Mixed case checks that the text is read as a number: "Fe" must be written as 0xFE.
            qobject_cast<HexSpinBox *>(editor)->setText(u"Fe"_s);
            fixtures::put(expected, record->setting().addr, 0xFE);
        }
    }
    QCOMPARE(opened.hack(), QStringList());
    const QByteArray written = opened.written();
    for (int s = 0; s < 10; ++s) {
        QCOMPARE(fixtures::at(written, HINTS + 12 * s + 10), quint8(0xA0 + s));
        QCOMPARE(fixtures::at(written, HINTS + 12 * s + 11), quint8(0x5A));
    }
    // Comparing whole images also catches a stray write far from the statue data.
    QCOMPARE(written, expected);
}

QTEST_MAIN(TestStatueWidgetInEditor)
#include "tst_statue_widget_in_editor.moc"
