/*
 * Builds the weapon page under a plain parent widget and compares the page and its bindings with a
 * table of the expected contents, leaving the comparison to the shared page_mismatches helper.
 */
#include "fixtures/page_table.h"
#include "zeromission/pages/weapon_widget.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

constexpr auto Box = EditorKind::CheckBox;

const fixtures::PageTable WEAPON{
    {
        {u"导弹"_s, 0, 1},
        {u"超级导弹"_s, 0, 2},
        {u"超级炸弹"_s, 0, 3},
    },
    {
        {u"导弹"_s, Box, u"永不复位的导弹砖只能被导弹破坏"_s, u"NeverReformMissileBlockOnlyMissile"_s, 1},
        {u"导弹"_s, Box, u"不复位的导弹砖只能被导弹破坏"_s, u"NoReformMissileBlockOnlyMissile"_s, 2},
        {u"超级导弹"_s, Box, u"超级导弹不会造成晃动且敌人不会掉落"_s, u"SuperMissileNoShakeEnemyFall"_s, 3},
        {u"超级炸弹"_s, Box, u"超级炸弹不会造成晃动且敌人不会掉落"_s, u"PowerBombNoShakeEnemyFall"_s, 4},
    },
    {4, 0, 0, 4},
};

} // namespace

class TestWeaponWidget : public QObject {
    Q_OBJECT
private slots:
    void pageMatchesItsTable();
};

void TestWeaponWidget::pageMatchesItsTable() {
    QWidget editor;
    // The parent owns the page and deletes it when editor goes out of scope.
    auto *page = new WeaponWidget(&editor);
    QCOMPARE(page->parentWidget(), &editor);
    const QStringList mismatches = fixtures::page_mismatches(page, page->data, WEAPON);
    // The mismatches are joined line by line, so one failing run shows them all.
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

QTEST_MAIN(TestWeaponWidget)
#include "tst_weapon_widget.moc"
