/*
 * Types into and reads back a HexSpinBox to pin down how a byte length becomes a hex input mask.
 * Functions ending in _data supply the rows that Qt Test feeds to the function of the same base
 * name. The other cases build a one-byte box and check it through real key events or setText.
 */
#include "widgets/hex_spin_box.h"

#include <QtTest>

class TestHexSpinBox : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
    void textIsEmptyUntilADigitIsTyped();
    void typedDigitsKeepTheirCase();
    void setTextOfTheEngine_data();
    void setTextOfTheEngine();
    void setLengthZeroRemovesTheMask();
};

void TestHexSpinBox::lengths_data() {
    QTest::addColumn<std::optional<int>>("length");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maskDigits");
    QTest::newRow("one byte") << std::optional<int>(1) << 2 << 2;
    QTest::newRow("two bytes") << std::optional<int>(2) << 4 << 4;
    QTest::newRow("no length") << std::optional<int>() << 32767 << 32767;
    // Zero given to the constructor counts as no length: 32767 is QLineEdit's default maximum, and
    // the mask is that long too. Calling set_length(0) later behaves differently, see the last
    // test.
    QTest::newRow("zero is no length") << std::optional<int>(0) << 32767 << 32767;
}

void TestHexSpinBox::lengths() {
    QFETCH(std::optional<int>, length);
    QFETCH(int, maxLength);
    QFETCH(int, maskDigits);
    QWidget parent;
    HexSpinBox box(length, &parent);
    QCOMPARE(box.parentWidget(), &parent);
    QCOMPARE(box.maxLength(), maxLength);
    // Qt reports the mask as set: a blank-character part (";_") shows only when it is not the
    // default space.
    QCOMPARE(box.inputMask(), QString(maskDigits, QLatin1Char('H')));
    QCOMPARE(box.text(), QString());
}

void TestHexSpinBox::textIsEmptyUntilADigitIsTyped() {
    HexSpinBox box(1);
    QCOMPARE(box.text(), QString());
    QTest::keyClicks(&box, QStringLiteral("zq-"));
    QCOMPARE(box.text(), QString());
    QTest::keyClicks(&box, QStringLiteral("7"));
    QCOMPARE(box.text(), QStringLiteral("7"));
    // The e takes the second and last place of the mask, so the 9 is dropped.
    QTest::keyClicks(&box, QStringLiteral("e9"));
    QCOMPARE(box.text(), QStringLiteral("7e"));
}

void TestHexSpinBox::typedDigitsKeepTheirCase() {
    HexSpinBox box(1);
    QTest::keyClicks(&box, QStringLiteral("Ab"));
    QCOMPARE(box.text(), QStringLiteral("Ab"));
}

void TestHexSpinBox::setTextOfTheEngine_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QStringLiteral("0");
    QTest::newRow("a") << QStringLiteral("a");
    QTest::newRow("80") << QStringLiteral("80");
    QTest::newRow("ff") << QStringLiteral("ff");
}

void TestHexSpinBox::setTextOfTheEngine() {
    QFETCH(QString, text);
    HexSpinBox box(1);
    box.setText(text);
    QCOMPARE(box.text(), text);
    // displayText keeps the mask's blanks while text drops them: "a" reads back as "a" but is
    // displayed as "a" plus one space.
    QCOMPARE(box.displayText(), text.leftJustified(2, QLatin1Char(' ')));
}

void TestHexSpinBox::setLengthZeroRemovesTheMask() {
    HexSpinBox box(1);
    box.set_length(2);
    QCOMPARE(box.maxLength(), 4);
    QCOMPARE(box.inputMask(), QStringLiteral("HHHH"));
    // Qt's rule: an empty mask removes the input mask (and with it the length the mask imposed).
    box.set_length(0);
    QCOMPARE(box.inputMask(), QString());
    // None of these letters is a hex digit, so they get in only if the mask is really gone.
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QCOMPARE(box.text(), QStringLiteral("xyz"));
}

QTEST_MAIN(TestHexSpinBox)
#include "tst_hex_spin_box.moc"
