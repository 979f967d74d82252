/*
 * Checks the misc page of the editor without loading a ROM: its groups, its captions, its editors
 * and the record each editor is bound to. MISC_PAGE describes the expected page, and the first
 * test compares a newly built page with it through fixtures::page_mismatches. The other tests work
 * on page.data, a list of pairs of editor and record. That list follows creation order, in which
 * the ship's group comes first, and not the display order of the table. The last number in a table
 * row is the place in that list counted from 1, so row 15 is found at index 14.
 */
#include "fixtures/editor_states.h"
#include "fixtures/page_table.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/misc_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

// Groups in display order (left column, then right); `created` is their creation order.
const fixtures::PageTable MISC_PAGE = {
    {
        {u"补给"_s, 0, 2},
        {u"舱门"_s, 0, 3},
        {u"萨姆斯飞船"_s, 1, 1},
        {u"其他"_s, 1, 4},
    },
    {
        {u"补给"_s, EditorKind::HexField, u"小能量包补给量"_s, u"SmallOrbsRestore"_s, 6},
        {u"补给"_s, EditorKind::HexField, u"大能量包补给量"_s, u"BigOrbsRestore"_s, 7},
        {u"补给"_s, EditorKind::HexField, u"导弹包补给量"_s, u"MissileDropsRestore"_s, 8},
        {u"补给"_s, EditorKind::HexField, u"超级导弹包补给量"_s, u"SuperDropsRestore"_s, 9},
        {u"补给"_s, EditorKind::HexField, u"超级炸弹包补给量"_s, u"PowerBombRestore"_s, 10},
        {u"舱门"_s, EditorKind::HexField, u"打开蓝色舱门射击次数"_s, u"BlueHatchAmount"_s, 11},
        {u"舱门"_s, EditorKind::HexField, u"打开红色舱门导弹数量"_s, u"RedHatchAmount"_s, 12},
        {u"舱门"_s, EditorKind::HexField, u"打开绿色舱门超级导弹数量"_s, u"GreenHatchAmount"_s, 13},
        {u"舱门"_s, EditorKind::HexField, u"打开黄色舱门超级炸弹数量"_s, u"YellowHatchAmount"_s, 14},
        {u"舱门"_s, EditorKind::CheckBox, u"射击舱门时会闪光"_s, u"HatchFlash"_s, 15},
        {u"舱门"_s, EditorKind::HexField, u"房间切换动画速度（右）"_s, u"DoorTransitionSpeedRight"_s, 16},
        {u"舱门"_s, EditorKind::HexField, u"房间切换动画速度（左）"_s, u"DoorTransitionSpeedLeft"_s, 17},
        {u"舱门"_s, EditorKind::CheckBox, u"关闭房间切换动画"_s, u"DoorTransitionHatchless"_s, 18},
        {u"萨姆斯飞船"_s, EditorKind::CheckBox, u"关闭补给功能"_s, u"ShipNoRefill"_s, 1},
        {u"萨姆斯飞船"_s, EditorKind::CheckBox, u"不补给能量"_s, u"ShipNoHealth"_s, 2},
        {u"萨姆斯飞船"_s, EditorKind::CheckBox, u"不补给导弹"_s, u"ShipNoMissile"_s, 3},
        {u"萨姆斯飞船"_s, EditorKind::CheckBox, u"不补给超级导弹"_s, u"ShipNoSuperMissile"_s, 4},
        {u"萨姆斯飞船"_s, EditorKind::CheckBox, u"不补给超级炸弹"_s, u"ShipNoPowerBomb"_s, 5},
        {u"其他"_s, EditorKind::CheckBox, u"画廊选项变成幕后工作人员"_s, u"GalleryToCredit"_s, 19},
        {u"其他"_s, EditorKind::CheckBox, u"游戏开始无跳跃走路音效"_s, u"StartNoSounds"_s, 20},
        {u"其他"_s, EditorKind::CheckBox, u"击败母脑不会失去能力"_s, u"NoSuitlessEscapingTourian"_s, 21},
        {u"其他"_s, EditorKind::CheckBox, u"按B键跳过过场动画"_s, u"SkipElevatorBossCutscenes"_s, 22},
        {u"其他"_s, EditorKind::HexField, u"缓慢豆腐砖塌陷时间"_s, u"SlowCrumbleBreakTime"_s, 23},
        {u"其他"_s, EditorKind::CheckBox, u"始终打开困难模式"_s, u"HardModeAvailable"_s, 24},
        {u"其他"_s, EditorKind::CheckBox, u"获得强化服无动画"_s, u"NoVariaAnimation"_s, 25},
        {u"其他"_s, EditorKind::CheckBox, u"击败鸟人守卫不激活重力服（当未获得该能力时）"_s,
         u"GravitySuitNoActivateIfNoAcquire"_s, 26},
    },
    {14, 12, 0, 26},
};

} // namespace

class TestMiscWidget : public QObject {
    Q_OBJECT
private slots:
    void matchesItsTable();
    void boundToTheTableRecords();
    void fieldsTakeTwoHexDigits();
    void editingChangesNothingElse();
    void parentIsKept();
};

// The parent is declared before the page, so the page is destroyed first and takes itself off the
// parent. In the other order the parent would delete an object that lives on the stack.
void TestMiscWidget::matchesItsTable() {
    QWidget parent;
    MiscWidget page(&parent);
    // The table closes with {14, 12, 0, 26}, which agrees with its 14 CheckBox rows, 12 HexField
    // rows and 26 rows in all. An editor added to the table changes these counts as well.
    const QStringList mismatches = fixtures::page_mismatches(&page, page.data, MISC_PAGE);
    // Joins the mismatches so that one failed run lists them together.
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void TestMiscWidget::boundToTheTableRecords() {
    MiscWidget page;
    QCOMPARE(page.data.first().first, page.shipNoRefill);
    // Compares addresses, so the page must point to the shared record itself. A copy with equal
    // contents would fail.
    QCOMPARE(page.data.first().second, &zeromission_data::ShipNoRefill);
    // Row 16 of the table, hence index 15. Together with the first and last pair it would reveal a
    // shift in the order.
    QCOMPARE(page.data.at(15).first, page.doorTransitionSpeedRight);
    QCOMPARE(page.data.at(15).second, &zeromission_data::DoorTransitionSpeedRight);
    QCOMPARE(page.data.last().first, page.gravitySuitNoActivateIfNoAcquire);
    QCOMPARE(page.data.last().second, &zeromission_data::GravitySuitNoActivateIfNoAcquire);
}

void TestMiscWidget::fieldsTakeTwoHexDigits() {
    MiscWidget page;
    for (HexSpinBox *field : page.findChildren<HexSpinBox *>()) {
        QCOMPARE(field->text(), QString());
        // Sends the keys one by one, as a user would type them. "C4" fills the field, and the
        // third digit "d" must be dropped without replacing anything.
        QTest::keyClicks(field, u"C4d"_s);
        QCOMPARE(field->text(), u"C4"_s);
    }
}

void TestMiscWidget::editingChangesNothingElse() {
    MiscWidget page;
    QStringList before = fixtures::editor_states(page.data);
    page.hatchFlash->setChecked(true);
    // Takes over only the entry of hatchFlash, row 15 of the table. The comparison that follows
    // then fails if an editor other than this one changed.
    before[14] = fixtures::editor_states(page.data).at(14);
    QCOMPARE(fixtures::editor_states(page.data), before);
    QTest::keyClicks(page.slowCrumbleBreakTime, u"3"_s);
    // Row 23 of the table. The snapshot already contains the first edit, so the last comparison
    // also shows that hatchFlash kept its new state.
    before[22] = fixtures::editor_states(page.data).at(22);
    QCOMPARE(fixtures::editor_states(page.data), before);
    QCOMPARE(page.hatchFlash->styleSheet(), QString());
}

void TestMiscWidget::parentIsKept() {
    QWidget parent;
    // Created with new and never deleted here, because the parent owns the page and destroys it at
    // the end of the test.
    auto *page = new MiscWidget(&parent);
    QCOMPARE(page->parentWidget(), &parent);
}

QTEST_MAIN(TestMiscWidget)
#include "tst_misc_widget.moc"
