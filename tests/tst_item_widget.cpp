/*
 * Checks the ItemWidget page in two ways: its groups, labels and bindings against a table, and a
 * sample of its bound records against known addresses and default values. Rows reach the second
 * check through page.data, where the position of a binding picks its record. The page lists tank
 * amounts by kind and then difficulty, while their addresses run by difficulty and then kind, so
 * the sample mixes both to catch a swapped formula.
 */
#include "fixtures/page_table.h"
#include "zeromission/pages/item_widget.h"
#include "zeromission/zeromission_data.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

constexpr auto Hex = EditorKind::HexField;

// Groups by column, top to bottom; fields in creation order, which is the binding order and,
// within a group, the form-row order.
const fixtures::PageTable ITEM{
    {
        {u"获取道具"_s, 0, 1},
        {u"Brinstar道具数量"_s, 0, 2},
        {u"Kraid道具数量"_s, 1, 3},
        {u"Nofair道具数量"_s, 1, 4},
        {u"Ridley道具数量"_s, 1, 5},
        {u"Tourian道具数量"_s, 2, 6},
        {u"Crateria道具数量"_s, 2, 7},
        {u"Chozodia道具数量"_s, 2, 8},
    },
    {
        {u"获取道具"_s, Hex, u"能量罐增加能量（简单）"_s, u"EnergyTankE"_s, 1},
        {u"获取道具"_s, Hex, u"能量罐增加能量（一般）"_s, u"EnergyTankN"_s, 2},
        {u"获取道具"_s, Hex, u"能量罐增加能量（困难）"_s, u"EnergyTankH"_s, 3},
        {u"获取道具"_s, Hex, u"导弹柜增加数量（简单）"_s, u"MissileTankE"_s, 4},
        {u"获取道具"_s, Hex, u"导弹柜增加数量（一般）"_s, u"MissileTankN"_s, 5},
        {u"获取道具"_s, Hex, u"导弹柜增加数量（困难）"_s, u"MissileTankH"_s, 6},
        {u"获取道具"_s, Hex, u"超级导弹柜增加数量（简单）"_s, u"SuperMissileTankE"_s, 7},
        {u"获取道具"_s, Hex, u"超级导弹柜增加数量（一般）"_s, u"SuperMissileTankN"_s, 8},
        {u"获取道具"_s, Hex, u"超级导弹柜增加数量（困难）"_s, u"SuperMissileTankH"_s, 9},
        {u"获取道具"_s, Hex, u"超级炸弹柜增加数量（简单）"_s, u"PowerBombTankE"_s, 10},
        {u"获取道具"_s, Hex, u"超级炸弹柜增加数量（一般）"_s, u"PowerBombTankN"_s, 11},
        {u"获取道具"_s, Hex, u"超级炸弹柜增加数量（困难）"_s, u"PowerBombTankH"_s, 12},
        {u"Brinstar道具数量"_s, Hex, u"能量罐"_s, u"BrinstarEnergy"_s, 13},
        {u"Brinstar道具数量"_s, Hex, u"导弹"_s, u"BrinstarMissile"_s, 14},
        {u"Brinstar道具数量"_s, Hex, u"超级导弹"_s, u"BrinstarSuperMissile"_s, 15},
        {u"Brinstar道具数量"_s, Hex, u"超级炸弹"_s, u"BrinstarPowerBomb"_s, 16},
        {u"Kraid道具数量"_s, Hex, u"能量罐"_s, u"KraidEnergy"_s, 17},
        {u"Kraid道具数量"_s, Hex, u"导弹"_s, u"KraidMissile"_s, 18},
        {u"Kraid道具数量"_s, Hex, u"超级导弹"_s, u"KraidSuperMissile"_s, 19},
        {u"Kraid道具数量"_s, Hex, u"超级炸弹"_s, u"KraidPowerBomb"_s, 20},
        {u"Nofair道具数量"_s, Hex, u"能量罐"_s, u"NofairEnergy"_s, 21},
        {u"Nofair道具数量"_s, Hex, u"导弹"_s, u"NofairMissile"_s, 22},
        {u"Nofair道具数量"_s, Hex, u"超级导弹"_s, u"NofairSuperMissile"_s, 23},
        {u"Nofair道具数量"_s, Hex, u"超级炸弹"_s, u"NofairPowerBomb"_s, 24},
        {u"Ridley道具数量"_s, Hex, u"能量罐"_s, u"RidleyEnergy"_s, 25},
        {u"Ridley道具数量"_s, Hex, u"导弹"_s, u"RidleyMissile"_s, 26},
        {u"Ridley道具数量"_s, Hex, u"超级导弹"_s, u"RidleySuperMissile"_s, 27},
        {u"Ridley道具数量"_s, Hex, u"超级炸弹"_s, u"RidleyPowerBomb"_s, 28},
        {u"Tourian道具数量"_s, Hex, u"能量罐"_s, u"TourianEnergy"_s, 29},
        {u"Tourian道具数量"_s, Hex, u"导弹"_s, u"TourianMissile"_s, 30},
        {u"Tourian道具数量"_s, Hex, u"超级导弹"_s, u"TourianSuperMissile"_s, 31},
        {u"Tourian道具数量"_s, Hex, u"超级炸弹"_s, u"TourianPowerBomb"_s, 32},
        {u"Crateria道具数量"_s, Hex, u"能量罐"_s, u"CrateriaEnergy"_s, 33},
        {u"Crateria道具数量"_s, Hex, u"导弹"_s, u"CrateriaMissile"_s, 34},
        {u"Crateria道具数量"_s, Hex, u"超级导弹"_s, u"CrateriaSuperMissile"_s, 35},
        {u"Crateria道具数量"_s, Hex, u"超级炸弹"_s, u"CrateriaPowerBomb"_s, 36},
        {u"Chozodia道具数量"_s, Hex, u"能量罐"_s, u"ChozodiaEnergy"_s, 37},
        {u"Chozodia道具数量"_s, Hex, u"导弹"_s, u"ChozodiaMissile"_s, 38},
        {u"Chozodia道具数量"_s, Hex, u"超级导弹"_s, u"ChozodiaSuperMissile"_s, 39},
        {u"Chozodia道具数量"_s, Hex, u"超级炸弹"_s, u"ChozodiaPowerBomb"_s, 40},
    },
    {0, 40, 0, 40},
};

} // namespace

class TestItemWidget : public QObject {
    Q_OBJECT
private slots:
    void pageMatchesItsTable();
    void offsetsAndDefaults_data();
    void offsetsAndDefaults();
};

void TestItemWidget::pageMatchesItsTable() {
    QWidget editor;
    // Allocated with new because the parent on the stack deletes its children when the test
    // returns.
    auto *page = new ItemWidget(&editor);
    QCOMPARE(page->parentWidget(), &editor);
    const QStringList mismatches = fixtures::page_mismatches(page, page->data, ITEM);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

// The rows run kind by kind while the tank amounts lie difficulty by difficulty: the bound
// records must follow the offset rules, not the row order.
void TestItemWidget::offsetsAndDefaults_data() {
    // Zero-based position in page.data, one less than the number that ends the matching table row:
    // entry 11 is the row ending in 12.
    QTest::addColumn<int>("entry");
    QTest::addColumn<quint32>("addr");
    QTest::addColumn<int>("defaultValue");
    // A tank amount sits at 0x3459C4 + 4 * difficulty + kind, while its entry is 3 * kind +
    // difficulty, both counted from zero. Normal missile tanks have kind 1 and difficulty 1, which
    // gives entry 4 and address 0x3459C9. Hard power bomb tanks have kind 3 and difficulty 2,
    // which gives entry 11 and address 0x3459CF.
    QTest::newRow("energy tank, easy") << 0 << 0x3459C4u << 0x64;
    QTest::newRow("energy tank, hard") << 2 << 0x3459CCu << 0x32;
    QTest::newRow("missile tank, easy") << 3 << 0x3459C5u << 0x05;
    QTest::newRow("missile tank, normal") << 4 << 0x3459C9u << 0x05;
    QTest::newRow("power bomb tank, hard") << 11 << 0x3459CFu << 0x01;
    // Area counts start at entry 12 and address 0x3459A0, with four items to an area, and here
    // entry and address advance together. Nofair is area 2 and missiles are item 1, so the offset
    // is 2 * 4 + 1 = 9: entry 21, address 0x3459A9. Chozodia power bombs are 6 * 4 + 3 = 27
    // further on: entry 39, address 0x3459BB.
    QTest::newRow("Brinstar energy") << 12 << 0x3459A0u << 0x03;
    QTest::newRow("Brinstar power bombs") << 15 << 0x3459A3u << 0x00;
    QTest::newRow("Nofair missiles") << 21 << 0x3459A9u << 0x0D;
    QTest::newRow("Chozodia power bombs") << 39 << 0x3459BBu << 0x06;
}

void TestItemWidget::offsetsAndDefaults() {
    QFETCH(int, entry);
    QFETCH(quint32, addr);
    QFETCH(int, defaultValue);
    ItemWidget page;
    const PatchRecord *record = page.data.at(entry).second;
    // QCOMPARE wants both sides to have the same type, hence the casts to int here and for the
    // default value below.
    QCOMPARE(record->data_type, int(ByteValue));
    QCOMPARE(record->setting().addr, addr);
    QCOMPARE(int(record->setting().default_value), defaultValue);
    // Nothing on this page reaches the four bytes between the two blocks.
    for (const auto &binding : page.data)
        QVERIFY(binding.second->setting().addr < 0x3459BC || binding.second->setting().addr > 0x3459BF);
}

// Supplies a main function with a QApplication, which widgets need before they can be built. The
// moc file is included after it because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_MAIN(TestItemWidget)
#include "tst_item_widget.moc"
