/*
 * Holds the table that says which ROM bytes can be edited, with their addresses, defaults and
 * allowed values. Individually named records are constants built by macros, while regular families
 * such as item amounts and statue hints are generated from default arrays and address formulas.
 * The first lookup builds one Table, which joins both sorts in a fixed order and indexes them by
 * name; later lookups only read it. Table positions, array columns and address formulas depend on
 * each other, so a change to one has to be carried through to the rest.
 */
#include "zeromission/zeromission_data.h"

#include "common/errors.h"

#include <QHash>
#include <QString>
#include <array>
#include <deque>
#include <string>

namespace zeromission_data {

namespace {

// A byte of StartPos that the start-position editors fill in on write.
constexpr std::nullopt_t VARIABLE = std::nullopt;

// Shared by StartArea and by the two area fields of each statue.
constexpr std::array<quint8, 7> AREA_OPTIONS{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
// The bytes have gaps, so a position in this list is not the byte itself: position 3 stands for
// 0x08.
constexpr std::array<quint8, 7> ICON_OPTIONS{0x01, 0x02, 0x03, 0x08, 0x0A, 0x0C, 0x0E};
constexpr std::array<quint8, 3> CHECK_TYPE_OPTIONS{0x00, 0x01, 0x02};

// Copies a fixed array into the vector type that a setting stores; the size is deduced, so lists
// of different lengths share this one function.
template <std::size_t N> std::vector<quint8> option_list(const std::array<quint8, N> &bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

// The named records are built before the ordinary globals of every other unit, so that a reader
// running during static initialisation already finds them complete.
#if defined(__GNUC__)
#define TABLE_FIRST __attribute__((init_priority(101)))
#else
#define TABLE_FIRST
#endif

// clang-format off
#define TOGGLE(name, ...) const PatchRecord name TABLE_FIRST{#name, Toggle, PatchList{__VA_ARGS__}}
// Like TOGGLE, but some entries may have VARIABLE in place of the patched byte. In all toggles an
// entry reads address, byte without the patch, byte with it.
#define VARIABLE_TOGGLE(name, ...) const PatchRecord name TABLE_FIRST{#name, VariableToggle, PatchList{__VA_ARGS__}}
// The record's own identifier becomes its lookup name, so renaming the constant also changes the
// string that record() accepts. The empty option marks a value that may be any byte.
#define BYTE_VALUE(name, addr, value)                                                                             \
    const PatchRecord name TABLE_FIRST{#name, ByteValue, ByteSetting{addr, value, std::nullopt}}
// The default should be one of the options, since the editor can only show and write bytes from
// that list.
#define BYTE_CHOICE(name, addr, value, options)                                                                  \
    const PatchRecord name TABLE_FIRST{#name, ByteChoice, ByteSetting{addr, value, option_list(options)}}
// clang-format on

// Positions 0 to 60.
TOGGLE(DisableWallJump, {0x8F92, 0xE0, 0x28}, {0x8F93, 0x79, 0xE0});
// An entry covers one byte, so a change to two neighbouring bytes, such as 0x6BBC and 0x6BBD,
// takes two entries. Entries need not be in address order.
TOGGLE(DisableSpinJump, {0x6A36, 0x0B, 0x08}, {0x8D4C, 0x0C, 0x08}, {0x8E64, 0x0C, 0x08},
       {0x8EEC, 0x0C, 0x08}, {0x6BBC, 0x01, 0x08}, {0x6BBD, 0xD1, 0x20});
TOGGLE(SpaceJumpNoDelay, {0x8F68, 0x18, 0x04}, {0x8F69, 0x20, 0xE0});
// Lies at 0x8F6C, clear of the bytes 0x8F68 and 0x8F69 that SpaceJumpNoDelay changes, so the two
// can be set independently.
BYTE_VALUE(SpaceJumpDelayTime, 0x8F6C, 0x40);
TOGGLE(SpaceJumpUnderwater, {0x8F50, 0x08, 0x03}, {0x8F51, 0x1C, 0xE0});
BYTE_VALUE(InvincibilityTime, 0x7020, 0x30);
TOGGLE(UnmorphStandAllUp, {0x9522, 0x04, 0x01});
TOGGLE(ScrewAttackUnderwater, {0x81DA, 0x08, 0x03}, {0x81DB, 0x48, 0xE0}, {0x823E, 0x00, 0x14},
       {0x823F, 0x21, 0xE0});
TOGGLE(PowerGripWork, {0x5FD4, 0x38, 0x04}, {0x5FD5, 0x4A, 0xE0});
BYTE_VALUE(WalljumpXTime, 0x61D0, 0x08);
TOGGLE(GripPowerBomb, {0x9608, 0x03, 0x08}, {0x9609, 0x48, 0xE0}, {0x979C, 0x02, 0x06}, {0x979D, 0x48, 0xE0},
       {0x98BC, 0x02, 0x06}, {0x98BD, 0x48, 0xE0});
TOGGLE(ResetsShinesparkTimer, {0x7024, 0x20, 0xC0}, {0x7025, 0x72, 0x46});
TOGGLE(ZiplineOpen, {0x1D482, 0x03, 0x05}, {0x1D483, 0x20, 0xE0}, {0x1D57C, 0x03, 0x05},
       {0x1D57D, 0x20, 0xE0}, {0x1D6AE, 0x03, 0x04}, {0x1D6AF, 0x20, 0xE0}, {0x1D772, 0x03, 0x04},
       {0x1D773, 0x20, 0xE0}, {0x1D84C, 0x03, 0x04}, {0x1D84D, 0x20, 0xE0});
TOGGLE(MuaSpawns, {0x3DCF4, 0x03, 0x06}, {0x3DCF5, 0x20, 0xE0});
TOGGLE(BlackPiratesAllBeam, {0x2CC16, 0x04, 0x0E}, {0x2CC17, 0x29, 0xE0});
BYTE_VALUE(PirateAlarmTimer, 0x2C75C, 0xF0);
TOGGLE(SkipKraidStatueActivate, {0x19C8A, 0x06, 0x08}, {0x19C8B, 0x20, 0xE0});
TOGGLE(SkipRidleyStatueActivate, {0x33B3C, 0x06, 0x0B}, {0x33B3D, 0x20, 0xE0});
TOGGLE(SkipRidleyEncounter, {0x32532, 0x05, 0x01}, {0x32533, 0x20, 0xE0});
TOGGLE(RidleyAlwaysFight, {0x322C8, 0x03, 0x06}, {0x322C9, 0x20, 0xE0});
// Directly follows the two bytes of RidleyAlwaysFight (0x322C8 and 0x322C9) without overlapping
// them. Widening either record would make the result depend on the order of writing.
BYTE_VALUE(RidleyFightEvent, 0x322CA, 0x17);
TOGGLE(DeoremAlwaysFight, {0x21292, 0x0B, 0x19}, {0x21293, 0x48, 0xE0});
TOGGLE(DeoremNoEscape, {0x23158, 0x04, 0x04}, {0x23159, 0x49, 0xE0});
TOGGLE(DeoremNoDrop, {0x232BE, 0x58, 0x05}, {0x232BF, 0x88, 0xE0});
TOGGLE(UnlockDoorsAfterImagoDie, {0x43178, 0x11, 0x08}, {0x43179, 0x1C, 0xE0});
TOGGLE(KillMotherBrainEndGame, {0x410, 0x09, 0x08});
TOGGLE(KillMotherBrainNoTimerExplosion, {0x3D0E6, 0x11, 0x17}, {0x3D0E7, 0x20, 0xE0});
TOGGLE(KillMechaNoTimerBeep, {0x4CDE6, 0xB4, 0x18}, {0x4CF36, 0x11, 0x03}, {0x4CF37, 0x20, 0xE0},
       {0x4CF52, 0x0C, 0x04}, {0x4CF53, 0x48, 0xE0}, {0x4E05A, 0xFE, 0x01}, {0x4E05B, 0xF7, 0xE0});
TOGGLE(PowerBombTubeBreakAllTime, {0x46476, 0x03, 0x04}, {0x46477, 0x20, 0xE0});
TOGGLE(RemovesSlowGrabByMetroid, {0x35D58, 0x01, 0x00});
// Only the byte at the odd address changes; its neighbour at 0x112A8 is the same in both states
// and is not listed.
TOGGLE(EnemyNoStun, {0x112A9, 0xD8, 0xE0});
TOGGLE(MissileVulnerabilityNoSuperMissile, {0x50AC2, 0x0C, 0x04});
TOGGLE(MissileDoorsOnlyMissile, {0x345CB4, 0x0C, 0x04});
TOGGLE(NeverReformMissileBlockOnlyMissile, {0x345ABC, 0x0C, 0x04});
TOGGLE(NoReformMissileBlockOnlyMissile, {0x345ABE, 0x0C, 0x04});
TOGGLE(SuperMissileNoShakeEnemyFall, {0x54E16, 0x0A, 0x06}, {0x54E17, 0x20, 0xE0});
TOGGLE(PowerBombNoShakeEnemyFall, {0x57786, 0x78, 0x02}, {0x57787, 0x20, 0xE0});
TOGGLE(BombShakeEnemyFall, {0x521D8, 0x13, 0x31});
TOGGLE(SpeedNoAdd, {0x4F9FE, 0x80, 0xC0}, {0x4F9FF, 0x18, 0x46}, {0x4FA0E, 0x40, 0xC0},
       {0x4FA0F, 0x19, 0x46});
TOGGLE(NoHealthAlarm, {0x52888, 0x1D, 0x14}, {0x52889, 0x2F, 0xE0});
TOGGLE(ItemNoUpdateMap, {0x5ADCE, 0xA0, 0x02}, {0x5ADCF, 0x78, 0xE0});
TOGGLE(AbilityNoUpdateMap, {0x5ADFE, 0x60, 0x08}, {0x5ADFF, 0x8A, 0xE0});
TOGGLE(WorldMapNoPop, {0x6E1AA, 0x03, 0x02});
TOGGLE(CollectAndTimeAlwaysOn, {0x6896C, 0x0A, 0x05}, {0x6896D, 0x48, 0xE0});
TOGGLE(NoPause, {0x57C88, 0x11, 0x0F}, {0x57C89, 0x48, 0xE0});
TOGGLE(SkipBootIntro, {0x2D4, 0x01, 0x02});
TOGGLE(NoDemos, {0x77110, 0x91, 0x04}, {0x77111, 0x42, 0xE0});
BYTE_VALUE(DemoIndex, 0x60DEA, 0x0F);
TOGGLE(GalleryToCredit, {0x3A2, 0x0C, 0x08});
TOGGLE(StartNoSounds, {0x62E5C, 0x33, 0x63}, {0x62E5D, 0x02, 0x00});
TOGGLE(NoSuitlessEscapingTourian, {0x60F96, 0x07, 0x1E}, {0x60FA4, 0xF0, 0xD4}, {0x60FA5, 0x0B, 0x13});
BYTE_VALUE(BlueShipEvent, 0x4AFE6, 0x4A);
TOGGLE(ShipNoHealth, {0x10266, 0x91, 0x17}, {0x10267, 0x42, 0xE0});
TOGGLE(ShipNoMissile, {0x102AA, 0x91, 0x17}, {0x102AB, 0x42, 0xE0});
TOGGLE(ShipNoSuperMissile, {0x102EE, 0x91, 0x17}, {0x102EF, 0x42, 0xE0});
TOGGLE(ShipNoPowerBomb, {0x10332, 0x91, 0x17}, {0x10333, 0x42, 0xE0});
BYTE_VALUE(SmallOrbsRestore, 0x12F00, 0x05);
BYTE_VALUE(BigOrbsRestore, 0x12F20, 0x14);
BYTE_VALUE(MissileDropsRestore, 0x12F40, 0x02);
BYTE_VALUE(SuperDropsRestore, 0x12F60, 0x02);
BYTE_VALUE(PowerBombRestore, 0x12F80, 0x01);

// Positions 77 to 103 (61 to 76: item amounts).
TOGGLE(ShipNoRefill, {0x45132, 0x0B, 0xD1}, {0x45133, 0xD1, 0xE0}, {0x4521A, 0x1E, 0x00},
       {0x45228, 0x1A, 0x16}, {0x45236, 0x04, 0x02}, {0x45237, 0x48, 0xE0});
TOGGLE(HatchFlash, {0x5E793, 0xD0, 0xE0});
// The four hatch amounts lie four bytes apart, from 0x345CB2 to 0x345CBE. MissileDoorsOnlyMissile
// changes 0x345CB4, which falls between the first two.
BYTE_VALUE(BlueHatchAmount, 0x345CB2, 0x00);
BYTE_VALUE(RedHatchAmount, 0x345CB6, 0x00);
BYTE_VALUE(GreenHatchAmount, 0x345CBA, 0x00);
BYTE_VALUE(YellowHatchAmount, 0x345CBE, 0x00);
BYTE_VALUE(DoorTransitionSpeedRight, 0x5CE36, 0x06);
BYTE_VALUE(DoorTransitionSpeedLeft, 0x5CE54, 0x06);
TOGGLE(DoorTransitionHatchless, {0x5EF8A, 0x06, 0x03}, {0x5EF8B, 0x48, 0xE0});
TOGGLE(SkipElevatorBossCutscenes, {0x61116, 0x08, 0xC0}, {0x61117, 0xD1, 0x46});
BYTE_VALUE(SlowCrumbleBreakTime, 0x345B4A, 0x3C);
TOGGLE(HardModeAvailable, {0x7DE0E, 0x04, 0x11}, {0x7DE0F, 0xD1, 0xD1});
TOGGLE(NoVariaAnimation, {0x55FA8, 0x11, 0x64}, {0x55FA9, 0x48, 0xE0});
// Sits right after the two bytes of DessgeegaAlwaysFight, 0x23B82 and 0x23B83, and does not
// overlap them.
BYTE_VALUE(DessgeegaEvent, 0x23B84, 0x2A);
TOGGLE(DessgeegaAlwaysFight, {0x23B82, 0x03, 0x08}, {0x23B83, 0x20, 0xE0});
TOGGLE(GravitySuitNoActivateIfNoAcquire, {0x56010, 0xDF, 0xFF}, {0x600EE, 0x20, 0x00});
TOGGLE(PirateAlarmMusicNoPlay, {0x28856, 0x03, 0x08}, {0x28857, 0x20, 0xE0});
BYTE_VALUE(RuinTestSong, 0x3A2B2, 0x43);
BYTE_VALUE(RuinTestCutsceneSong, 0x66B7C, 0x12);
BYTE_VALUE(PirateAlarmSong, 0x28862, 0x45);
BYTE_VALUE(TitleScreenSong, 0x77218, 0x02);
BYTE_VALUE(FileSelectSong, 0x7C85C, 0x09);
BYTE_VALUE(RidleyFightSong, 0x65840, 0x35);
BYTE_VALUE(DeoremFightSong, 0x2149C, 0x3C);
BYTE_VALUE(DeoremDiesSong, 0x21E0A, 0x01);
BYTE_VALUE(MechaFightSong, 0x4C2D8, 0x41);
BYTE_VALUE(FinalEscapeSong, 0x4CF56, 0x08);

// Positions 234 to 237 (104 to 233: statue hints; 238 to 265: item counts per area).
VARIABLE_TOGGLE(StartPos, {0x60F5C, 0x05, 0x06}, // 0
                {0x60F5E, 0x00, VARIABLE},       // 1
                {0x60F60, 0x01, 0x29},           // 2
                {0x60F62, 0x05, VARIABLE},       // 3
                {0x60F63, 0x48, 0x21},           // 4
                {0x60F64, 0x01, 0x81},           // 5
                {0x60F68, 0x01, 0x00},           // 6
                {0x60F69, 0x70, 0x21},           // 7
                {0x60F6A, 0x05, 0x01},           // 8
                {0x60F6B, 0x48, 0x80},           // 9
                {0x60F6C, 0x01, 0x04},           // 10
                {0x60F6D, 0x70, 0x48},           // 11
                {0x60F6E, 0x05, 0x01},           // 12
                {0x60F6F, 0x48, 0x70},           // 13
                {0x60F70, 0x01, VARIABLE},       // 14
                {0x60F71, 0x70, 0x20},           // 15
                {0x60F72, 0x32, 0xA2},           // 16
                {0x60F73, 0xE0, 0xF7},           // 17
                {0x60F74, 0x54, 0x3F},           // 18
                {0x60F75, 0x00, 0xFD},           // 19
                {0x60F76, 0x00, 0x30},           // 20
                {0x60F77, 0x03, 0xE0},           // 21
                {0x60F78, 0x55, 0x54},           // 22
                {0x60F7C, 0x56, 0x4A}            // 23
);
// These three records name the same addresses as the VARIABLE entries 1, 3 and 14 of StartPos,
// with the same defaults: 0x00, 0x05 and 0x01. They give the editors an address to read, while the
// write goes through StartPos. Moving an address means changing it in both places.
BYTE_CHOICE(StartArea, 0x60F5E, 0x00, AREA_OPTIONS);
BYTE_VALUE(StartDoor, 0x60F62, 0x05);
BYTE_VALUE(StartMusic, 0x60F70, 0x01);

#undef TOGGLE
#undef VARIABLE_TOGGLE
#undef BYTE_VALUE
#undef BYTE_CHOICE
#undef TABLE_FIRST

namespace {

// The named records in table order; the generated families go in between (see Table).
constexpr std::array<const PatchRecord *, 92> NAMED{
    &DisableWallJump,
    &DisableSpinJump,
    &SpaceJumpNoDelay,
    &SpaceJumpDelayTime,
    &SpaceJumpUnderwater,
    &InvincibilityTime,
    &UnmorphStandAllUp,
    &ScrewAttackUnderwater,
    &PowerGripWork,
    &WalljumpXTime,
    &GripPowerBomb,
    &ResetsShinesparkTimer,
    &ZiplineOpen,
    &MuaSpawns,
    &BlackPiratesAllBeam,
    &PirateAlarmTimer,
    &SkipKraidStatueActivate,
    &SkipRidleyStatueActivate,
    &SkipRidleyEncounter,
    &RidleyAlwaysFight,
    &RidleyFightEvent,
    &DeoremAlwaysFight,
    &DeoremNoEscape,
    &DeoremNoDrop,
    &UnlockDoorsAfterImagoDie,
    &KillMotherBrainEndGame,
    &KillMotherBrainNoTimerExplosion,
    &KillMechaNoTimerBeep,
    &PowerBombTubeBreakAllTime,
    &RemovesSlowGrabByMetroid,
    &EnemyNoStun,
    &MissileVulnerabilityNoSuperMissile,
    &MissileDoorsOnlyMissile,
    &NeverReformMissileBlockOnlyMissile,
    &NoReformMissileBlockOnlyMissile,
    &SuperMissileNoShakeEnemyFall,
    &PowerBombNoShakeEnemyFall,
    &BombShakeEnemyFall,
    &SpeedNoAdd,
    &NoHealthAlarm,
    &ItemNoUpdateMap,
    &AbilityNoUpdateMap,
    &WorldMapNoPop,
    &CollectAndTimeAlwaysOn,
    &NoPause,
    &SkipBootIntro,
    &NoDemos,
    &DemoIndex,
    &GalleryToCredit,
    &StartNoSounds,
    &NoSuitlessEscapingTourian,
    &BlueShipEvent,
    &ShipNoHealth,
    &ShipNoMissile,
    &ShipNoSuperMissile,
    &ShipNoPowerBomb,
    &SmallOrbsRestore,
    &BigOrbsRestore,
    &MissileDropsRestore,
    &SuperDropsRestore,
    &PowerBombRestore,
    &ShipNoRefill,
    &HatchFlash,
    &BlueHatchAmount,
    &RedHatchAmount,
    &GreenHatchAmount,
    &YellowHatchAmount,
    &DoorTransitionSpeedRight,
    &DoorTransitionSpeedLeft,
    &DoorTransitionHatchless,
    &SkipElevatorBossCutscenes,
    &SlowCrumbleBreakTime,
    &HardModeAvailable,
    &NoVariaAnimation,
    &DessgeegaEvent,
    &DessgeegaAlwaysFight,
    &GravitySuitNoActivateIfNoAcquire,
    &PirateAlarmMusicNoPlay,
    &RuinTestSong,
    &RuinTestCutsceneSong,
    &PirateAlarmSong,
    &TitleScreenSong,
    &FileSelectSong,
    &RidleyFightSong,
    &DeoremFightSong,
    &DeoremDiesSong,
    &MechaFightSong,
    &FinalEscapeSong,
    &StartPos,
    &StartArea,
    &StartDoor,
    &StartMusic,
};
// Where the families stand among the named records: before NAMED[61], NAMED[88] and after the last.
constexpr std::size_t BEFORE_SHIP_NO_REFILL = 61;
// The 61 records before the first gap and the 27 after it give 88. A record added to NAMED moves
// one or both of these limits and the array size; a size larger than the list would leave null
// pointers at the end, which add() would dereference.
constexpr std::size_t BEFORE_START_POS = 88;

// Item amounts: one block, item counts per area, starting items and tank amounts per difficulty.
constexpr std::array<const char *, 7> AREAS{"Brinstar", "Kraid",    "Nofair",  "Ridley",
                                            "Tourian",  "Crateria", "Chozodia"};
// The position of an item is its column in the default arrays and its offset in the ROM, and the
// text is part of the record name. Reordering this list alone would pair names with the wrong
// bytes.
constexpr std::array<const char *, 4> ITEMS{"Energy", "Missile", "SuperMissile", "PowerBomb"};
// The suffix of the tank names; the position selects a row of four bytes.
constexpr std::array<const char *, 3> DIFFICULTIES{"E", "N", "H"};

// The 28 counts end at 0x3459A0 + 4 * 6 + 3 = 0x3459BB, so the four bytes up to 0x3459BF belong to
// no record here.
constexpr quint32 ITEM_COUNTS_AT = 0x3459A0;  // + 4 * area + item
// Four bytes, 0x3459C0 to 0x3459C3, which end just where the tank amounts begin.
constexpr quint32 START_ITEMS_AT = 0x3459C0;  // + item
// The last of the twelve bytes is at 0x3459C4 + 4 * 2 + 3 = 0x3459CF.
constexpr quint32 TANK_AMOUNTS_AT = 0x3459C4; // + 4 * difficulty + item

// Rows follow AREAS and columns follow ITEMS. ChozodiaSuperMissile, row 6 and column 2, has the
// default 0x08 and the address 0x3459BA.
constexpr quint8 ITEM_COUNT_DEFAULTS[7][4]{
    {0x03, 0x0A, 0x01, 0x00}, // Brinstar
    {0x02, 0x09, 0x00, 0x00}, // Kraid
    {0x01, 0x0D, 0x02, 0x01}, // Nofair
    {0x03, 0x0D, 0x03, 0x00}, // Ridley
    {0x00, 0x01, 0x00, 0x01}, // Tourian
    {0x00, 0x03, 0x01, 0x01}, // Crateria
    {0x03, 0x01, 0x08, 0x06}, // Chozodia
};
// In the order of ITEMS: 0x63 is 99 for energy, and the other three start at zero.
constexpr quint8 START_ITEM_DEFAULTS[4]{0x63, 0x00, 0x00, 0x00};
// Rows follow DIFFICULTIES. The first two are equal, while H has 50 instead of 100 for energy and
// 2 instead of 5 for missiles.
constexpr quint8 TANK_AMOUNT_DEFAULTS[3][4]{
    {0x64, 0x05, 0x02, 0x02}, // E
    {0x64, 0x05, 0x02, 0x02}, // N
    {0x32, 0x02, 0x01, 0x01}, // H
};

// Statue hints: per statue a 12-byte hint (bytes +10 and +11 unused), a 2-byte check and an event byte.
constexpr std::array<const char *, 10> STATUES{"LongBeam", "Bomb",  "IceBeam",  "SpeedBooster",
                                               "HighJump", "Varia", "WaveBeam", "ScrewAttack",
                                               "Kraid",    "Ridley"};
// With a stride of 12, the last statue starts at 0x40DF78 + 108 = 0x40DFE4, and its last used byte
// is 0x40DFED.
constexpr quint32 HINTS_AT = 0x40DF78;  // + 12 * statue
constexpr quint32 CHECKS_AT = 0x40E038; // + 2 * statue
constexpr quint32 EVENTS_AT = 0x40E058; // + statue

// Selects the base address and the stride in statue_addr.
enum class Place { Hint, Check, Event };
// None yields a free byte value; the other three yield a choice limited to the matching list.
enum class Options { None, Area, Icon, CheckType };

// One column of STATUE_DEFAULTS: how its record is named, where its byte lies and which values it
// may take.
struct StatueField {
    // Appended to the statue's name, so "Bomb" and "CheckType" give "BombCheckType".
    const char *word;
    Place place;
    // Counted from the start of the statue's block in its place, not from the start of the field
    // list: CheckValue is field 11 but has offset 1.
    quint32 offset;
    Options options;
};

// The position of a field matters twice: it is the column in STATUE_DEFAULTS, and the Table
// constructor picks fields 0 to 9, 10 to 11 and 12 by number. A field inserted in the middle would
// shift both.
constexpr std::array<StatueField, 13> STATUE_FIELDS{{
    {"StatueArea", Place::Hint, 0, Options::Area},
    {"StatueXStart", Place::Hint, 1, Options::None},
    {"StatueXEnd", Place::Hint, 2, Options::None},
    {"StatueYStart", Place::Hint, 3, Options::None},
    {"StatueYEnd", Place::Hint, 4, Options::None},
    {"StatueStartIcon", Place::Hint, 5, Options::Icon},
    {"StatueTargetArea", Place::Hint, 6, Options::Area},
    {"StatueTargetX", Place::Hint, 7, Options::None},
    {"StatueTargetY", Place::Hint, 8, Options::None},
    {"StatueEndIcon", Place::Hint, 9, Options::Icon},
    {"CheckType", Place::Check, 0, Options::CheckType},
    {"CheckValue", Place::Check, 1, Options::None},
    {"CheckEvent", Place::Event, 0, Options::None},
}};

// Rows follow STATUES and columns follow STATUE_FIELDS. In the columns with a list of options each
// default is in that list, for example 0x0C as the start icon of Ridley; keep it so, or the editor
// could not show an unmodified ROM.
constexpr quint8 STATUE_DEFAULTS[10][13]{
    {0x00, 0x09, 0x09, 0x0F, 0x0F, 0x01, 0x00, 0x06, 0x06, 0x01, 0x00, 0x01, 0x08}, // LongBeam
    {0x00, 0x09, 0x09, 0x03, 0x03, 0x01, 0x00, 0x18, 0x06, 0x01, 0x00, 0x80, 0x09}, // Bomb
    {0x00, 0x12, 0x12, 0x0A, 0x0A, 0x01, 0x02, 0x12, 0x03, 0x01, 0x00, 0x02, 0x0A}, // IceBeam
    {0x02, 0x12, 0x12, 0x01, 0x01, 0x01, 0x01, 0x08, 0x0F, 0x01, 0x01, 0x02, 0x0B}, // SpeedBooster
    {0x00, 0x08, 0x08, 0x12, 0x12, 0x01, 0x02, 0x13, 0x08, 0x01, 0x01, 0x01, 0x0C}, // HighJump
    {0x02, 0x15, 0x15, 0x0A, 0x0A, 0x01, 0x00, 0x0E, 0x02, 0x01, 0x01, 0x10, 0x0D}, // Varia
    {0x00, 0x1A, 0x1A, 0x04, 0x04, 0x01, 0x02, 0x0A, 0x0C, 0x01, 0x00, 0x04, 0x0E}, // WaveBeam
    {0x02, 0x13, 0x13, 0x0D, 0x0D, 0x01, 0x02, 0x06, 0x07, 0x01, 0x01, 0x08, 0x0F}, // ScrewAttack
    {0x01, 0x09, 0x0A, 0x0E, 0x0F, 0x08, 0x00, 0x03, 0x03, 0x0A, 0x02, 0x35, 0x1E}, // Kraid
    {0x03, 0x07, 0x08, 0x06, 0x07, 0x0C, 0x00, 0x02, 0x03, 0x0E, 0x02, 0x36, 0x25}, // Ridley
};

// No list and an empty list differ: add_byte turns the former into a free value and would turn the
// latter into a choice with nothing to choose.
std::optional<std::vector<quint8>> statue_options(Options options) {
    switch (options) {
    case Options::Area:
        return option_list(AREA_OPTIONS);
    case Options::Icon:
        return option_list(ICON_OPTIONS);
    case Options::CheckType:
        return option_list(CHECK_TYPE_OPTIONS);
    case Options::None:
        break;
    }
    return std::nullopt;
}

// Multiplies the statue's position by the stride of the place and adds the field's offset.
// RidleyCheckValue is 0x40E038 + 2 * 9 + 1 = 0x40E04B.
quint32 statue_addr(std::size_t statue, const StatueField &field) {
    switch (field.place) {
    case Place::Hint:
        return HINTS_AT + 12 * quint32(statue) + field.offset;
    case Place::Check:
        return CHECKS_AT + 2 * quint32(statue) + field.offset;
    case Place::Event:
        break;
    }
    // Events take one byte per statue, so BombCheckEvent is at 0x40E059.
    return EVENTS_AT + quint32(statue) + field.offset;
}

// The generated records, the table order and the lookup by name, built once on first use.
// Deques keep every record and name where it was put, so pointers into them stay valid.
class Table {
public:
    // The order of these loops is the table order. With the family sizes it gives 61 + 16 + 27 +
    // 130 + 4 + 28 = 266 records.
    Table() {
        for (std::size_t i = 0; i < BEFORE_SHIP_NO_REFILL; ++i)
            add(NAMED[i]);
        // Positions 61 to 72. The difficulty runs fastest here although the item runs fastest in
        // the ROM, so EnergyTankE, EnergyTankN and EnergyTankH are neighbours in the table while
        // their bytes are four apart: 0x3459C4, 0x3459C8, 0x3459CC.
        for (std::size_t item = 0; item < ITEMS.size(); ++item)
            for (std::size_t d = 0; d < DIFFICULTIES.size(); ++d)
                add_byte(std::string(ITEMS[item]) + "Tank" + DIFFICULTIES[d],
                         TANK_AMOUNTS_AT + 4 * quint32(d) + quint32(item), TANK_AMOUNT_DEFAULTS[d][item]);
        // Positions 73 to 76, from StartEnergy to StartPowerBomb.
        for (std::size_t item = 0; item < ITEMS.size(); ++item)
            add_byte(std::string("Start") + ITEMS[item], START_ITEMS_AT + quint32(item),
                     START_ITEM_DEFAULTS[item]);
        for (std::size_t i = BEFORE_SHIP_NO_REFILL; i < BEFORE_START_POS; ++i)
            add(NAMED[i]);
        // Positions 104 to 203, at 104 + 10 * s + f: IceBeamStatueXStart, with s = 2 and f = 1, is
        // number 125.
        for (std::size_t s = 0; s < STATUES.size(); ++s)
            for (std::size_t f = 0; f <= 9; ++f)
                add_statue(s, f);
        // Positions 204 to 223. Type and value of one statue stay side by side, apart from its
        // hint because they lie in another ROM block.
        for (std::size_t s = 0; s < STATUES.size(); ++s)
            for (std::size_t f = 10; f <= 11; ++f)
                add_statue(s, f);
        // Positions 224 to 233, one event per statue.
        for (std::size_t s = 0; s < STATUES.size(); ++s)
            add_statue(s, 12);
        for (std::size_t i = BEFORE_START_POS; i < NAMED.size(); ++i)
            add(NAMED[i]);
        // Positions 238 to 265, at 238 + 4 * area + item, here in the same order as the addresses.
        for (std::size_t area = 0; area < AREAS.size(); ++area)
            for (std::size_t item = 0; item < ITEMS.size(); ++item)
                add_byte(std::string(AREAS[area]) + ITEMS[item],
                         ITEM_COUNTS_AT + 4 * quint32(area) + quint32(item), ITEM_COUNT_DEFAULTS[area][item]);
    }

    // Points both to the named constants and to records in m_generated; the vector owns neither.
    std::vector<const PatchRecord *> order;
    QHash<QString, const PatchRecord *> by_name;

private:
    // Both views are filled here so that they cover the same records. Names have to be unique: a
    // repeated one would replace the earlier record in by_name while both stayed in order.
    void add(const PatchRecord *record) {
        order.push_back(record);
        by_name.insert(QString::fromLatin1(record->name), record);
    }

    void add_byte(std::string name, quint32 addr, quint8 value,
                  std::optional<std::vector<quint8>> options = {}) {
        // The name is stored first because the record takes a pointer to its characters. A short
        // string may keep its characters inside the object, so moving it later would leave that
        // pointer dangling.
        m_names.push_back(std::move(name));
        // Decided by whether a list was given at all, before the list is moved into the record.
        const int kind = options ? ByteChoice : ByteValue;
        m_generated.push_back(
            PatchRecord{m_names.back().c_str(), kind, ByteSetting{addr, value, std::move(options)}});
        add(&m_generated.back());
    }

    // Joins the parallel arrays for one cell. Statue 1 with field 12 gives BombCheckEvent at
    // 0x40E059 with the default 0x09 and no options.
    void add_statue(std::size_t statue, std::size_t field) {
        const StatueField &f = STATUE_FIELDS[field];
        add_byte(std::string(STATUES[statue]) + f.word, statue_addr(statue, f),
                 STATUE_DEFAULTS[statue][field], statue_options(f.options));
    }

    // Records point into these names, and order and by_name point into the records. A copied Table
    // would still point into the original, so table() hands out a reference.
    std::deque<std::string> m_names;
    std::deque<PatchRecord> m_generated;
};

// Built at the first call, which C++ guarantees to happen once even when several threads call
// together.
const Table &table() {
    static const Table instance;
    return instance;
}

} // namespace

// The name must match exactly, including case. The reference leads to a record that lives as long
// as the program's static data, so callers may keep its address.
const PatchRecord &record(QStringView name) {
    const PatchRecord *found = table().by_name.value(name.toString());
    // The hash returns a null pointer for an unknown name, which becomes an exception here instead
    // of reaching the caller.
    if (!found)
        throw LookupError(QStringLiteral("no patch record named '%1'").arg(name));
    return *found;
}

// The same vector on every call, in table order and unchanged after construction, so positions in
// it are stable for the whole run.
const std::vector<const PatchRecord *> &records() {
    return table().order;
}

} // namespace zeromission_data
