/*
 * Compares every record of zeromission_data, written out as text, with a second copy of the table
 * kept here. expectedTable() joins the rows of MAIN_TABLE with families built from name lists,
 * base offsets and defaults; kindText() and cellText() put the program's records into the same
 * notation, so one string comparison covers offsets, bytes, defaults and options.
 * sameNamesBothWays() checks that both sides hold the same names, and everyRecord() runs once per
 * expected row. The order of records plays no part.
 */
#include "common/errors.h"
#include "zeromission/zeromission_data.h"

#include <QtTest>
#include <algorithm>
#include <iterator>
#include <set>

namespace data = zeromission_data;

namespace {

// The game's table as written down by hand, independently of the program's data: a typo on
// either side shows as a difference. A toggle's cell lists its byte patches as offset, old
// byte, arrow, new byte; a byte setting's gives offset, default and, for a choice, the options.
struct Row {
    // Used both as the lookup key and as the label of the test row, so it has to be unique across
    // the whole expected table.
    const char *name;
    // Must be one of the texts kindText() returns, letter for letter.
    const char *kind;
    // Compared as a whole string, so the notation is strict: upper-case hex, offsets without
    // leading zeros, bytes with two digits, patches parted by a semicolon and one space, in the
    // order the record holds them.
    const char *cell;
};

// Holds the 92 records that follow no common rule. A byte patch such as 0x8F92 E0→28 reads as
// offset, expected old byte and new byte; the word variable takes the new byte's place where the
// record leaves it open.
const Row MAIN_TABLE[] = {
    {"DisableWallJump", "toggle", "0x8F92 E0→28; 0x8F93 79→E0"},
    {"DisableSpinJump", "toggle",
     "0x6A36 0B→08; 0x8D4C 0C→08; 0x8E64 0C→08; 0x8EEC 0C→08; 0x6BBC 01→08; 0x6BBD D1→20"},
    {"SpaceJumpNoDelay", "toggle", "0x8F68 18→04; 0x8F69 20→E0"},
    {"SpaceJumpDelayTime", "byte value", "0x8F6C, default 40"},
    {"SpaceJumpUnderwater", "toggle", "0x8F50 08→03; 0x8F51 1C→E0"},
    {"InvincibilityTime", "byte value", "0x7020, default 30"},
    {"UnmorphStandAllUp", "toggle", "0x9522 04→01"},
    {"ScrewAttackUnderwater", "toggle", "0x81DA 08→03; 0x81DB 48→E0; 0x823E 00→14; 0x823F 21→E0"},
    {"PowerGripWork", "toggle", "0x5FD4 38→04; 0x5FD5 4A→E0"},
    {"WalljumpXTime", "byte value", "0x61D0, default 08"},
    {"GripPowerBomb", "toggle",
     "0x9608 03→08; 0x9609 48→E0; 0x979C 02→06; 0x979D 48→E0; 0x98BC 02→06; 0x98BD 48→E0"},
    {"ResetsShinesparkTimer", "toggle", "0x7024 20→C0; 0x7025 72→46"},
    {"ZiplineOpen", "toggle",
     "0x1D482 03→05; 0x1D483 20→E0; 0x1D57C 03→05; 0x1D57D 20→E0; 0x1D6AE 03→04; 0x1D6AF 20→E0; 0x1D772 "
     "03→04; 0x1D773 20→E0; 0x1D84C 03→04; 0x1D84D 20→E0"},
    {"MuaSpawns", "toggle", "0x3DCF4 03→06; 0x3DCF5 20→E0"},
    {"BlackPiratesAllBeam", "toggle", "0x2CC16 04→0E; 0x2CC17 29→E0"},
    {"PirateAlarmTimer", "byte value", "0x2C75C, default F0"},
    {"SkipKraidStatueActivate", "toggle", "0x19C8A 06→08; 0x19C8B 20→E0"},
    {"SkipRidleyStatueActivate", "toggle", "0x33B3C 06→0B; 0x33B3D 20→E0"},
    {"SkipRidleyEncounter", "toggle", "0x32532 05→01; 0x32533 20→E0"},
    {"RidleyAlwaysFight", "toggle", "0x322C8 03→06; 0x322C9 20→E0"},
    {"RidleyFightEvent", "byte value", "0x322CA, default 17"},
    {"DeoremAlwaysFight", "toggle", "0x21292 0B→19; 0x21293 48→E0"},
    {"DeoremNoEscape", "toggle", "0x23158 04→04; 0x23159 49→E0"},
    {"DeoremNoDrop", "toggle", "0x232BE 58→05; 0x232BF 88→E0"},
    {"UnlockDoorsAfterImagoDie", "toggle", "0x43178 11→08; 0x43179 1C→E0"},
    {"KillMotherBrainEndGame", "toggle", "0x410 09→08"},
    {"KillMotherBrainNoTimerExplosion", "toggle", "0x3D0E6 11→17; 0x3D0E7 20→E0"},
    {"KillMechaNoTimerBeep", "toggle",
     "0x4CDE6 B4→18; 0x4CF36 11→03; 0x4CF37 20→E0; 0x4CF52 0C→04; 0x4CF53 48→E0; 0x4E05A FE→01; 0x4E05B "
     "F7→E0"},
    {"PowerBombTubeBreakAllTime", "toggle", "0x46476 03→04; 0x46477 20→E0"},
    {"RemovesSlowGrabByMetroid", "toggle", "0x35D58 01→00"},
    {"EnemyNoStun", "toggle", "0x112A9 D8→E0"},
    {"MissileVulnerabilityNoSuperMissile", "toggle", "0x50AC2 0C→04"},
    {"MissileDoorsOnlyMissile", "toggle", "0x345CB4 0C→04"},
    {"NeverReformMissileBlockOnlyMissile", "toggle", "0x345ABC 0C→04"},
    {"NoReformMissileBlockOnlyMissile", "toggle", "0x345ABE 0C→04"},
    {"SuperMissileNoShakeEnemyFall", "toggle", "0x54E16 0A→06; 0x54E17 20→E0"},
    {"PowerBombNoShakeEnemyFall", "toggle", "0x57786 78→02; 0x57787 20→E0"},
    {"BombShakeEnemyFall", "toggle", "0x521D8 13→31"},
    {"SpeedNoAdd", "toggle", "0x4F9FE 80→C0; 0x4F9FF 18→46; 0x4FA0E 40→C0; 0x4FA0F 19→46"},
    {"NoHealthAlarm", "toggle", "0x52888 1D→14; 0x52889 2F→E0"},
    {"ItemNoUpdateMap", "toggle", "0x5ADCE A0→02; 0x5ADCF 78→E0"},
    {"AbilityNoUpdateMap", "toggle", "0x5ADFE 60→08; 0x5ADFF 8A→E0"},
    {"WorldMapNoPop", "toggle", "0x6E1AA 03→02"},
    {"CollectAndTimeAlwaysOn", "toggle", "0x6896C 0A→05; 0x6896D 48→E0"},
    {"NoPause", "toggle", "0x57C88 11→0F; 0x57C89 48→E0"},
    {"SkipBootIntro", "toggle", "0x2D4 01→02"},
    {"NoDemos", "toggle", "0x77110 91→04; 0x77111 42→E0"},
    {"DemoIndex", "byte value", "0x60DEA, default 0F"},
    {"GalleryToCredit", "toggle", "0x3A2 0C→08"},
    {"StartNoSounds", "toggle", "0x62E5C 33→63; 0x62E5D 02→00"},
    {"NoSuitlessEscapingTourian", "toggle", "0x60F96 07→1E; 0x60FA4 F0→D4; 0x60FA5 0B→13"},
    {"BlueShipEvent", "byte value", "0x4AFE6, default 4A"},
    {"ShipNoHealth", "toggle", "0x10266 91→17; 0x10267 42→E0"},
    {"ShipNoMissile", "toggle", "0x102AA 91→17; 0x102AB 42→E0"},
    {"ShipNoSuperMissile", "toggle", "0x102EE 91→17; 0x102EF 42→E0"},
    {"ShipNoPowerBomb", "toggle", "0x10332 91→17; 0x10333 42→E0"},
    {"SmallOrbsRestore", "byte value", "0x12F00, default 05"},
    {"BigOrbsRestore", "byte value", "0x12F20, default 14"},
    {"MissileDropsRestore", "byte value", "0x12F40, default 02"},
    {"SuperDropsRestore", "byte value", "0x12F60, default 02"},
    {"PowerBombRestore", "byte value", "0x12F80, default 01"},
    {"ShipNoRefill", "toggle",
     "0x45132 0B→D1; 0x45133 D1→E0; 0x4521A 1E→00; 0x45228 1A→16; 0x45236 04→02; 0x45237 48→E0"},
    {"HatchFlash", "toggle", "0x5E793 D0→E0"},
    {"BlueHatchAmount", "byte value", "0x345CB2, default 00"},
    {"RedHatchAmount", "byte value", "0x345CB6, default 00"},
    {"GreenHatchAmount", "byte value", "0x345CBA, default 00"},
    {"YellowHatchAmount", "byte value", "0x345CBE, default 00"},
    {"DoorTransitionSpeedRight", "byte value", "0x5CE36, default 06"},
    {"DoorTransitionSpeedLeft", "byte value", "0x5CE54, default 06"},
    {"DoorTransitionHatchless", "toggle", "0x5EF8A 06→03; 0x5EF8B 48→E0"},
    {"SkipElevatorBossCutscenes", "toggle", "0x61116 08→C0; 0x61117 D1→46"},
    {"SlowCrumbleBreakTime", "byte value", "0x345B4A, default 3C"},
    {"HardModeAvailable", "toggle", "0x7DE0E 04→11; 0x7DE0F D1→D1"},
    {"NoVariaAnimation", "toggle", "0x55FA8 11→64; 0x55FA9 48→E0"},
    {"DessgeegaEvent", "byte value", "0x23B84, default 2A"},
    {"DessgeegaAlwaysFight", "toggle", "0x23B82 03→08; 0x23B83 20→E0"},
    {"GravitySuitNoActivateIfNoAcquire", "toggle", "0x56010 DF→FF; 0x600EE 20→00"},
    {"PirateAlarmMusicNoPlay", "toggle", "0x28856 03→08; 0x28857 20→E0"},
    {"RuinTestSong", "byte value", "0x3A2B2, default 43"},
    {"RuinTestCutsceneSong", "byte value", "0x66B7C, default 12"},
    {"PirateAlarmSong", "byte value", "0x28862, default 45"},
    {"TitleScreenSong", "byte value", "0x77218, default 02"},
    {"FileSelectSong", "byte value", "0x7C85C, default 09"},
    {"RidleyFightSong", "byte value", "0x65840, default 35"},
    {"DeoremFightSong", "byte value", "0x2149C, default 3C"},
    {"DeoremDiesSong", "byte value", "0x21E0A, default 01"},
    {"MechaFightSong", "byte value", "0x4C2D8, default 41"},
    {"FinalEscapeSong", "byte value", "0x4CF56, default 08"},
    {"StartPos", "toggle with variable bytes",
     "0x60F5C 05→06; "
     "0x60F5E 00→variable; "
     "0x60F60 01→29; "
     "0x60F62 05→variable; "
     "0x60F63 48→21; "
     "0x60F64 01→81; "
     "0x60F68 01→00; "
     "0x60F69 70→21; "
     "0x60F6A 05→01; "
     "0x60F6B 48→80; "
     "0x60F6C 01→04; "
     "0x60F6D 70→48; "
     "0x60F6E 05→01; "
     "0x60F6F 48→70; "
     "0x60F70 01→variable; "
     "0x60F71 70→20; "
     "0x60F72 32→A2; "
     "0x60F73 E0→F7; "
     "0x60F74 54→3F; "
     "0x60F75 00→FD; "
     "0x60F76 00→30; "
     "0x60F77 03→E0; "
     "0x60F78 55→54; "
     "0x60F7C 56→4A"},
    {"StartArea", "byte choice", "0x60F5E, default 00, options 00 01 02 03 04 05 06"},
    {"StartDoor", "byte value", "0x60F62, default 05"},
    {"StartMusic", "byte value", "0x60F70, default 01"},
};

// The index sets the offset, four bytes per area from 0x3459A0, so this order is part of the
// expectation and must agree with the rows of AREA_DEFAULTS.
const char *const AREAS[] = {"Brinstar", "Kraid", "Nofair", "Ridley", "Tourian", "Crateria", "Chozodia"};
// The index is the byte within each group of four, for areas, start amounts and tanks alike.
const char *const ITEMS[] = {"Energy", "Missile", "SuperMissile", "PowerBomb"};
// Used as the last letter of the tank names; the index selects the row of TANK_DEFAULTS and a step
// of four bytes.
const char *const DIFFICULTIES[] = {"E", "N", "H"};

// Item count of each area, per item.
const quint8 AREA_DEFAULTS[7][4] = {
    {0x03, 0x0A, 0x01, 0x00}, // Brinstar
    {0x02, 0x09, 0x00, 0x00}, // Kraid
    {0x01, 0x0D, 0x02, 0x01}, // Nofair
    {0x03, 0x0D, 0x03, 0x00}, // Ridley
    {0x00, 0x01, 0x00, 0x01}, // Tourian
    {0x00, 0x03, 0x01, 0x01}, // Crateria
    {0x03, 0x01, 0x08, 0x06}, // Chozodia
};
// In the order of ITEMS, so StartEnergy is 0x63, which is 99, and the other three begin at zero.
const quint8 START_DEFAULTS[4] = {0x63, 0x00, 0x00, 0x00};
// What one tank adds, per difficulty and item.
const quint8 TANK_DEFAULTS[3][4] = {
    {0x64, 0x05, 0x02, 0x02}, // E
    {0x64, 0x05, 0x02, 0x02}, // N
    {0x32, 0x02, 0x01, 0x01}, // H
};

// Says which of a statue's three base offsets a field is counted from, because the data of one
// statue is spread over three separate blocks.
enum Place { Hint, Check, Event };

// One column shared by all statues: the word completes the record's name, and place with offset
// gives the address.
struct Field {
    const char *word;
    Place place;
    // Relative to the base chosen by place, not to the start of the whole block.
    quint32 offset;
    // Also decides the expected kind: any non-null text makes the record a byte choice.
    const char *options; // nullptr for a byte value
};

const char AREA_OPTIONS[] = "00 01 02 03 04 05 06";
const char ICON_OPTIONS[] = "01 02 03 08 0A 0C 0E";

// The index doubles as the index into Statue::defaults, so moving or inserting a row here means
// changing the defaults of all ten statues in the same way.
const Field FIELDS[13] = {
    {"StatueArea", Hint, 0, AREA_OPTIONS},
    {"StatueXStart", Hint, 1, nullptr},
    {"StatueXEnd", Hint, 2, nullptr},
    {"StatueYStart", Hint, 3, nullptr},
    {"StatueYEnd", Hint, 4, nullptr},
    {"StatueStartIcon", Hint, 5, ICON_OPTIONS},
    {"StatueTargetArea", Hint, 6, AREA_OPTIONS},
    {"StatueTargetX", Hint, 7, nullptr},
    {"StatueTargetY", Hint, 8, nullptr},
    {"StatueEndIcon", Hint, 9, ICON_OPTIONS},
    {"CheckType", Check, 0, "00 01 02"},
    {"CheckValue", Check, 1, nullptr},
    {"CheckEvent", Event, 0, nullptr},
};

// Everything that differs from statue to statue; the 13 defaults follow the order of FIELDS.
struct Statue {
    const char *word;
    // The three bases are written out instead of being computed from an index, so a slip in the
    // program's stride cannot be repeated here.
    quint32 hint;
    quint32 check;
    quint32 event;
    quint8 defaults[13];
};

// From one statue to the next the bases advance by 12, 2 and 1. For Kraid, field 9 gives 0x40DFD8
// + 9 = 0x40DFE1 with default 0A, a byte choice named KraidStatueEndIcon.
const Statue STATUES[10] = {
    {"LongBeam",
     0x40DF78,
     0x40E038,
     0x40E058,
     {0x00, 0x09, 0x09, 0x0F, 0x0F, 0x01, 0x00, 0x06, 0x06, 0x01, 0x00, 0x01, 0x08}},
    {"Bomb",
     0x40DF84,
     0x40E03A,
     0x40E059,
     {0x00, 0x09, 0x09, 0x03, 0x03, 0x01, 0x00, 0x18, 0x06, 0x01, 0x00, 0x80, 0x09}},
    {"IceBeam",
     0x40DF90,
     0x40E03C,
     0x40E05A,
     {0x00, 0x12, 0x12, 0x0A, 0x0A, 0x01, 0x02, 0x12, 0x03, 0x01, 0x00, 0x02, 0x0A}},
    {"SpeedBooster",
     0x40DF9C,
     0x40E03E,
     0x40E05B,
     {0x02, 0x12, 0x12, 0x01, 0x01, 0x01, 0x01, 0x08, 0x0F, 0x01, 0x01, 0x02, 0x0B}},
    {"HighJump",
     0x40DFA8,
     0x40E040,
     0x40E05C,
     {0x00, 0x08, 0x08, 0x12, 0x12, 0x01, 0x02, 0x13, 0x08, 0x01, 0x01, 0x01, 0x0C}},
    {"Varia",
     0x40DFB4,
     0x40E042,
     0x40E05D,
     {0x02, 0x15, 0x15, 0x0A, 0x0A, 0x01, 0x00, 0x0E, 0x02, 0x01, 0x01, 0x10, 0x0D}},
    {"WaveBeam",
     0x40DFC0,
     0x40E044,
     0x40E05E,
     {0x00, 0x1A, 0x1A, 0x04, 0x04, 0x01, 0x02, 0x0A, 0x0C, 0x01, 0x00, 0x04, 0x0E}},
    {"ScrewAttack",
     0x40DFCC,
     0x40E046,
     0x40E05F,
     {0x02, 0x13, 0x13, 0x0D, 0x0D, 0x01, 0x02, 0x06, 0x07, 0x01, 0x01, 0x08, 0x0F}},
    {"Kraid",
     0x40DFD8,
     0x40E048,
     0x40E060,
     {0x01, 0x09, 0x0A, 0x0E, 0x0F, 0x08, 0x00, 0x03, 0x03, 0x0A, 0x02, 0x35, 0x1E}},
    {"Ridley",
     0x40DFE4,
     0x40E04A,
     0x40E061,
     {0x03, 0x07, 0x08, 0x06, 0x07, 0x0C, 0x00, 0x02, 0x03, 0x0E, 0x02, 0x36, 0x25}},
};

// The form in which hand-written and generated rows meet; it owns its strings because the
// generated ones are put together at run time.
struct Expected {
    QString name;
    QString kind;
    QString cell;
};

// Only the digits are raised to upper case. Converting after the prefix is joined would turn 0x
// into 0X and match no row.
QString offsetText(quint32 addr) {
    return QStringLiteral("0x") + QString::number(addr, 16).toUpper();
}

// Pads to two digits, so 5 becomes 05 and 0x3C becomes 3C.
QString byteText(quint8 byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// Writes the expectation for a single-byte setting, for instance 0x3459AB, default 01. A null
// options pointer leaves the last part out entirely.
QString settingCell(quint32 addr, quint8 defaultValue, const char *options) {
    QString cell = offsetText(addr) + QStringLiteral(", default ") + byteText(defaultValue);
    if (options)
        cell += QStringLiteral(", options ") + QLatin1String(options);
    return cell;
}

// Shorthand for the item and start amounts, none of which has an options list.
Expected byteValue(const QString &name, quint32 addr, quint8 defaultValue) {
    return {name, QStringLiteral("byte value"), settingCell(addr, defaultValue, nullptr)};
}

// Every record, the two regular families generated from their rules and defaults.
std::vector<Expected> expectedTable() {
    std::vector<Expected> table;
    // Kind and cell are decoded as UTF-8 because the arrow takes several bytes; read as Latin-1 it
    // would become several wrong characters. The names are plain ASCII.
    for (const Row &row : MAIN_TABLE)
        table.push_back({QLatin1String(row.name), QString::fromUtf8(row.kind), QString::fromUtf8(row.cell)});

    // Area 6 with item 3 gives ChozodiaPowerBomb at 0x3459A0 + 24 + 3 = 0x3459BB, default 06.
    for (quint32 a = 0; a < 7; ++a)
        for (quint32 i = 0; i < 4; ++i)
            table.push_back(byteValue(QLatin1String(AREAS[a]) + QLatin1String(ITEMS[i]), 0x3459A0 + 4 * a + i,
                                      AREA_DEFAULTS[a][i]));
    for (quint32 i = 0; i < 4; ++i)
        table.push_back(
            byteValue(QStringLiteral("Start") + QLatin1String(ITEMS[i]), 0x3459C0 + i, START_DEFAULTS[i]));
    // Difficulty is the outer step: MissileTankN lies at 0x3459C4 + 4·1 + 1 = 0x3459C9. In the
    // name, though, the item comes first and the difficulty last.
    for (quint32 d = 0; d < 3; ++d)
        for (quint32 i = 0; i < 4; ++i)
            table.push_back(
                byteValue(QLatin1String(ITEMS[i]) + QStringLiteral("Tank") + QLatin1String(DIFFICULTIES[d]),
                          0x3459C4 + 4 * d + i, TANK_DEFAULTS[d][i]));

    // Ten statues with 13 fields give 130 rows. With 92 from MAIN_TABLE, 28 area amounts, 4 start
    // amounts and 12 tank amounts the table reaches 266.
    for (const Statue &statue : STATUES) {
        for (int f = 0; f < 13; ++f) {
            const Field &field = FIELDS[f];
            // Picks the block first; the field's offset is added below. For BombCheckValue that is
            // 0x40E03A + 1 = 0x40E03B.
            const quint32 base = field.place == Hint    ? statue.hint
                                 : field.place == Check ? statue.check
                                                        : statue.event;
            table.push_back({QLatin1String(statue.word) + QLatin1String(field.word),
                             field.options ? QStringLiteral("byte choice") : QStringLiteral("byte value"),
                             settingCell(base + field.offset, statue.defaults[f], field.options)});
        }
    }
    return table;
}

// Turns the stored kind into the wording of the expectations.
QString kindText(int dataType) {
    switch (dataType) {
    case Toggle:
        return QStringLiteral("toggle");
    case ByteValue:
        return QStringLiteral("byte value");
    case ByteChoice:
        return QStringLiteral("byte choice");
    case VariableToggle:
        return QStringLiteral("toggle with variable bytes");
    }
    // A value outside the four kinds gives a text no row contains, so the comparison fails and the
    // message shows the number.
    return QStringLiteral("kind %1").arg(dataType);
}

// The record written the way the expectations are; a present but empty options list still
// shows as ", options", so it never passes for a byte value's absent one.
QString cellText(const PatchRecord &record) {
    // Chooses by what the variant holds and not by data_type. everyRecord() checks the kind
    // separately, so a record whose kind and payload disagree cannot satisfy both checks.
    if (const auto *setting = std::get_if<ByteSetting>(&record.values)) {
        QString cell =
            offsetText(setting->addr) + QStringLiteral(", default ") + byteText(setting->default_value);
        // Tests whether the optional is present, not whether the list has entries.
        if (setting->options) {
            cell += QStringLiteral(", options");
            for (quint8 option : *setting->options)
                cell += QLatin1Char(' ') + byteText(option);
        }
        return cell;
    }
    QStringList patches;
    // Keeps the record's own patch order, so reordering a list counts as a difference even when
    // the bytes are the same.
    for (const BytePatch &patch : std::get<PatchList>(record.values))
        patches << offsetText(patch.addr) + QLatin1Char(' ') + byteText(patch.old) + QStringLiteral("→") +
                       (patch.new_ ? byteText(*patch.new_) : QStringLiteral("variable"));
    return patches.join(QStringLiteral("; "));
}

// Where two toggle cells first part.
QString firstDifference(const QString &actual, const QString &expected) {
    const QStringList got = actual.split(QStringLiteral("; "));
    const QStringList want = expected.split(QStringLiteral("; "));
    // Stops at the shorter list, so neither index can run past its end. The patch number reported
    // counts from zero.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return QStringLiteral(" byte patch %1: %2 instead of %3").arg(i).arg(got[i], want[i]);
    // Reached when one list is the beginning of the other, in which case the lengths tell them
    // apart. Equal cells end up here too, but then the text is not shown.
    return QStringLiteral(" %1 byte patches instead of %2").arg(got.size()).arg(want.size());
}

} // namespace

// The first slot compares the two sets of names, and the other pair compares contents one record
// at a time, so one wrong record does not hide the rest.
class TestZeroMissionTable : public QObject {
    Q_OBJECT

private slots:
    void sameNamesBothWays();
    void everyRecord_data();
    void everyRecord();
};

// Looking up expected names alone would not notice a surplus record in the program; comparing both
// ways does.
void TestZeroMissionTable::sameNamesBothWays() {
    std::set<QString> expected;
    // insert() reports false for a name already in the set, so a duplicate stops the test with
    // that name.
    for (const Expected &record : expectedTable())
        QVERIFY2(expected.insert(record.name).second, qPrintable(record.name));
    QCOMPARE(expected.size(), std::size_t(266));

    std::set<QString> actual;
    // A repeated name has to fail here, because the set would swallow it and the differences below
    // would stay empty.
    for (const PatchRecord *record : data::records())
        QVERIFY2(actual.insert(QLatin1String(record->name)).second, record->name);

    QStringList missing;
    QStringList extra;
    // set_difference needs both ranges sorted by the same order, which two std::set<QString>
    // provide.
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    // Both lists go into one message, so a renamed record shows its old and new spelling side by
    // side.
    QVERIFY2(missing.isEmpty() && extra.isEmpty(),
             qPrintable(QStringLiteral("missing: [%1]; not expected: [%2]")
                            .arg(missing.join(QStringLiteral(", ")), extra.join(QStringLiteral(", ")))));
}

// The record's name serves as the row label, so a single record can be picked out when the test is
// run.
void TestZeroMissionTable::everyRecord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cell");
    for (const Expected &record : expectedTable())
        QTest::newRow(qPrintable(record.name)) << record.name << record.kind << record.cell;
}

void TestZeroMissionTable::everyRecord() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, cell);

    // A pointer, because the reference returned by the lookup would end with the try block while
    // the record is needed after it.
    const PatchRecord *record = nullptr;
    try {
        record = &data::record(name);
    } catch (const LookupError &) {
        // Turns the exception into an ordinary failure that gives the name; leaving the slot here
        // also keeps the null pointer from being used.
        QFAIL(qPrintable(name + QStringLiteral(": no record of this name")));
    }
    // Makes sure the lookup handed back the record asked for, before its contents are judged under
    // that name.
    QCOMPARE(QLatin1String(record->name), name);
    // Kind goes first: when it is wrong, that is a clearer report than two cells in different
    // notations.
    QVERIFY2(kindText(record->data_type) == kind,
             qPrintable(QStringLiteral("%1: %2 instead of %3").arg(name, kindText(record->data_type), kind)));
    const QString actual = cellText(*record);
    // Only patch lists get the extra hint. A byte setting's cell is short, so its part of the
    // message stays empty.
    const QString where =
        std::holds_alternative<PatchList>(record->values) ? firstDifference(actual, cell) : QString();
    // All four texts are filled in by one arg() call, so a percent sign inside one of them would
    // not be taken for a further placeholder.
    QVERIFY2(actual == cell,
             qPrintable(QStringLiteral("%1:%2\n   got:  %3\n   want: %4").arg(name, where, actual, cell)));
}

// No application object is needed, since the slots work only on constant data and strings.
QTEST_APPLESS_MAIN(TestZeroMissionTable)
#include "tst_zeromission_table.moc"
