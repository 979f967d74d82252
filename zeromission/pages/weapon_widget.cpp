/*
 * Builds a page of four patch check boxes in three titled groups. The constructor creates the
 * widgets, then init_data ties each box to its record and init_ui places the boxes in their groups
 * and the groups in the page. Both steps use the widget pointers, so they must follow creation.
 */
#include "zeromission/pages/weapon_widget.h"

#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

WeaponWidget::WeaponWidget(QWidget *parent) : QWidget(parent) {
    home = new QHBoxLayout(this);

    missileGroup = new QGroupBox(u"导弹"_s, this);
    neverReformMissileBlockOnlyMissile = new QCheckBox(u"永不复位的导弹砖只能被导弹破坏"_s, this);
    noReformMissileBlockOnlyMissile = new QCheckBox(u"不复位的导弹砖只能被导弹破坏"_s, this);
    superMissileGroup = new QGroupBox(u"超级导弹"_s, this);
    superMissileNoShakeEnemyFall = new QCheckBox(u"超级导弹不会造成晃动且敌人不会掉落"_s, this);
    superBombGroup = new QGroupBox(u"超级炸弹"_s, this);
    powerBombNoShakeEnemyFall = new QCheckBox(u"超级炸弹不会造成晃动且敌人不会掉落"_s, this);

    data = {};
    init_data();
    init_ui();
}

void WeaponWidget::init_data() {
    using namespace zeromission_data;
    // Only this pairing links a box to its patch: a swapped pair would still compile and tie the
    // box to the wrong record.
    option_page::bind(data, {{neverReformMissileBlockOnlyMissile, NeverReformMissileBlockOnlyMissile},
                             {noReformMissileBlockOnlyMissile, NoReformMissileBlockOnlyMissile},
                             {superMissileNoShakeEnemyFall, SuperMissileNoShakeEnemyFall},
                             {powerBombNoShakeEnemyFall, PowerBombNoShakeEnemyFall}});
}

void WeaponWidget::init_ui() {
    // One column is asked for, so all three groups are stacked at index 0.
    option_page::Columns columns(1);
    option_page::form(missileGroup, {neverReformMissileBlockOnlyMissile, noReformMissileBlockOnlyMissile});
    option_page::form(superMissileGroup, {superMissileNoShakeEnemyFall});
    option_page::form(superBombGroup, {powerBombNoShakeEnemyFall});
    columns.put_into(home);
    columns.stack(0, {missileGroup, superMissileGroup, superBombGroup});
}
