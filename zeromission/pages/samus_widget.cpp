/*
 * Builds a page of 22 editors, 19 of them bound to patch records. The constructor creates the
 * widgets, init_data() fills `data`, and init_ui() connects the start-position box, sets up the
 * three unbound editors and lays everything out in two columns. After that the only logic left is
 * change_start_pos(), which runs whenever the state of `startPos` changes and switches those three
 * editors on or off.
 */
#include "zeromission/pages/samus_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

SamusWidget::SamusWidget(QWidget *parent) : QWidget(parent) {
    home = new QHBoxLayout(this);

    jumpGroup = new QGroupBox(u"跳跃"_s, this);
    disableWallJump = new QCheckBox(u"禁用蹬墙跳"_s, this);
    wallJumpXTime = new HexSpinBox(1, this);
    disableSpinJump = new QCheckBox(u"跳跃无旋转"_s, this);
    spaceJumpNoDelay = new QCheckBox(u"空间跳无延迟"_s, this);
    spaceJumpDelayTime = new HexSpinBox(1, this);
    spaceJumpUnderwater = new QCheckBox(u"无重力服开启水中空间跳"_s, this);
    damageGroup = new QGroupBox(u"受伤"_s, this);
    invincibilityTime = new HexSpinBox(1, this);
    resetsShinesparkTimer = new QCheckBox(u"不打断加速器蓄力状态"_s, this);
    ballGroup = new QGroupBox(u"变球"_s, this);
    unmorphStandAllUp = new QCheckBox(u"解除变球直接站立"_s, this);
    bombShakeEnemyFall = new QCheckBox(u"炸弹会晃动屏幕并且使敌人掉落"_s, this);
    powerGripGroup = new QGroupBox(u"强力抓"_s, this);
    powerGripWork = new QCheckBox(u"开局强力抓"_s, this);
    gripPowerBomb = new QCheckBox(u"超级炸弹引爆时不会从墙角掉落"_s, this);
    startPosGroup = new QGroupBox(u"出生点"_s, this);
    startPos = new QCheckBox(u"改变出生点并关闭睁眼动画"_s, this);
    initItemGroup = new QGroupBox(u"初始道具"_s, this);
    startEnergy = new HexSpinBox(1, this);
    startMissile = new HexSpinBox(1, this);
    startSuperMissile = new HexSpinBox(1, this);
    startPowerBomb = new HexSpinBox(1, this);
    // Created among the starting items, but init_ui() places it with `startDoor` and `startMusic`
    // in `startPosGroup`; creation order has no say in the grouping.
    startArea = new QComboBox(this);
    startDoor = new HexSpinBox(1, this);
    startMusic = new HexSpinBox(1, this);
    otherGroup = new QGroupBox(u"其他"_s, this);
    screwAttackUnderwater = new QCheckBox(u"无重力服开启水中团身攻击"_s, this);
    speedNoAdd = new QCheckBox(u"Samus speed no longer added to projectile speed like in SM"_s, this);

    // Empties the binding before bind() appends to it, so `data` holds exactly the entries listed
    // in init_data().
    data = {};
    init_data();
    init_ui();
}

// The using directive brings in record names that can differ from a member only in case:
// `startPos` is the check box, `StartPos` the record it edits.
void SamusWidget::init_data() {
    using namespace zeromission_data;
    // The order here is not creation order: `screwAttackUnderwater` and `speedNoAdd` are created
    // last but bound before `startPos`. The four starting amounts find their records by key
    // through record(). bind() keeps the address of what it is given, so each must be a lasting
    // record and not a temporary.
    option_page::bind(data, {{disableWallJump, DisableWallJump},
                             {wallJumpXTime, WalljumpXTime},
                             {disableSpinJump, DisableSpinJump},
                             {spaceJumpNoDelay, SpaceJumpNoDelay},
                             {spaceJumpDelayTime, SpaceJumpDelayTime},
                             {spaceJumpUnderwater, SpaceJumpUnderwater},
                             {invincibilityTime, InvincibilityTime},
                             {resetsShinesparkTimer, ResetsShinesparkTimer},
                             {unmorphStandAllUp, UnmorphStandAllUp},
                             {bombShakeEnemyFall, BombShakeEnemyFall},
                             {screwAttackUnderwater, ScrewAttackUnderwater},
                             {powerGripWork, PowerGripWork},
                             {gripPowerBomb, GripPowerBomb},
                             {speedNoAdd, SpeedNoAdd},
                             {startPos, StartPos},
                             {startEnergy, record(u"StartEnergy")},
                             {startMissile, record(u"StartMissile")},
                             {startSuperMissile, record(u"StartSuperMissile")},
                             {startPowerBomb, record(u"StartPowerBomb")}});
}

void SamusWidget::init_ui() {
    // The signal reports changes only. A new check box is already unchecked and sends nothing,
    // which is why the three editors are disabled by hand below.
    connect(startPos, &QCheckBox::stateChanged, this, &SamusWidget::change_start_pos);
    // The StartArea record is used here only for its list of allowed bytes; the combo box itself
    // gets no entry in `data`.
    startArea->addItems(option_page::option_texts(zeromission_data::StartArea));
    startArea->setDisabled(true);
    // Sets a starting text that toggling `startPos` leaves alone, since the slot changes only
    // whether the field is enabled.
    startDoor->setText(u"0"_s);
    startDoor->setDisabled(true);
    startMusic->setText(u"0"_s);
    startMusic->setDisabled(true);

    option_page::Columns columns(2);
    option_page::form(jumpGroup, {disableWallJump,
                                  {u"蹬墙跳X轴限制"_s, wallJumpXTime},
                                  disableSpinJump,
                                  spaceJumpNoDelay,
                                  {u"空间跳间隔时间"_s, spaceJumpDelayTime},
                                  spaceJumpUnderwater});
    option_page::form(damageGroup, {{u"无敌时间"_s, invincibilityTime}, resetsShinesparkTimer});
    option_page::form(ballGroup, {unmorphStandAllUp, bombShakeEnemyFall});
    option_page::form(powerGripGroup, {powerGripWork, gripPowerBomb});
    option_page::form(otherGroup, {screwAttackUnderwater, speedNoAdd});
    // The governing box comes first, with the three editors it switches below it.
    option_page::form(startPosGroup, {startPos,
                                      {u"初始区域"_s, startArea},
                                      {u"初始位置（门ID）"_s, startDoor},
                                      {u"初始背景音乐"_s, startMusic}});
    option_page::form(initItemGroup, {{u"初始能量"_s, startEnergy},
                                      {u"初始导弹"_s, startMissile},
                                      {u"初始超级导弹"_s, startSuperMissile},
                                      {u"初始超级炸弹"_s, startPowerBomb}});
    // Must run before this method ends, or the destructor of `columns` would delete both columns
    // and leave the groups without a layout.
    columns.put_into(home);
    // Three groups go left and four go right, which places all seven; a group missing from both
    // calls would not be positioned by any layout.
    columns.stack(0, {jumpGroup, ballGroup, startPosGroup});
    columns.stack(1, {initItemGroup, damageGroup, powerGripGroup, otherGroup});
}

// Runs for setChecked() calls as well as for clicks, as long as the state really changes. The row
// labels keep their look, because only the editors are switched.
void SamusWidget::change_start_pos(int state) {
    // Qt::Unchecked is 0. Ticking the box sends Qt::Checked, which is 2, and so takes the other
    // branch.
    if (state == 0) {
        startArea->setDisabled(true);
        startDoor->setDisabled(true);
        startMusic->setDisabled(true);
    } else {
        // Enabling brings back whatever the editors held before, as nothing is cleared when they
        // are disabled.
        startArea->setEnabled(true);
        startDoor->setEnabled(true);
        startMusic->setEnabled(true);
    }
}
