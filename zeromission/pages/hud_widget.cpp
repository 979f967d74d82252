/*
 * Builds a page of title, map, pause and alarm options in one column. The initialiser list creates
 * the widgets, and it runs in the order the members are declared in the class, whatever order the
 * list is written in. The constructor body then binds each control to its patch record and lays
 * the controls out, which needs those pointers to be set.
 */
#include "zeromission/pages/hud_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;
namespace zmd = zeromission_data;

// clang-format off
HUDWidget::HUDWidget(QWidget *parent)
    : QWidget(parent),
      home(new QHBoxLayout(this)),
      titleGroup(new QGroupBox(u"标题画面"_s, this)),
      skipBootIntro(new QCheckBox(u"跳过开场动画"_s, this)),
      noDemos(new QCheckBox(u"关闭演示动画"_s, this)),
      demoIndex(new HexSpinBox(1, this)),
      mapGroup(new QGroupBox(u"地图"_s, this)),
      itemNoUpdateMap(new QCheckBox(u"获取物品不更新地图"_s, this)),
      abilityNoUpdateMap(new QCheckBox(u"获取能力不更新地图"_s, this)),
      worldMapNoPop(new QCheckBox(u"关闭世界地图"_s, this)),
      pauseScreenGroup(new QGroupBox(u"暂停界面"_s, this)),
      noPause(new QCheckBox(u"禁用暂停界面"_s, this)),
      collectAndTimeAlwaysOn(new QCheckBox(u"总是显示收集数量及游戏时间"_s, this)),
      othersGroup(new QGroupBox(u"其他"_s, this)),
      noHealthAlarm(new QCheckBox(u"无低血量报警"_s, this))
// clang-format on
{
    init_data();
    init_ui();
}

void HUDWidget::init_data() {
    // Nine pairs in creation order; the same nine controls are shared out among the four groups in
    // init_ui. A control left out here would show on the page but have no record in data.
    option_page::bind(data, {
                                {skipBootIntro, zmd::SkipBootIntro},
                                {noDemos, zmd::NoDemos},
                                {demoIndex, zmd::DemoIndex},
                                {itemNoUpdateMap, zmd::ItemNoUpdateMap},
                                {abilityNoUpdateMap, zmd::AbilityNoUpdateMap},
                                {worldMapNoPop, zmd::WorldMapNoPop},
                                {noPause, zmd::NoPause},
                                {collectAndTimeAlwaysOn, zmd::CollectAndTimeAlwaysOn},
                                {noHealthAlarm, zmd::NoHealthAlarm},
                            });
}

void HUDWidget::init_ui() {
    option_page::Columns columns(1);
    // The label goes with the hex field, which has no caption of its own, unlike the check boxes.
    option_page::form(titleGroup, {skipBootIntro, noDemos, {u"演示动画索引"_s, demoIndex}});
    option_page::form(mapGroup, {itemNoUpdateMap, abilityNoUpdateMap, worldMapNoPop});
    option_page::form(pauseScreenGroup, {noPause, collectAndTimeAlwaysOn});
    option_page::form(othersGroup, {noHealthAlarm});
    columns.put_into(home);
    columns.stack(0, {titleGroup, mapGroup, pauseScreenGroup, othersGroup});
}
