/*
 * Checks that a page widget's groups and editors agree with a table written out by hand. The table
 * lists groups with their place and editors with their kind, label and key, and page_mismatches
 * compares it with the live page and the page's data. The single slot builds the page under a
 * parent, then reports the differences as text, so one run can name several of them together.
 */
#include "fixtures/page_table.h"
#include "zeromission/pages/enemy_widget.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

// The rows below hold 19 Box and 3 Hex editors, 22 in all, so a new row also changes the numbers
// that close the table. The last number of a group row follows the order in which its name first
// turns up among the editors: Kraid 1, 宇宙海盗 2, Ridley 3, Brinstar 4, Tourian 5, 其他 6.
constexpr auto Box = EditorKind::CheckBox;
constexpr auto Hex = EditorKind::HexField;

// Groups by column, top to bottom; editors in creation order, which is the binding order and,
// within a group, the form-row order.
const fixtures::PageTable ENEMY{
    {
        {u"Brinstar"_s, 0, 4},
        {u"Kraid"_s, 0, 1},
        {u"Ridley"_s, 0, 3},
        {u"Tourian"_s, 1, 5},
        {u"宇宙海盗"_s, 1, 2},
        {u"其他"_s, 1, 6},
    },
    {
        {u"Kraid"_s, Box, u"滑索永远打开"_s, u"ZiplineOpen"_s, 1},
        {u"Kraid"_s, Box, u"Mua出现即使滑索未打开"_s, u"MuaSpawns"_s, 2},
        {u"Kraid"_s, Box, u"跳过Kraid雕像激活动画"_s, u"SkipKraidStatueActivate"_s, 3},
        {u"宇宙海盗"_s, Box, u"所有光束可对黑色海盗造成伤害"_s, u"BlackPiratesAllBeam"_s, 4},
        {u"宇宙海盗"_s, Box, u"击败机械Ridley后不进入倒计时"_s, u"KillMechaNoTimerBeep"_s, 5},
        {u"宇宙海盗"_s, Box, u"玻璃管道可随时被超级炸弹炸碎"_s, u"PowerBombTubeBreakAllTime"_s, 6},
        {u"宇宙海盗"_s, Hex, u"海盗飞船警报时间"_s, u"PirateAlarmTimer"_s, 7},
        {u"Ridley"_s, Box, u"跳过Ridley雕像激活动画"_s, u"SkipRidleyStatueActivate"_s, 8},
        {u"Ridley"_s, Box, u"跳过Ridley出现动画"_s, u"SkipRidleyEncounter"_s, 9},
        {u"Ridley"_s, Box, u"Ridley随时出现"_s, u"RidleyAlwaysFight"_s, 10},
        {u"Ridley"_s, Hex, u"Ridley出现事件"_s, u"RidleyFightEvent"_s, 11},
        {u"Ridley"_s, Box, u"击败Imago后舱门立即解锁"_s, u"UnlockDoorsAfterImagoDie"_s, 12},
        {u"Brinstar"_s, Box, u"Deorem随时出现"_s, u"DeoremAlwaysFight"_s, 13},
        {u"Brinstar"_s, Box, u"Deorem不会逃跑"_s, u"DeoremNoEscape"_s, 14},
        {u"Brinstar"_s, Box, u"Deorem不会掉落能力"_s, u"DeoremNoDrop"_s, 15},
        {u"Brinstar"_s, Box, u"Dessgeega随时出现"_s, u"DessgeegaAlwaysFight"_s, 16},
        {u"Brinstar"_s, Hex, u"Dessgeega出现事件"_s, u"DessgeegaEvent"_s, 17},
        {u"Tourian"_s, Box, u"击败母脑后结束游戏"_s, u"KillMotherBrainEndGame"_s, 18},
        {u"Tourian"_s, Box, u"击败母脑后不会进入倒计时"_s, u"KillMotherBrainNoTimerExplosion"_s, 19},
        {u"Tourian"_s, Box, u"被Metroid攻击时速度不会减慢"_s, u"RemovesSlowGrabByMetroid"_s, 20},
        {u"其他"_s, Box, u"敌人被攻击时不会闪光"_s, u"EnemyNoStun"_s, 21},
        {u"其他"_s, Box, u"超导无法对弱点为导弹的敌人造成伤害"_s, u"MissileVulnerabilityNoSuperMissile"_s,
         22},
    },
    {19, 3, 0, 22},
};

} // namespace

class TestEnemyWidget : public QObject {
    Q_OBJECT
private slots:
    void pageMatchesItsTable();
};

void TestEnemyWidget::pageMatchesItsTable() {
    // The parent owns the page, so leaving the slot deletes it, also when a failed check returns
    // early.
    QWidget editor;
    auto *page = new EnemyWidget(&editor);
    QCOMPARE(page->parentWidget(), &editor);
    const QStringList mismatches = fixtures::page_mismatches(page, page->data, ENEMY);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

QTEST_MAIN(TestEnemyWidget)
#include "tst_enemy_widget.moc"
