/*
 * Builds a page of patch options and pairs every editor on it with the record it edits. The
 * constructor creates the layout, group boxes and editors, then init_data() hands 26
 * editor-and-record pairs to option_page::bind(), which appends them to `data`. init_ui() sorts
 * the same editors into four forms and the forms into two columns. An editor is therefore named in
 * three places here: creation, binding and form row. One left out of the binding gets no entry in
 * `data`, and one left out of the forms has no layout to place it.
 */
#include "zeromission/pages/misc_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;
namespace zmd = zeromission_data;

// clang-format off
MiscWidget::MiscWidget(QWidget *parent)
    : QWidget(parent),
      home(new QHBoxLayout(this)),
      shipGroup(new QGroupBox(u"萨姆斯飞船"_s, this)),
      shipNoRefill(new QCheckBox(u"关闭补给功能"_s, this)),
      shipNoHealth(new QCheckBox(u"不补给能量"_s, this)),
      shipNoMissile(new QCheckBox(u"不补给导弹"_s, this)),
      shipNoSuperMissile(new QCheckBox(u"不补给超级导弹"_s, this)),
      shipNoPowerBomb(new QCheckBox(u"不补给超级炸弹"_s, this)),
      restoreGroup(new QGroupBox(u"补给"_s, this)),
      smallOrbsRestore(new HexSpinBox(1, this)),
      bigOrbsRestore(new HexSpinBox(1, this)),
      missileDropsRestore(new HexSpinBox(1, this)),
      superDropsRestore(new HexSpinBox(1, this)),
      powerBombRestore(new HexSpinBox(1, this)),
      hatchGroup(new QGroupBox(u"舱门"_s, this)),
      blueHatchAmount(new HexSpinBox(1, this)),
      redHatchAmount(new HexSpinBox(1, this)),
      greenHatchAmount(new HexSpinBox(1, this)),
      yellowHatchAmount(new HexSpinBox(1, this)),
      hatchFlash(new QCheckBox(u"射击舱门时会闪光"_s, this)),
      doorTransitionSpeedRight(new HexSpinBox(1, this)),
      doorTransitionSpeedLeft(new HexSpinBox(1, this)),
      doorTransitionHatchless(new QCheckBox(u"关闭房间切换动画"_s, this)),
      othersGroup(new QGroupBox(u"其他"_s, this)),
      galleryToCredit(new QCheckBox(u"画廊选项变成幕后工作人员"_s, this)),
      startNoSounds(new QCheckBox(u"游戏开始无跳跃走路音效"_s, this)),
      noSuitlessEscapingTourian(new QCheckBox(u"击败母脑不会失去能力"_s, this)),
      skipElevatorBossCutscenes(new QCheckBox(u"按B键跳过过场动画"_s, this)),
      slowCrumbleBreakTime(new HexSpinBox(1, this)),
      hardModeAvailable(new QCheckBox(u"始终打开困难模式"_s, this)),
      noVariaAnimation(new QCheckBox(u"获得强化服无动画"_s, this)),
      gravitySuitNoActivateIfNoAcquire(new QCheckBox(u"击败鸟人守卫不激活重力服（当未获得该能力时）"_s, this))
// clang-format on
{
    // Both calls need the editors to exist, since bind() copies their pointers into `data` and
    // form() hands them to layouts. The member initializers have all run before this body starts,
    // so neither call sees an unset pointer.
    init_data();
    init_ui();
}

// Runs once per page: bind() appends without clearing, so a second call would leave 52 entries for
// 26 editors.
void MiscWidget::init_data() {
    // The pairs are matched by hand, because Binding accepts any QWidget with any PatchRecord.
    // Swapping the records of `redHatchAmount` and `greenHatchAmount` would still compile and tie
    // each field to the other's setting. `data` keeps only the address of each record, so the
    // records must outlive it.
    option_page::bind(data, {
                                {shipNoRefill, zmd::ShipNoRefill},
                                {shipNoHealth, zmd::ShipNoHealth},
                                {shipNoMissile, zmd::ShipNoMissile},
                                {shipNoSuperMissile, zmd::ShipNoSuperMissile},
                                {shipNoPowerBomb, zmd::ShipNoPowerBomb},
                                {smallOrbsRestore, zmd::SmallOrbsRestore},
                                {bigOrbsRestore, zmd::BigOrbsRestore},
                                {missileDropsRestore, zmd::MissileDropsRestore},
                                {superDropsRestore, zmd::SuperDropsRestore},
                                {powerBombRestore, zmd::PowerBombRestore},
                                {blueHatchAmount, zmd::BlueHatchAmount},
                                {redHatchAmount, zmd::RedHatchAmount},
                                {greenHatchAmount, zmd::GreenHatchAmount},
                                {yellowHatchAmount, zmd::YellowHatchAmount},
                                {hatchFlash, zmd::HatchFlash},
                                {doorTransitionSpeedRight, zmd::DoorTransitionSpeedRight},
                                {doorTransitionSpeedLeft, zmd::DoorTransitionSpeedLeft},
                                {doorTransitionHatchless, zmd::DoorTransitionHatchless},
                                {galleryToCredit, zmd::GalleryToCredit},
                                {startNoSounds, zmd::StartNoSounds},
                                {noSuitlessEscapingTourian, zmd::NoSuitlessEscapingTourian},
                                {skipElevatorBossCutscenes, zmd::SkipElevatorBossCutscenes},
                                {slowCrumbleBreakTime, zmd::SlowCrumbleBreakTime},
                                {hardModeAvailable, zmd::HardModeAvailable},
                                {noVariaAnimation, zmd::NoVariaAnimation},
                                {gravitySuitNoActivateIfNoAcquire, zmd::GravitySuitNoActivateIfNoAcquire},
                            });
}

// Also runs once, because Qt refuses a second layout on a group box that already has one. Adding a
// row moves the editor from the page to its group box as parent; the member pointers stay valid.
void MiscWidget::init_ui() {
    option_page::Columns columns(2);
    option_page::form(shipGroup,
                      {shipNoRefill, shipNoHealth, shipNoMissile, shipNoSuperMissile, shipNoPowerBomb});
    option_page::form(restoreGroup, {
                                        {u"小能量包补给量"_s, smallOrbsRestore},
                                        {u"大能量包补给量"_s, bigOrbsRestore},
                                        {u"导弹包补给量"_s, missileDropsRestore},
                                        {u"超级导弹包补给量"_s, superDropsRestore},
                                        {u"超级炸弹包补给量"_s, powerBombRestore},
                                    });
    // The door transition settings have no group box of their own and share this one. Check boxes
    // and labelled fields can alternate freely, as each entry becomes a Row by itself.
    option_page::form(hatchGroup, {
                                      {u"打开蓝色舱门射击次数"_s, blueHatchAmount},
                                      {u"打开红色舱门导弹数量"_s, redHatchAmount},
                                      {u"打开绿色舱门超级导弹数量"_s, greenHatchAmount},
                                      {u"打开黄色舱门超级炸弹数量"_s, yellowHatchAmount},
                                      hatchFlash,
                                      {u"房间切换动画速度（右）"_s, doorTransitionSpeedRight},
                                      {u"房间切换动画速度（左）"_s, doorTransitionSpeedLeft},
                                      doorTransitionHatchless,
                                  });
    // `slowCrumbleBreakTime` is the one entry here that needs a label: a bare pointer converts to
    // Row only if it is a QCheckBox.
    option_page::form(othersGroup, {
                                       galleryToCredit,
                                       startNoSounds,
                                       noSuitlessEscapingTourian,
                                       skipElevatorBossCutscenes,
                                       {u"缓慢豆腐砖塌陷时间"_s, slowCrumbleBreakTime},
                                       hardModeAvailable,
                                       noVariaAnimation,
                                       gravitySuitNoActivateIfNoAcquire,
                                   });
    // Has to happen before `columns` goes out of scope, since its destructor deletes any column
    // that still has no parent.
    columns.put_into(home);
    // Only these two calls decide where a group appears: `shipGroup` is created first but stands
    // at the top of the right column.
    columns.stack(0, {restoreGroup, hatchGroup});
    columns.stack(1, {shipGroup, othersGroup});
}
