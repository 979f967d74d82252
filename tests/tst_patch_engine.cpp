/*
 * Tests the functions that translate between ROM bytes and option values: reading the state of a
 * toggle, finding the index of a choice, storing a toggle, and converting a byte to and from hex
 * text. Most tests run over a table of rows, and the ones that need a ROM use a small byte array
 * filled in place. The patch lists are constants, so the tests don't depend on their order, and no
 * application object is needed.
 */
#include "fixtures/rom_image.h"
#include "zeromission/patch_engine.h"

#include <QtTest>

using patch_engine::ToggleState;

// Lets ToggleState be the type of a test data column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ToggleState)

namespace {

// Two bytes, the first with equal old and new bytes, as some real toggles have.
const PatchList EQUAL_FIRST = {{0x100, 0x04, 0x04}, {0x101, 0x49, 0xE0}};
// A variable byte in the middle.
const PatchList WITH_VARIABLE = {{0x200, 0x05, 0x06}, {0x201, 0x00, std::nullopt}, {0x202, 0x01, 0x29}};

} // namespace

class TestPatchEngine : public QObject {
    Q_OBJECT
private slots:
    void toggleState_data();
    void toggleState();
    void choiceIndex_data();
    void choiceIndex();
    void storeToggle();
    void hexText_data();
    void hexText();
    void parseHexByte_data();
    void parseHexByte();
};

void TestPatchEngine::toggleState_data() {
    QTest::addColumn<PatchList>("patches");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<ToggleState>("state");

    QTest::newRow("equal pair: old") << EQUAL_FIRST << QByteArray("\x04\x49", 2) << 0x100
                                     << ToggleState::Unpatched;
    // The first byte fits both states, so the second one alone decides.
    QTest::newRow("equal pair: new") << EQUAL_FIRST << QByteArray("\x04\xE0", 2) << 0x100
                                     << ToggleState::Patched;
    QTest::newRow("equal pair: other first byte")
        << EQUAL_FIRST << QByteArray("\x05\xE0", 2) << 0x100 << ToggleState::Foreign;
    // The length is given because the text ends in a zero byte, which would otherwise be cut off
    // as the end of the string.
    QTest::newRow("equal pair: other second byte")
        << EQUAL_FIRST << QByteArray("\x04\x00", 2) << 0x100 << ToggleState::Foreign;
    QTest::newRow("variable: all old")
        << WITH_VARIABLE << QByteArray("\x05\x00\x01", 3) << 0x200 << ToggleState::Unpatched;
    // In the patched state the variable byte may hold anything, here 0x7F.
    QTest::newRow("variable: fixed new, any variable")
        << WITH_VARIABLE << QByteArray("\x06\x7F\x29", 3) << 0x200 << ToggleState::Patched;
    // In the unpatched state the variable byte has to be its old value 0x00. With 0x03 the bytes
    // fit neither state.
    QTest::newRow("variable: fixed old, variable changed")
        << WITH_VARIABLE << QByteArray("\x05\x03\x01", 3) << 0x200 << ToggleState::Foreign;
    // Where char is signed, the stored byte reads as -32 and would never equal 0xE0 without a
    // conversion to unsigned.
    QTest::newRow("high bytes compare unsigned")
        << PatchList{{0x300, 0xE0, 0x28}} << QByteArray("\xE0", 1) << 0x300 << ToggleState::Unpatched;
}

void TestPatchEngine::toggleState() {
    QFETCH(PatchList, patches);
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(ToggleState, state);
    QByteArray rom(0x400, '\0');
    // The replaced stretch has the same length as the new bytes, so the array keeps its size and
    // the addresses stay right.
    rom.replace(offset, bytes.size(), bytes);
    QCOMPARE(patch_engine::toggle_state(rom, patches), state);
}

void TestPatchEngine::choiceIndex_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0x01 << 0;
    QTest::newRow("0x0C is item 5") << 0x0C << 5;
    QTest::newRow("last") << 0x0E << 6;
    QTest::newRow("not allowed") << 0x04 << -1;
    QTest::newRow("high byte not allowed") << 0xF0 << -1;
}

void TestPatchEngine::choiceIndex() {
    QFETCH(int, byte);
    QFETCH(int, index);
    const ByteSetting icon{0x10, 0x01, std::vector<quint8>{0x01, 0x02, 0x03, 0x08, 0x0A, 0x0C, 0x0E}};
    QByteArray rom(0x20, '\0');
    fixtures::put(rom, 0x10, static_cast<quint8>(byte));
    // -1 stands for no index; it cannot be mistaken for a real one, since those start at 0.
    QCOMPARE(patch_engine::choice_index(rom, icon).value_or(-1), index);
}

void TestPatchEngine::storeToggle() {
    // 0x55 is not among the bytes written below, so counting it at the end shows how many places
    // were touched.
    QByteArray rom(0x400, '\x55');
    // The value 0x03 goes into the one variable byte, between the fixed new bytes 0x06 and 0x29.
    patch_engine::store_toggle(rom, WITH_VARIABLE, true, {0x03});
    QCOMPARE(rom.mid(0x200, 3), QByteArray("\x06\x03\x29", 3));
    // Switching off needs no variable values, because the list holds an old value for every byte.
    patch_engine::store_toggle(rom, WITH_VARIABLE, false);
    QCOMPARE(rom.mid(0x200, 3), QByteArray("\x05\x00\x01", 3));
    // Nothing outside the patch list moves.
    QCOMPARE(rom.count('\x55'), 0x400 - 3);
}

void TestPatchEngine::hexText_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    // Small values get no leading zero, and letters are in lower case.
    QTest::newRow("a") << 0x0A << "a";
    QTest::newRow("80") << 0x80 << "80";
    QTest::newRow("e0") << 0xE0 << "e0";
    QTest::newRow("ff") << 0xFF << "ff";
}

void TestPatchEngine::hexText() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(patch_engine::hex_text(static_cast<quint8>(value)), text);
}

void TestPatchEngine::parseHexByte_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("a") << "a" << 0x0A;
    QTest::newRow("capitals") << "FF" << 0xFF;
    QTest::newRow("mixed") << "eB" << 0xEB;
    QTest::newRow("empty") << "" << -1;
    // 0x100 is 256, one more than a byte can hold.
    QTest::newRow("too big") << "100" << -1;
}

void TestPatchEngine::parseHexByte() {
    QFETCH(QString, text);
    QFETCH(int, value);
    const auto parsed = patch_engine::parse_hex_byte(text);
    // Widened to int so that -1 for a refused text lies outside the range 0 to 255.
    QCOMPARE(parsed ? int(*parsed) : -1, value);
}

QTEST_APPLESS_MAIN(TestPatchEngine)
#include "tst_patch_engine.moc"
