/*
 * Builds a page of enemy and boss options and ties each control to a patch record. The constructor
 * creates every widget, then init_data fills data with pairs of control and record, and init_ui
 * sorts the same controls into six titled groups in two columns. Both steps copy pointers the
 * constructor has just set, so neither may run earlier. A new control needs an entry in all three
 * places: creation, binding and layout.
 */
#include "zeromission/pages/enemy_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

EnemyWidget::EnemyWidget(QWidget *parent) : QWidget(parent) {
    home = new QHBoxLayout(this);

    // Each child gets the page as its parent at birth, so it is destroyed with the page even if no
    // group takes it in.
    kraidGroup = new QGroupBox(u"Kraid"_s, this);
    ziplineOpen = new QCheckBox(u"滑索永远打开"_s, this);
    muaSpawns = new QCheckBox(u"Mua出现即使滑索未打开"_s, this);
    skipKraidStatueActivate = new QCheckBox(u"跳过Kraid雕像激活动画"_s, this);
    spacePirateGroup = new QGroupBox(u"宇宙海盗"_s, this);
    blackPiratesAllBeam = new QCheckBox(u"所有光束可对黑色海盗造成伤害"_s, this);
    killMechaNotimerBeep = new QCheckBox(u"击败机械Ridley后不进入倒计时"_s, this);
    powerBombTubeBreakAllTime = new QCheckBox(u"玻璃管道可随时被超级炸弹炸碎"_s, this);
    // Length 1 means one byte: HexSpinBox doubles it to a maximum of two characters with the mask
    // "HH", so the field takes 00 to FF.
    pirateAlarmTimer = new HexSpinBox(1, this);
    ridleyGroup = new QGroupBox(u"Ridley"_s, this);
    skipRidleyStatueActivate = new QCheckBox(u"跳过Ridley雕像激活动画"_s, this);
    skipRidleyEncounter = new QCheckBox(u"跳过Ridley出现动画"_s, this);
    ridleyAlwaysFight = new QCheckBox(u"Ridley随时出现"_s, this);
    ridleyFightEvent = new HexSpinBox(1, this);
    unlockDoorsAfterImagoDie = new QCheckBox(u"击败Imago后舱门立即解锁"_s, this);
    brinstarGroup = new QGroupBox(u"Brinstar"_s, this);
    deoremAlwaysFight = new QCheckBox(u"Deorem随时出现"_s, this);
    deoremNoEscape = new QCheckBox(u"Deorem不会逃跑"_s, this);
    deoremNoDrop = new QCheckBox(u"Deorem不会掉落能力"_s, this);
    dessgeegaAlwaysFight = new QCheckBox(u"Dessgeega随时出现"_s, this);
    dessgeegaEvent = new HexSpinBox(1, this);
    tourianGroup = new QGroupBox(u"Tourian"_s, this);
    killMotherBrainEndGame = new QCheckBox(u"击败母脑后结束游戏"_s, this);
    killMotherBrainNoTimerExplosion = new QCheckBox(u"击败母脑后不会进入倒计时"_s, this);
    removesSlowGrabByMetroid = new QCheckBox(u"被Metroid攻击时速度不会减慢"_s, this);
    othersGroup = new QGroupBox(u"其他"_s, this);
    enemyNoStun = new QCheckBox(u"敌人被攻击时不会闪光"_s, this);
    missileVulnerabilityNoSuperMissile = new QCheckBox(u"超导无法对弱点为导弹的敌人造成伤害"_s, this);

    // Starts from an empty list, so data holds just what init_data binds.
    data = {};
    init_data();
    init_ui();
}

void EnemyWidget::init_data() {
    using namespace zeromission_data;
    // The pairs are matched by hand. Two check boxes swapped here would still compile, but each
    // would then stand for the other's record. The 22 pairs follow creation order, and the same 22
    // controls appear once each in init_ui.
    option_page::bind(data, {{ziplineOpen, ZiplineOpen},
                             {muaSpawns, MuaSpawns},
                             {skipKraidStatueActivate, SkipKraidStatueActivate},
                             {blackPiratesAllBeam, BlackPiratesAllBeam},
                             {killMechaNotimerBeep, KillMechaNoTimerBeep},
                             {powerBombTubeBreakAllTime, PowerBombTubeBreakAllTime},
                             {pirateAlarmTimer, PirateAlarmTimer},
                             {skipRidleyStatueActivate, SkipRidleyStatueActivate},
                             {skipRidleyEncounter, SkipRidleyEncounter},
                             {ridleyAlwaysFight, RidleyAlwaysFight},
                             {ridleyFightEvent, RidleyFightEvent},
                             {unlockDoorsAfterImagoDie, UnlockDoorsAfterImagoDie},
                             {deoremAlwaysFight, DeoremAlwaysFight},
                             {deoremNoEscape, DeoremNoEscape},
                             {deoremNoDrop, DeoremNoDrop},
                             {dessgeegaAlwaysFight, DessgeegaAlwaysFight},
                             {dessgeegaEvent, DessgeegaEvent},
                             {killMotherBrainEndGame, KillMotherBrainEndGame},
                             {killMotherBrainNoTimerExplosion, KillMotherBrainNoTimerExplosion},
                             {removesSlowGrabByMetroid, RemovesSlowGrabByMetroid},
                             {enemyNoStun, EnemyNoStun},
                             {missileVulnerabilityNoSuperMissile, MissileVulnerabilityNoSuperMissile}});
}

void EnemyWidget::init_ui() {
    // Two columns, addressed as 0 and 1 in the stack calls below.
    option_page::Columns columns(2);
    option_page::form(kraidGroup, {ziplineOpen, muaSpawns, skipKraidStatueActivate});
    // A check box carries its own caption and is listed bare; a hex field has none, so it is
    // paired with a label text.
    option_page::form(spacePirateGroup, {blackPiratesAllBeam,
                                         killMechaNotimerBeep,
                                         powerBombTubeBreakAllTime,
                                         {u"海盗飞船警报时间"_s, pirateAlarmTimer}});
    option_page::form(ridleyGroup, {skipRidleyStatueActivate,
                                    skipRidleyEncounter,
                                    ridleyAlwaysFight,
                                    {u"Ridley出现事件"_s, ridleyFightEvent},
                                    unlockDoorsAfterImagoDie});
    // The Dessgeega controls go into this group too; they have no box of their own.
    option_page::form(brinstarGroup, {deoremAlwaysFight,
                                      deoremNoEscape,
                                      deoremNoDrop,
                                      dessgeegaAlwaysFight,
                                      {u"Dessgeega出现事件"_s, dessgeegaEvent}});
    option_page::form(tourianGroup,
                      {killMotherBrainEndGame, killMotherBrainNoTimerExplosion, removesSlowGrabByMetroid});
    option_page::form(othersGroup, {enemyNoStun, missileVulnerabilityNoSuperMissile});
    columns.put_into(home);
    // The order here is independent of creation order: Brinstar is listed first though its group
    // was made fourth. This column holds 5 + 3 + 5 = 13 controls, the other 3 + 4 + 2 = 9.
    columns.stack(0, {brinstarGroup, kraidGroup, ridleyGroup});
    columns.stack(1, {tourianGroup, spacePirateGroup, othersGroup});
}
