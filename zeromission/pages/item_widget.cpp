/*
 * Builds a page of forty one-byte hexadecimal fields: twelve for how much each kind of tank adds,
 * and four item counts for each of seven areas. The constructor creates the fields, init_data
 * pairs each with the patch record of the matching name, and init_ui labels them and spreads their
 * groups over three columns. The last two steps copy member pointers, so they must come after
 * creation. A field added to the page has to be handled in all three.
 */
#include "zeromission/pages/item_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"
#include "zeromission/zeromission_data.h"

#include <QGroupBox>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

ItemWidget::ItemWidget(QWidget *parent) : QWidget(parent) {
    // Giving the page to the layout's constructor installs it as the page's layout, so no
    // setLayout call is needed.
    home = new QHBoxLayout(this);

    itemAcquireGroup = new QGroupBox(u"获取道具"_s, this);
    // The endings E, N and H are the easy, normal and hard values, as the labels in init_ui show.
    // Each of the four tank kinds has one field per difficulty, which gives 4 x 3 = 12.
    energyTankE = new HexSpinBox(1, this);
    energyTankN = new HexSpinBox(1, this);
    energyTankH = new HexSpinBox(1, this);
    missileTankE = new HexSpinBox(1, this);
    missileTankN = new HexSpinBox(1, this);
    missileTankH = new HexSpinBox(1, this);
    superMissileTankE = new HexSpinBox(1, this);
    superMissileTankN = new HexSpinBox(1, this);
    superMissileTankH = new HexSpinBox(1, this);
    powerBombTankE = new HexSpinBox(1, this);
    powerBombTankN = new HexSpinBox(1, this);
    powerBombTankH = new HexSpinBox(1, this);
    // Seven area groups follow, each with the same four fields in the same order: energy, missile,
    // super missile, power bomb. init_data and init_ui keep that order, so the three lists can be
    // compared line by line.
    brinstarGroup = new QGroupBox(u"Brinstar道具数量"_s, this);
    // The length counts bytes, not digits: HexSpinBox sets a limit of 2 x 1 = 2 characters and the
    // mask "HH", so a field takes 00 to FF, which is 0 to 255 in decimal.
    brinstarEnergy = new HexSpinBox(1, this);
    brinstarMissile = new HexSpinBox(1, this);
    brinstarSuperMissile = new HexSpinBox(1, this);
    brinstarPowerBomb = new HexSpinBox(1, this);
    kraidGroup = new QGroupBox(u"Kraid道具数量"_s, this);
    kraidEnergy = new HexSpinBox(1, this);
    kraidMissile = new HexSpinBox(1, this);
    kraidSuperMissile = new HexSpinBox(1, this);
    kraidPowerBomb = new HexSpinBox(1, this);
    // Spelled Nofair in the members, the box title and the record names alike. The record names
    // are text, so a new spelling in init_data must agree with the name the record itself goes by.
    nofairGroup = new QGroupBox(u"Nofair道具数量"_s, this);
    nofairEnergy = new HexSpinBox(1, this);
    nofairMissile = new HexSpinBox(1, this);
    nofairSuperMissile = new HexSpinBox(1, this);
    nofairPowerBomb = new HexSpinBox(1, this);
    ridleyGroup = new QGroupBox(u"Ridley道具数量"_s, this);
    ridleyEnergy = new HexSpinBox(1, this);
    ridleyMissile = new HexSpinBox(1, this);
    ridleySuperMissile = new HexSpinBox(1, this);
    ridleyPowerBomb = new HexSpinBox(1, this);
    tourianGroup = new QGroupBox(u"Tourian道具数量"_s, this);
    tourianEnergy = new HexSpinBox(1, this);
    tourianMissile = new HexSpinBox(1, this);
    tourianSuperMissile = new HexSpinBox(1, this);
    tourianPowerBomb = new HexSpinBox(1, this);
    crateriaGroup = new QGroupBox(u"Crateria道具数量"_s, this);
    crateriaEnergy = new HexSpinBox(1, this);
    crateriaMissile = new HexSpinBox(1, this);
    crateriaSuperMissile = new HexSpinBox(1, this);
    crateriaPowerBomb = new HexSpinBox(1, this);
    chozodiaGroup = new QGroupBox(u"Chozodia道具数量"_s, this);
    chozodiaEnergy = new HexSpinBox(1, this);
    chozodiaMissile = new HexSpinBox(1, this);
    chozodiaSuperMissile = new HexSpinBox(1, this);
    chozodiaPowerBomb = new HexSpinBox(1, this);

    // Emptied first, so the list holds only the pairs that init_data binds.
    data = {};
    init_data();
    init_ui();
}

void ItemWidget::init_data() {
    using zeromission_data::record;
    // The records are named by string and any record fits any field, so a name set beside the
    // wrong field still compiles and ties that field to another value. The pairs run in creation
    // order: twelve tank values, then 7 x 4 = 28 area counts, 40 in all.
    option_page::bind(data, {{energyTankE, record(u"EnergyTankE")},
                             {energyTankN, record(u"EnergyTankN")},
                             {energyTankH, record(u"EnergyTankH")},
                             {missileTankE, record(u"MissileTankE")},
                             {missileTankN, record(u"MissileTankN")},
                             {missileTankH, record(u"MissileTankH")},
                             {superMissileTankE, record(u"SuperMissileTankE")},
                             {superMissileTankN, record(u"SuperMissileTankN")},
                             {superMissileTankH, record(u"SuperMissileTankH")},
                             {powerBombTankE, record(u"PowerBombTankE")},
                             {powerBombTankN, record(u"PowerBombTankN")},
                             {powerBombTankH, record(u"PowerBombTankH")},
                             {brinstarEnergy, record(u"BrinstarEnergy")},
                             {brinstarMissile, record(u"BrinstarMissile")},
                             {brinstarSuperMissile, record(u"BrinstarSuperMissile")},
                             {brinstarPowerBomb, record(u"BrinstarPowerBomb")},
                             {kraidEnergy, record(u"KraidEnergy")},
                             {kraidMissile, record(u"KraidMissile")},
                             {kraidSuperMissile, record(u"KraidSuperMissile")},
                             {kraidPowerBomb, record(u"KraidPowerBomb")},
                             {nofairEnergy, record(u"NofairEnergy")},
                             {nofairMissile, record(u"NofairMissile")},
                             {nofairSuperMissile, record(u"NofairSuperMissile")},
                             {nofairPowerBomb, record(u"NofairPowerBomb")},
                             {ridleyEnergy, record(u"RidleyEnergy")},
                             {ridleyMissile, record(u"RidleyMissile")},
                             {ridleySuperMissile, record(u"RidleySuperMissile")},
                             {ridleyPowerBomb, record(u"RidleyPowerBomb")},
                             {tourianEnergy, record(u"TourianEnergy")},
                             {tourianMissile, record(u"TourianMissile")},
                             {tourianSuperMissile, record(u"TourianSuperMissile")},
                             {tourianPowerBomb, record(u"TourianPowerBomb")},
                             {crateriaEnergy, record(u"CrateriaEnergy")},
                             {crateriaMissile, record(u"CrateriaMissile")},
                             {crateriaSuperMissile, record(u"CrateriaSuperMissile")},
                             {crateriaPowerBomb, record(u"CrateriaPowerBomb")},
                             {chozodiaEnergy, record(u"ChozodiaEnergy")},
                             {chozodiaMissile, record(u"ChozodiaMissile")},
                             {chozodiaSuperMissile, record(u"ChozodiaSuperMissile")},
                             {chozodiaPowerBomb, record(u"ChozodiaPowerBomb")}});
}

void ItemWidget::init_ui() {
    // Three columns, addressed as 0, 1 and 2 in the stack calls below.
    option_page::Columns columns(3);
    // Hex fields have no caption, so each entry pairs a label with its field. The label is what
    // tells the user which of the twelve values is being edited, so text and field must be moved
    // together.
    option_page::form(itemAcquireGroup, {{u"能量罐增加能量（简单）"_s, energyTankE},
                                         {u"能量罐增加能量（一般）"_s, energyTankN},
                                         {u"能量罐增加能量（困难）"_s, energyTankH},
                                         {u"导弹柜增加数量（简单）"_s, missileTankE},
                                         {u"导弹柜增加数量（一般）"_s, missileTankN},
                                         {u"导弹柜增加数量（困难）"_s, missileTankH},
                                         {u"超级导弹柜增加数量（简单）"_s, superMissileTankE},
                                         {u"超级导弹柜增加数量（一般）"_s, superMissileTankN},
                                         {u"超级导弹柜增加数量（困难）"_s, superMissileTankH},
                                         {u"超级炸弹柜增加数量（简单）"_s, powerBombTankE},
                                         {u"超级炸弹柜增加数量（一般）"_s, powerBombTankN},
                                         {u"超级炸弹柜增加数量（困难）"_s, powerBombTankH}});
    // The four labels are the same in each area group, so only the title of the group box tells
    // the areas apart.
    option_page::form(brinstarGroup, {{u"能量罐"_s, brinstarEnergy},
                                      {u"导弹"_s, brinstarMissile},
                                      {u"超级导弹"_s, brinstarSuperMissile},
                                      {u"超级炸弹"_s, brinstarPowerBomb}});
    option_page::form(kraidGroup, {{u"能量罐"_s, kraidEnergy},
                                   {u"导弹"_s, kraidMissile},
                                   {u"超级导弹"_s, kraidSuperMissile},
                                   {u"超级炸弹"_s, kraidPowerBomb}});
    option_page::form(nofairGroup, {{u"能量罐"_s, nofairEnergy},
                                    {u"导弹"_s, nofairMissile},
                                    {u"超级导弹"_s, nofairSuperMissile},
                                    {u"超级炸弹"_s, nofairPowerBomb}});
    option_page::form(ridleyGroup, {{u"能量罐"_s, ridleyEnergy},
                                    {u"导弹"_s, ridleyMissile},
                                    {u"超级导弹"_s, ridleySuperMissile},
                                    {u"超级炸弹"_s, ridleyPowerBomb}});
    option_page::form(tourianGroup, {{u"能量罐"_s, tourianEnergy},
                                     {u"导弹"_s, tourianMissile},
                                     {u"超级导弹"_s, tourianSuperMissile},
                                     {u"超级炸弹"_s, tourianPowerBomb}});
    option_page::form(crateriaGroup, {{u"能量罐"_s, crateriaEnergy},
                                      {u"导弹"_s, crateriaMissile},
                                      {u"超级导弹"_s, crateriaSuperMissile},
                                      {u"超级炸弹"_s, crateriaPowerBomb}});
    option_page::form(chozodiaGroup, {{u"能量罐"_s, chozodiaEnergy},
                                      {u"导弹"_s, chozodiaMissile},
                                      {u"超级导弹"_s, chozodiaSuperMissile},
                                      {u"超级炸弹"_s, chozodiaPowerBomb}});
    columns.put_into(home);
    // Column 0 holds 12 + 4 = 16 fields; each of the other two holds three area groups, 3 x 4 = 12
    // fields.
    columns.stack(0, {itemAcquireGroup, brinstarGroup});
    columns.stack(1, {kraidGroup, nofairGroup, ridleyGroup});
    columns.stack(2, {tourianGroup, crateriaGroup, chozodiaGroup});
}
