/*
 * Builds a page with one check box and ten hexadecimal fields for music settings. The constructor
 * creates the widgets, init_data() appends an entry for each of the 11 editors to `data`, and
 * init_ui() puts them into three forms in a single column. The two steps share nothing but the
 * member pointers, so a new editor has to be added to both.
 */
#include "zeromission/pages/music_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;
namespace zmd = zeromission_data;

// clang-format off
MusicWidget::MusicWidget(QWidget *parent)
    : QWidget(parent),
      home(new QHBoxLayout(this)),
      spacePirateGroup(new QGroupBox(u"宇宙海盗"_s, this)),
      pirateAlarmMusicNoPlay(new QCheckBox(u"警报音乐不播放"_s, this)),
      pirateAlarmSong(new HexSpinBox(1, this)),
      finalEscapeSong(new HexSpinBox(1, this)),
      bossGroup(new QGroupBox(u"头目"_s, this)),
      ridleyFightSong(new HexSpinBox(1, this)),
      deoremFightSong(new HexSpinBox(1, this)),
      deoremDiesSong(new HexSpinBox(1, this)),
      ruinTestSong(new HexSpinBox(1, this)),
      ruinTestCutsceneSong(new HexSpinBox(1, this)),
      mechaFightSong(new HexSpinBox(1, this)),
      othersGroup(new QGroupBox(u"其他"_s, this)),
      titleScreenSong(new HexSpinBox(1, this)),
      fileSelectSong(new HexSpinBox(1, this))
// clang-format on
{
    // The binding comes first but does not depend on the layout: it stores pointers, and those
    // stay the same when form() gives the editors a new parent.
    init_data();
    init_ui();
}

void MusicWidget::init_data() {
    // The entries follow creation order, skipping the group boxes, which have no record: 3 pirate,
    // 6 boss and 2 menu entries.
    option_page::bind(data, {
                                {pirateAlarmMusicNoPlay, zmd::PirateAlarmMusicNoPlay},
                                {pirateAlarmSong, zmd::PirateAlarmSong},
                                {finalEscapeSong, zmd::FinalEscapeSong},
                                {ridleyFightSong, zmd::RidleyFightSong},
                                {deoremFightSong, zmd::DeoremFightSong},
                                {deoremDiesSong, zmd::DeoremDiesSong},
                                {ruinTestSong, zmd::RuinTestSong},
                                {ruinTestCutsceneSong, zmd::RuinTestCutsceneSong},
                                {mechaFightSong, zmd::MechaFightSong},
                                {titleScreenSong, zmd::TitleScreenSong},
                                {fileSelectSong, zmd::FileSelectSong},
                            });
}

void MusicWidget::init_ui() {
    // With a count of 1, index 0 is the only column that stack() may be given.
    option_page::Columns columns(1);
    // The check box and the alarm song are independent here: ticking the box neither disables nor
    // changes `pirateAlarmSong`.
    option_page::form(spacePirateGroup, {
                                            pirateAlarmMusicNoPlay,
                                            {u"海盗警报音乐"_s, pirateAlarmSong},
                                            {u"最终逃亡音乐"_s, finalEscapeSong},
                                        });
    option_page::form(bossGroup, {
                                     {u"Ridley战斗音乐"_s, ridleyFightSong},
                                     {u"Deorem战斗音乐"_s, deoremFightSong},
                                     {u"Deorem死亡音乐"_s, deoremDiesSong},
                                     {u"鸟人守卫音乐"_s, ruinTestSong},
                                     {u"鸟人守卫动画音乐"_s, ruinTestCutsceneSong},
                                     {u"机械Ridley战斗音乐"_s, mechaFightSong},
                                 });
    option_page::form(othersGroup, {
                                       {u"欢迎界面音乐"_s, titleScreenSong},
                                       {u"文件选择音乐"_s, fileSelectSong},
                                   });
    // Gives the column to `home`, which keeps it alive after `columns` is destroyed at the end of
    // this method.
    columns.put_into(home);
    columns.stack(0, {spacePirateGroup, bossGroup, othersGroup});
}
