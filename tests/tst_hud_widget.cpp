/*
 * Checks the HUDWidget page against a hand-written table and against the global patch records. The
 * page exposes its bindings as page.data, a list of editor and record pairs whose order the tests
 * rely on. One test compares the whole page with the table, and the others look at single
 * bindings, typing, side effects of an edit and the parent.
 */
#include "fixtures/editor_states.h"
#include "fixtures/page_table.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/hud_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

// Row order matters: boundToTheTableRecords and editingChangesNothingElse use positions in this
// order. The closing figures agree with the rows, 8 check boxes and 1 hex field making 9, so
// adding a row means updating them.
const fixtures::PageTable HUD_PAGE = {
    {
        {u"标题画面"_s, 0, 1},
        {u"地图"_s, 0, 2},
        {u"暂停界面"_s, 0, 3},
        {u"其他"_s, 0, 4},
    },
    {
        {u"标题画面"_s, EditorKind::CheckBox, u"跳过开场动画"_s, u"SkipBootIntro"_s, 1},
        {u"标题画面"_s, EditorKind::CheckBox, u"关闭演示动画"_s, u"NoDemos"_s, 2},
        {u"标题画面"_s, EditorKind::HexField, u"演示动画索引"_s, u"DemoIndex"_s, 3},
        {u"地图"_s, EditorKind::CheckBox, u"获取物品不更新地图"_s, u"ItemNoUpdateMap"_s, 4},
        {u"地图"_s, EditorKind::CheckBox, u"获取能力不更新地图"_s, u"AbilityNoUpdateMap"_s, 5},
        {u"地图"_s, EditorKind::CheckBox, u"关闭世界地图"_s, u"WorldMapNoPop"_s, 6},
        {u"暂停界面"_s, EditorKind::CheckBox, u"禁用暂停界面"_s, u"NoPause"_s, 7},
        {u"暂停界面"_s, EditorKind::CheckBox, u"总是显示收集数量及游戏时间"_s, u"CollectAndTimeAlwaysOn"_s,
         8},
        {u"其他"_s, EditorKind::CheckBox, u"无低血量报警"_s, u"NoHealthAlarm"_s, 9},
    },
    {8, 1, 0, 9},
};

} // namespace

class TestHUDWidget : public QObject {
    Q_OBJECT
private slots:
    void matchesItsTable();
    void boundToTheTableRecords();
    void demoIndexTakesTwoHexDigits();
    void editingChangesNothingElse();
    void parentIsKept();
};

void TestHUDWidget::matchesItsTable() {
    QWidget parent;
    HUDWidget page(&parent);
    const QStringList mismatches = fixtures::page_mismatches(&page, page.data, HUD_PAGE);
    // The helper returns its findings as text, so joining them shows all the differences in one
    // failure instead of just the first.
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void TestHUDWidget::boundToTheTableRecords() {
    HUDWidget page;
    QCOMPARE(page.data.first().first, page.skipBootIntro);
    // Compares addresses, so a copy of the record with equal contents would fail.
    QCOMPARE(page.data.first().second, &zeromission_data::SkipBootIntro);
    QCOMPARE(page.data.at(2).first, page.demoIndex);
    QCOMPARE(page.data.at(2).second, &zeromission_data::DemoIndex);
    QCOMPARE(page.data.last().first, page.noHealthAlarm);
    QCOMPARE(page.data.last().second, &zeromission_data::NoHealthAlarm);
}

void TestHUDWidget::demoIndexTakesTwoHexDigits() {
    HUDWidget page;
    QCOMPARE(page.demoIndex->text(), QString());
    // The x is refused, F and 3 fill the two places, and the e finds no room. The capital F stays
    // as typed.
    QTest::keyClicks(page.demoIndex, u"xF3e"_s);
    QCOMPARE(page.demoIndex->text(), u"F3"_s);
}

void TestHUDWidget::editingChangesNothingElse() {
    HUDWidget page;
    QStringList before = fixtures::editor_states(page.data);
    page.noDemos->setChecked(true);
    // Only the edited binding's entry is refreshed, index 1 being noDemos. A change in another
    // entry still differs from the old snapshot and fails the comparison.
    before[1] = fixtures::editor_states(page.data).at(1);
    QCOMPARE(fixtures::editor_states(page.data), before);
    QTest::keyClicks(page.demoIndex, u"7"_s);
    before[2] = fixtures::editor_states(page.data).at(2);
    QCOMPARE(fixtures::editor_states(page.data), before);
    QCOMPARE(page.noDemos->styleSheet(), QString());
    QCOMPARE(page.demoIndex->styleSheet(), QString());
}

void TestHUDWidget::parentIsKept() {
    QWidget parent;
    auto *page = new HUDWidget(&parent);
    QCOMPARE(page->parentWidget(), &parent);
}

QTEST_MAIN(TestHUDWidget)
#include "tst_hud_widget.moc"
