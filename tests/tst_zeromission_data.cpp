/*
 * Checks the shape of the ROM patch table in zeromission_data: its size and order, lookup by name,
 * the fit between a record's kind and its payload, and the offsets it uses. The slots only read
 * the table, through records(), record() and the named constants, so no slot depends on another
 * having run. owners() inverts the table into a map from offset to record names for the layout
 * tests, and allPatches() flattens the toggles for the comparison of old and new bytes. One set of
 * readings, EARLY, is taken before main and judged later in a slot.
 */
#include "common/errors.h"
#include "zeromission/zeromission_data.h"

#include <QtTest>
#include <algorithm>
#include <map>
#include <set>

namespace data = zeromission_data;

namespace {

// Pairs a constant's address with its spelling in the source, so that namedConstants() can compare
// that spelling with the name stored in the record.
struct Named {
    const PatchRecord *record;
    const char *identifier;
};

// The # operator turns the argument into text, so the identifier cannot drift from the constant it
// stands beside. Taking the address rather than a copy matters too: the tests compare record
// identity, not just content.
#define NAMED(name)                                                                                          \
    Named {                                                                                                  \
        &data::name, #name                                                                                   \
    }
// Every named constant of the header, in declaration order.
const std::vector<Named> NAMED_RECORDS{
    NAMED(DisableWallJump),
    NAMED(DisableSpinJump),
    NAMED(SpaceJumpNoDelay),
    NAMED(SpaceJumpDelayTime),
    NAMED(SpaceJumpUnderwater),
    NAMED(InvincibilityTime),
    NAMED(UnmorphStandAllUp),
    NAMED(ScrewAttackUnderwater),
    NAMED(PowerGripWork),
    NAMED(WalljumpXTime),
    NAMED(GripPowerBomb),
    NAMED(ResetsShinesparkTimer),
    NAMED(ZiplineOpen),
    NAMED(MuaSpawns),
    NAMED(BlackPiratesAllBeam),
    NAMED(PirateAlarmTimer),
    NAMED(SkipKraidStatueActivate),
    NAMED(SkipRidleyStatueActivate),
    NAMED(SkipRidleyEncounter),
    NAMED(RidleyAlwaysFight),
    NAMED(RidleyFightEvent),
    NAMED(DeoremAlwaysFight),
    NAMED(DeoremNoEscape),
    NAMED(DeoremNoDrop),
    NAMED(UnlockDoorsAfterImagoDie),
    NAMED(KillMotherBrainEndGame),
    NAMED(KillMotherBrainNoTimerExplosion),
    NAMED(KillMechaNoTimerBeep),
    NAMED(PowerBombTubeBreakAllTime),
    NAMED(RemovesSlowGrabByMetroid),
    NAMED(EnemyNoStun),
    NAMED(MissileVulnerabilityNoSuperMissile),
    NAMED(MissileDoorsOnlyMissile),
    NAMED(NeverReformMissileBlockOnlyMissile),
    NAMED(NoReformMissileBlockOnlyMissile),
    NAMED(SuperMissileNoShakeEnemyFall),
    NAMED(PowerBombNoShakeEnemyFall),
    NAMED(BombShakeEnemyFall),
    NAMED(SpeedNoAdd),
    NAMED(NoHealthAlarm),
    NAMED(ItemNoUpdateMap),
    NAMED(AbilityNoUpdateMap),
    NAMED(WorldMapNoPop),
    NAMED(CollectAndTimeAlwaysOn),
    NAMED(NoPause),
    NAMED(SkipBootIntro),
    NAMED(NoDemos),
    NAMED(DemoIndex),
    NAMED(GalleryToCredit),
    NAMED(StartNoSounds),
    NAMED(NoSuitlessEscapingTourian),
    NAMED(BlueShipEvent),
    NAMED(ShipNoHealth),
    NAMED(ShipNoMissile),
    NAMED(ShipNoSuperMissile),
    NAMED(ShipNoPowerBomb),
    NAMED(SmallOrbsRestore),
    NAMED(BigOrbsRestore),
    NAMED(MissileDropsRestore),
    NAMED(SuperDropsRestore),
    NAMED(PowerBombRestore),
    NAMED(ShipNoRefill),
    NAMED(HatchFlash),
    NAMED(BlueHatchAmount),
    NAMED(RedHatchAmount),
    NAMED(GreenHatchAmount),
    NAMED(YellowHatchAmount),
    NAMED(DoorTransitionSpeedRight),
    NAMED(DoorTransitionSpeedLeft),
    NAMED(DoorTransitionHatchless),
    NAMED(SkipElevatorBossCutscenes),
    NAMED(SlowCrumbleBreakTime),
    NAMED(HardModeAvailable),
    NAMED(NoVariaAnimation),
    NAMED(DessgeegaEvent),
    NAMED(DessgeegaAlwaysFight),
    NAMED(GravitySuitNoActivateIfNoAcquire),
    NAMED(PirateAlarmMusicNoPlay),
    NAMED(RuinTestSong),
    NAMED(RuinTestCutsceneSong),
    NAMED(PirateAlarmSong),
    NAMED(TitleScreenSong),
    NAMED(FileSelectSong),
    NAMED(RidleyFightSong),
    NAMED(DeoremFightSong),
    NAMED(DeoremDiesSong),
    NAMED(MechaFightSong),
    NAMED(FinalEscapeSong),
    NAMED(StartPos),
    NAMED(StartArea),
    NAMED(StartDoor),
    NAMED(StartMusic),
};
#undef NAMED

// The index is the statue's place in each of the three address blocks that statueBlocks() walks,
// so the order must follow the ROM layout: Kraid is 8 and Ridley is 9.
const char *const STATUES[10]{"LongBeam", "Bomb",     "IceBeam",     "SpeedBooster", "HighJump",
                              "Varia",    "WaveBeam", "ScrewAttack", "Kraid",        "Ridley"};

// These three lists are the keys optionLists() looks up. Vectors compare element by element, so
// the order of the values counts as well as their presence.
const std::vector<quint8> AREA_LIST{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
const std::vector<quint8> ICON_LIST{0x01, 0x02, 0x03, 0x08, 0x0A, 0x0C, 0x0E};
const std::vector<quint8> CHECK_TYPE_LIST{0x00, 0x01, 0x02};

// Gives a QString for the set, list and lookup operations; the record itself stores a plain char
// string.
QString nameOf(const PatchRecord *record) {
    return QString::fromLatin1(record->name);
}

// Decides by data_type alone and does not look at the variant. payloadFitsKind() is what ties the
// two together: true here goes with patches(), false with setting().
bool isToggle(const PatchRecord *record) {
    return record->data_type == Toggle || record->data_type == VariableToggle;
}

// Every offset a record touches, with the records that touch it.
std::map<quint32, QStringList> owners() {
    // A std::map keeps the offsets ascending, which lets callers take the lowest from begin(), the
    // highest from rbegin() and a block's start from lower_bound(). An offset that no record
    // touches has no entry at all, so absence is tested with count() or find().
    std::map<quint32, QStringList> owned;
    // Names are appended in table order. For a shared byte the earlier record therefore comes
    // first, as noSharedByte() expects: StartPos at position 234 before StartArea at 235.
    for (const PatchRecord *record : data::records()) {
        if (isToggle(record)) {
            // A toggle adds one entry for each byte patch. Two patches of one record at the same
            // offset would list its name twice and so count as sharing.
            for (const BytePatch &patch : record->patches())
                owned[patch.addr] << nameOf(record);
        } else {
            owned[record->setting().addr] << nameOf(record);
        }
    }
    return owned;
}

// One byte patch together with its origin; position is the zero-based index within the record's
// own list, not within the flattened result.
struct PatchAt {
    const PatchRecord *record;
    int position;
    BytePatch patch;
};

// Runs through the table in record order and through each list in patch order, so the results of a
// filter over it come out in a predictable order.
std::vector<PatchAt> allPatches() {
    std::vector<PatchAt> all;
    for (const PatchRecord *record : data::records()) {
        // Byte values and choices hold a single setting instead of a patch list, so they have
        // nothing to contribute here.
        if (!isToggle(record))
            continue;
        const PatchList &patches = record->patches();
        for (int i = 0; i < int(patches.size()); ++i)
            all.push_back({record, i, patches[std::size_t(i)]});
    }
    return all;
}

// Read while this unit's globals are built, before main: the table must already be complete then.
struct EarlyReading {
    // The member initialisers run in declaration order when EARLY is constructed. They cover three
    // ways in: a named constant directly, the whole table, and a lookup by name.
    std::size_t wallJumpPatches = data::DisableWallJump.patches().size();
    std::size_t startPosPatches = data::StartPos.patches().size();
    quint8 startDoorDefault = data::StartDoor.setting().default_value;
    std::size_t records = data::records().size();
    // This record has no named constant in NAMED_RECORDS, so reading it early shows that the
    // generated families and the name lookup are ready as well.
    quint32 ridleyCheckEvent = data::record(u"RidleyCheckEvent").setting().addr;
    const PatchRecord *startArea = &data::record(u"StartArea");
};
// C++ does not fix the order in which globals of different source files are built. This object
// makes the test depend on the table being usable even then; were it a local in the slot, main
// would already have started and the readings would prove nothing.
const EarlyReading EARLY;

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per row.
class TestZeroMissionData : public QObject {
    Q_OBJECT
private slots:
    void everyRecordOnceWithItsOwnName();
    void readyDuringStaticInitialisation();
    void namedConstants();
    void lookupByExactName();
    void unknownNames_data();
    void unknownNames();
    void kinds();
    void payloadFitsKind();
    void patchListLengths();
    void variableBytesOfStartPos();
    void optionLists();
    void noSharedByte();
    void offsetRange();
    void equalOldAndNewBytes();
    void onlyDisableSpinJumpOutOfOrder();
    void unownedBytes();
    void itemAmountBlock();
    void statueBlocks();
    void generatedRecords_data();
    void generatedRecords();
    void tablePositions_data();
    void tablePositions();
};

// Entries, distinct pointers and distinct names must all number 266. Together these rule out a
// record listed twice, which the pointer set would shrink on, and two records sharing a name,
// which the name set would shrink on.
void TestZeroMissionData::everyRecordOnceWithItsOwnName() {
    const auto &all = data::records();
    QCOMPARE(all.size(), std::size_t(266));
    QVERIFY(std::none_of(all.begin(), all.end(), [](const PatchRecord *r) { return r == nullptr; }));
    QCOMPARE(std::set<const PatchRecord *>(all.begin(), all.end()).size(), std::size_t(266));

    QSet<QString> names;
    // Letters only, beginning with a capital: a digit, underscore or space in a name fails the
    // match.
    static const QRegularExpression upperCamelCase(QStringLiteral("^[A-Z][A-Za-z]*$"));
    for (const PatchRecord *record : all) {
        QVERIFY2(upperCamelCase.match(nameOf(record)).hasMatch(), record->name);
        names.insert(nameOf(record));
    }
    QCOMPARE(names.size(), 266);
    // The same table on every call.
    QCOMPARE(&data::records(), &all);
}

// Judges the values EARLY captured. Calling the table again here would only show its state after
// start-up.
void TestZeroMissionData::readyDuringStaticInitialisation() {
    QCOMPARE(EARLY.wallJumpPatches, std::size_t(2));
    QCOMPARE(EARLY.startPosPatches, std::size_t(24));
    QCOMPARE(EARLY.startDoorDefault, quint8(0x05));
    QCOMPARE(EARLY.records, std::size_t(266));
    QCOMPARE(EARLY.ridleyCheckEvent, quint32(0x40E061));
    // An early lookup must already yield the final object, so that a pointer kept from before main
    // stays good.
    QCOMPARE(EARLY.startArea, &data::StartArea);
    QCOMPARE(EARLY.startArea->setting().options->size(), std::size_t(7));
}

// Ties three views of a constant together: its identifier, the record found under that name, and
// its place in the table.
void TestZeroMissionData::namedConstants() {
    QCOMPARE(NAMED_RECORDS.size(), std::size_t(92));
    const auto &all = data::records();
    std::vector<std::size_t> positions;
    for (const Named &named : NAMED_RECORDS) {
        // Both sides are C strings, and QCOMPARE compares such strings by content, not by pointer.
        QCOMPARE(named.record->name, named.identifier);
        QCOMPARE(&data::record(QString::fromLatin1(named.identifier)), named.record);
        const auto at = std::find(all.begin(), all.end(), named.record);
        // The position is computed by subtracting iterators, which means nothing for a record that
        // was not found, so this check has to come first.
        QVERIFY2(at != all.end(), named.identifier);
        positions.push_back(std::size_t(at - all.begin()));
    }
    // In table order, at positions 0-60, 77-103 and 234-237; the families fill the rest.
    std::vector<std::size_t> expected;
    // The three ranges give 61 + 27 + 4 = 92 positions, matching the number of named records. The
    // gaps 61-76, 104-233 and 238-265 hold the other 174.
    for (std::size_t p = 0; p <= 60; ++p)
        expected.push_back(p);
    for (std::size_t p = 77; p <= 103; ++p)
        expected.push_back(p);
    for (std::size_t p = 234; p <= 237; ++p)
        expected.push_back(p);
    QCOMPARE(positions, expected);
}

// Comparing addresses instead of contents makes sure each name leads to its own entry in
// records(), never to an equal-looking duplicate.
void TestZeroMissionData::lookupByExactName() {
    for (const PatchRecord *record : data::records())
        QCOMPARE(&data::record(nameOf(record)), record);
    QCOMPARE(&data::record(u"DisableWallJump"), &data::DisableWallJump);
    QCOMPARE(&data::record(u"StartPos"), &data::StartPos);
    // A lookup gives the record itself, the same object every time.
    QCOMPARE(&data::record(u"NofairPowerBomb"), &data::record(QStringLiteral("NofairPowerBomb")));
}

// Each row is a near miss or plain nonsense that must not resolve. They pin down that the lookup
// is case-sensitive, does not trim, and accepts no alternative spellings.
void TestZeroMissionData::unknownNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("made up") << QStringLiteral("InfiniteMissiles");
    QTest::newRow("attribute spelling") << QStringLiteral("disableWallJump");
    // The table spells this one WalljumpXTime, with a small j.
    QTest::newRow("editor spelling") << QStringLiteral("WallJumpXTime");
    // The table's spelling is Nofair. The names are used as lookup keys, so correcting the word in
    // the table would make this row fail.
    QTest::newRow("area with r") << QStringLiteral("NorfairPowerBomb");
    QTest::newRow("trailing space") << QStringLiteral("StartPos ");
    QTest::newRow("icon in lower case") << QStringLiteral("KraidStatueEndicon");
    QTest::newRow("statue past the last") << QStringLiteral("MotherBrainStatueArea");
    // A statue's name alone is only a prefix; its records carry a field word after it, as in
    // LongBeamCheckType.
    QTest::newRow("statue without field") << QStringLiteral("LongBeam");
}

// An unknown name has to raise LookupError instead of returning some placeholder record.
void TestZeroMissionData::unknownNames() {
    QFETCH(QString, name);
    try {
        data::record(name);
        // Reached only when the lookup returned normally. An exception of an unrelated type is not
        // caught below and fails the row by another route.
        QFAIL("no LookupError");
    } catch (const LookupError &error) {
        // The quotes are part of the expected text, so a stray space, as in 'StartPos ', can be
        // seen in the message.
        QVERIFY2(error.message().contains(QLatin1Char('\'') + name + QLatin1Char('\'')),
                 qPrintable(error.message()));
    }
}

void TestZeroMissionData::kinds() {
    std::map<int, int> byKind;
    for (const PatchRecord *record : data::records())
        ++byKind[record->data_type];
    // The counts add up to 266. The 156 values and 51 choices are the 207 single-byte settings
    // that noSharedByte() counts again; adding a record means changing both places.
    const std::map<int, int> expected{{Toggle, 58}, {ByteValue, 156}, {ByteChoice, 51}, {VariableToggle, 1}};
    QCOMPARE(byKind, expected);
    QCOMPARE(data::StartPos.data_type, int(VariableToggle));
}

// data_type and the variant in values are stored separately, so they could disagree. Code that
// picks patches() or setting() by kind, as isToggle() allows, relies on what is checked here.
void TestZeroMissionData::payloadFitsKind() {
    for (const PatchRecord *record : data::records()) {
        switch (record->data_type) {
        case Toggle:
            // Comes before patches() is used: a failed QVERIFY2 leaves the slot, so the accessor
            // is not reached with the wrong payload.
            QVERIFY2(std::holds_alternative<PatchList>(record->values), record->name);
            // Only StartPos has variable bytes.
            for (const BytePatch &patch : record->patches())
                QVERIFY2(patch.new_.has_value(), record->name);
            break;
        case VariableToggle:
            QVERIFY2(std::holds_alternative<PatchList>(record->values), record->name);
            break;
        case ByteValue:
            QVERIFY2(std::holds_alternative<ByteSetting>(record->values), record->name);
            // An absent list is what marks a free byte value. A present but empty one would also
            // fail here, and it fails for a choice two lines further on in that case.
            QVERIFY2(!record->setting().options.has_value(), record->name);
            break;
        case ByteChoice:
            QVERIFY2(std::holds_alternative<ByteSetting>(record->values), record->name);
            QVERIFY2(record->setting().options.has_value(), record->name);
            QVERIFY2(!record->setting().options->empty(), record->name);
            break;
        default:
            QFAIL(record->name);
        }
    }
}

// Counts how many toggles have each list length. A patch dropped from one list and added to
// another keeps the total but shifts this histogram.
void TestZeroMissionData::patchListLengths() {
    std::map<std::size_t, int> lengths;
    std::size_t togglePatches = 0;
    for (const PatchRecord *record : data::records()) {
        if (record->data_type != Toggle)
            continue;
        ++lengths[record->patches().size()];
        togglePatches += record->patches().size();
    }
    // 58 toggles in all, and the weighted sum 13·1 + 37·2 + 1·3 + 2·4 + 3·6 + 1·7 + 1·10 gives the
    // 133 checked next.
    const std::map<std::size_t, int> expected{{1, 13}, {2, 37}, {3, 1}, {4, 2}, {6, 3}, {7, 1}, {10, 1}};
    QCOMPARE(lengths, expected);
    QCOMPARE(togglePatches, std::size_t(133));
    QCOMPARE(data::StartPos.patches().size(), std::size_t(24));

    // No offset twice in one list.
    for (const PatchRecord *record : data::records()) {
        if (!isToggle(record))
            continue;
        // A new set for each record: the rule here is only about repeats inside one list, while
        // sharing between records is the business of noSharedByte().
        std::set<quint32> offsets;
        for (const BytePatch &patch : record->patches())
            QVERIFY2(offsets.insert(patch.addr).second, record->name);
    }
}

// StartPos leaves three of its bytes open, and three separate settings stand for the same offsets.
// This test keeps both sides in step on order, offset and default.
void TestZeroMissionData::variableBytesOfStartPos() {
    const PatchList &patches = data::StartPos.patches();
    std::vector<std::size_t> variable;
    for (std::size_t i = 0; i < patches.size(); ++i)
        if (!patches[i].new_)
            variable.push_back(i);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments. Passing this line also guarantees three entries for the indexing
    // below.
    QCOMPARE(variable, (std::vector<std::size_t>{1, 3, 14}));

    // The variable bytes are the start-position records' bytes, and the unpatched game holds their
    // defaults there.
    const std::vector<const PatchRecord *> shown{&data::StartArea, &data::StartDoor, &data::StartMusic};
    // Parallel to shown and defaults, index by index: for i = 1 that is StartDoor at 0x60F62 with
    // default 0x05, found in the patch list at position 3.
    const std::vector<quint32> offsets{0x60F5E, 0x60F62, 0x60F70};
    const std::vector<quint8> defaults{0x00, 0x05, 0x01};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i]->setting().addr, offsets[i]);
        QCOMPARE(patches[variable[i]].addr, offsets[i]);
        QCOMPARE(shown[i]->setting().default_value, defaults[i]);
        QCOMPARE(patches[variable[i]].old, shown[i]->setting().default_value);
    }
    QCOMPARE(data::StartArea.data_type, int(ByteChoice));
    QCOMPARE(data::StartDoor.data_type, int(ByteValue));
    QCOMPARE(data::StartMusic.data_type, int(ByteValue));

    // All 24 within 0x60F5C..0x60F7C, ascending.
    QCOMPARE(patches.front().addr, quint32(0x60F5C));
    QCOMPARE(patches.back().addr, quint32(0x60F7C));
    QVERIFY(std::is_sorted(patches.begin(), patches.end(),
                           [](const BytePatch &a, const BytePatch &b) { return a.addr < b.addr; }));
}

// Groups the choices by the content of their option list, so a single wrong value in one record
// shows up as a fourth group.
void TestZeroMissionData::optionLists() {
    std::map<std::vector<quint8>, QStringList> lists;
    for (const PatchRecord *record : data::records()) {
        if (record->data_type != ByteChoice)
            continue;
        const ByteSetting &setting = record->setting();
        lists[*setting.options] << nameOf(record);
        // Exactly one match means the default can be chosen and is not listed twice. For
        // KraidStatueStartIcon the default 0x08 occurs once in the icon list.
        QVERIFY2(std::count(setting.options->begin(), setting.options->end(), setting.default_value) == 1,
                 record->name);
    }
    // Has to precede the lookups below, since operator[] on a map inserts an empty entry for an
    // absent key and would change the size.
    QCOMPARE(lists.size(), std::size_t(3));
    // Two area fields for each of ten statues plus StartArea make 21; two icons each make 20 and
    // one check type each makes 10, together the 51 choices.
    QCOMPARE(lists[AREA_LIST].size(), 21);
    QCOMPARE(lists[ICON_LIST].size(), 20);
    QCOMPARE(lists[CHECK_TYPE_LIST].size(), 10);

    QVERIFY(lists[AREA_LIST].contains(QStringLiteral("StartArea")));
    for (const QString &name : lists[AREA_LIST])
        QVERIFY2(name == QStringLiteral("StartArea") || name.endsWith(QStringLiteral("StatueArea")) ||
                     name.endsWith(QStringLiteral("StatueTargetArea")),
                 qPrintable(name));
    for (const QString &name : lists[ICON_LIST])
        QVERIFY2(name.endsWith(QStringLiteral("StatueStartIcon")) ||
                     name.endsWith(QStringLiteral("StatueEndIcon")),
                 qPrintable(name));
    for (const QString &name : lists[CHECK_TYPE_LIST])
        QVERIFY2(name.endsWith(QStringLiteral("CheckType")), qPrintable(name));
}

// Two records writing the same byte would overwrite each other, so sharing is allowed only where
// it is listed here.
void TestZeroMissionData::noSharedByte() {
    const std::map<quint32, QStringList> owned = owners();
    std::map<quint32, QStringList> shared;
    for (const auto &[addr, names] : owned)
        if (names.size() > 1)
            shared[addr] = names;
    const std::map<quint32, QStringList> expected{
        {0x60F5E, {QStringLiteral("StartPos"), QStringLiteral("StartArea")}},
        {0x60F62, {QStringLiteral("StartPos"), QStringLiteral("StartDoor")}},
        {0x60F70, {QStringLiteral("StartPos"), QStringLiteral("StartMusic")}},
    };
    QCOMPARE(shared, expected);
    // 133 toggle bytes, 24 of StartPos, 207 byte values and choices, three of them shared.
    QCOMPARE(owned.size(), std::size_t(133 + 24 + 207 - 3));
}

// Uses the ordering of the map for the two extremes, and names the record at each so that a
// failure points to the culprit.
void TestZeroMissionData::offsetRange() {
    const std::map<quint32, QStringList> owned = owners();
    QCOMPARE(owned.begin()->first, quint32(0x2D4));
    QCOMPARE(owned.begin()->second, QStringList{QStringLiteral("SkipBootIntro")});
    QCOMPARE(owned.rbegin()->first, quint32(0x40E061));
    QCOMPARE(owned.rbegin()->second, QStringList{QStringLiteral("RidleyCheckEvent")});
    // Offsets start at zero, so reaching 0x40E061 takes 0x40E062 bytes. A record added at a higher
    // offset has to raise this constant too.
    QCOMPARE(data::MIN_ROM_SIZE, qsizetype(owned.rbegin()->first) + 1);
    // Nothing in the cartridge header.
    QVERIFY(owned.lower_bound(0xC0) == owned.begin());
}

// Lists the patches that write the byte already there. Such a patch cannot show by its own byte
// whether the toggle is applied, so the known cases are pinned down exactly.
void TestZeroMissionData::equalOldAndNewBytes() {
    std::vector<std::tuple<QString, int, quint32, quint8>> equal;
    for (const PatchAt &at : allPatches())
        if (at.patch.new_ && *at.patch.new_ == at.patch.old)
            equal.emplace_back(nameOf(at.record), at.position, at.patch.addr, at.patch.old);
    const std::vector<std::tuple<QString, int, quint32, quint8>> expected{
        {QStringLiteral("DeoremNoEscape"), 0, 0x23158, 0x04},
        {QStringLiteral("HardModeAvailable"), 1, 0x7DE0F, 0xD1},
    };
    QCOMPARE(equal, expected);
}

// DisableSpinJump goes from 0x8EEC back to 0x6BBC at its fifth patch. Code may not assume
// ascending offsets in a patch list because of it.
void TestZeroMissionData::onlyDisableSpinJumpOutOfOrder() {
    QStringList unordered;
    for (const PatchRecord *record : data::records()) {
        if (!isToggle(record))
            continue;
        const PatchList &patches = record->patches();
        if (!std::is_sorted(patches.begin(), patches.end(),
                            [](const BytePatch &a, const BytePatch &b) { return a.addr < b.addr; }))
            unordered << nameOf(record);
    }
    QCOMPARE(unordered, QStringList{QStringLiteral("DisableSpinJump")});
}

// Holes inside otherwise used blocks. No record may claim them.
void TestZeroMissionData::unownedBytes() {
    const std::map<quint32, QStringList> owned = owners();
    // The seven areas take 28 bytes from 0x3459A0 and end at 0x3459BB, while the start amounts
    // begin at 0x3459C0; these four bytes lie between.
    for (quint32 addr = 0x3459BC; addr <= 0x3459BF; ++addr)
        QVERIFY2(!owned.count(addr), qPrintable(QString::number(addr, 16)));
    for (quint32 statue = 0; statue < 10; ++statue) {
        // Each hint occupies 12 bytes with fields at 0 to 9. For the first statue the two left
        // over are 0x40DF82 and 0x40DF83, and the next hint starts at 0x40DF84.
        const quint32 hint = 0x40DF78 + 12 * statue;
        QVERIFY2(!owned.count(hint + 10), qPrintable(QString::number(hint + 10, 16)));
        QVERIFY2(!owned.count(hint + 11), qPrintable(QString::number(hint + 11, 16)));
    }
}

void TestZeroMissionData::itemAmountBlock() {
    // 0x3459A0..0x3459CF: 48 bytes, all but the four unowned ones held by one byte value each.
    const std::map<quint32, QStringList> owned = owners();
    int held = 0;
    for (quint32 addr = 0x3459A0; addr <= 0x3459CF; ++addr) {
        const auto at = owned.find(addr);
        // A hole is passed over here and shows only in the count; which four bytes may be empty is
        // settled by unownedBytes().
        if (at == owned.end())
            continue;
        ++held;
        QCOMPARE(at->second.size(), 1);
        QCOMPARE(data::record(at->second.front()).data_type, int(ByteValue));
    }
    // 28 area amounts, 4 start amounts and 12 tank amounts.
    QCOMPARE(held, 44);
    // Nothing else of the table lies next to the block.
    QVERIFY(!owned.count(0x34599F));
    QVERIFY(!owned.count(0x3459D0));
}

void TestZeroMissionData::statueBlocks() {
    // Hints 0x40DF78..0x40E037, checks 0x40E038..0x40E04B, events 0x40E058..0x40E061.
    const std::map<quint32, QStringList> owned = owners();
    int values = 0;
    int choices = 0;
    // Runs on to the end of the map instead of stopping at the last block, so a record placed
    // behind the statue data fails the range check.
    for (auto at = owned.lower_bound(0x40DF78); at != owned.end(); ++at) {
        const quint32 addr = at->first;
        // The remainder finds the place within a hint: 0x40DFE1 is 105 bytes in, and 105 % 12 = 9
        // is a field, whereas 0x40DFE2 gives 10 and is refused.
        QVERIFY2((addr < 0x40E038 && (addr - 0x40DF78) % 12 < 10) || (addr >= 0x40E038 && addr < 0x40E04C) ||
                     (addr >= 0x40E058 && addr <= 0x40E061),
                 qPrintable(QString::number(addr, 16)));
        QCOMPARE(at->second.size(), 1);
        const PatchRecord &record = data::record(at->second.front());
        // Works out the statue from the address alone. A hint at distance 105 gives 105 / 12 = 8,
        // Kraid; the check byte 0x40E03B gives 3 / 2 = 1, Bomb; the event byte 0x40E061 gives 9,
        // Ridley.
        const quint32 statue = addr < 0x40E038   ? (addr - 0x40DF78) / 12
                               : addr < 0x40E058 ? (addr - 0x40E038) / 2
                                                 : addr - 0x40E058;
        QVERIFY2(nameOf(&record).startsWith(QLatin1String(STATUES[statue])), record.name);
        // The conditional yields the counter itself, not its value, so the increment lands in one
        // of the two variables.
        ++(record.data_type == ByteChoice ? choices : values);
    }
    // Per statue there are six coordinates, a check value and a check event, which makes 8 values,
    // and two areas, two icons and a check type, which makes 5 choices.
    QCOMPARE(values, 80);
    QCOMPARE(choices, 50);
}

// Samples from the families whose names and offsets follow a rule, mostly at their edges, where a
// wrong stride or a swapped index shows first.
void TestZeroMissionData::generatedRecords_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("addr");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<QByteArray>("options");

    const QByteArray none;
    // The explicit length is needed because the data starts with a zero byte. Without it the
    // constructor would stop there and give an empty array, which generatedRecords() takes to mean
    // no options.
    const QByteArray area("\x00\x01\x02\x03\x04\x05\x06", 7);
    const QByteArray icon("\x01\x02\x03\x08\x0A\x0C\x0E", 7);
    const QByteArray check("\x00\x01\x02", 3);
    auto row = [&](const char *name, int kind, quint32 addr, int value, const QByteArray &options) {
        QTest::newRow(name) << QString::fromLatin1(name) << kind << addr << value << options;
    };
    row("BrinstarEnergy", ByteValue, 0x3459A0, 0x03, none);
    row("KraidMissile", ByteValue, 0x3459A5, 0x09, none);
    // Area 2 and item 3 give 0x3459A0 + 4·2 + 3 = 0x3459AB.
    row("NofairPowerBomb", ByteValue, 0x3459AB, 0x01, none);
    row("ChozodiaPowerBomb", ByteValue, 0x3459BB, 0x06, none);
    row("StartEnergy", ByteValue, 0x3459C0, 0x63, none);
    row("StartPowerBomb", ByteValue, 0x3459C3, 0x00, none);
    row("EnergyTankE", ByteValue, 0x3459C4, 0x64, none);
    row("MissileTankN", ByteValue, 0x3459C9, 0x05, none);
    row("EnergyTankH", ByteValue, 0x3459CC, 0x32, none);
    row("PowerBombTankH", ByteValue, 0x3459CF, 0x01, none);
    row("LongBeamStatueArea", ByteChoice, 0x40DF78, 0x00, area);
    row("LongBeamStatueEndIcon", ByteChoice, 0x40DF81, 0x01, icon);
    // Statue 3 and field 6 give 0x40DF78 + 12·3 + 6 = 0x40DFA2.
    row("SpeedBoosterStatueTargetArea", ByteChoice, 0x40DFA2, 0x01, area);
    row("VariaStatueXStart", ByteValue, 0x40DFB5, 0x15, none);
    row("KraidStatueYEnd", ByteValue, 0x40DFDC, 0x0F, none);
    row("KraidStatueEndIcon", ByteChoice, 0x40DFE1, 0x0A, icon);
    row("RidleyStatueStartIcon", ByteChoice, 0x40DFE9, 0x0C, icon);
    row("RidleyStatueTargetY", ByteValue, 0x40DFEC, 0x03, none);
    row("LongBeamCheckType", ByteChoice, 0x40E038, 0x00, check);
    row("BombCheckValue", ByteValue, 0x40E03B, 0x80, none);
    row("RidleyCheckType", ByteChoice, 0x40E04A, 0x02, check);
    row("LongBeamCheckEvent", ByteValue, 0x40E058, 0x08, none);
    row("RidleyCheckEvent", ByteValue, 0x40E061, 0x25, none);
}

// The names and types fetched must match the columns declared in generatedRecords_data(), since
// QFETCH finds them by name at run time.
void TestZeroMissionData::generatedRecords() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(quint32, addr);
    QFETCH(int, defaultValue);
    QFETCH(QByteArray, options);

    const PatchRecord &record = data::record(name);
    QCOMPARE(nameOf(&record), name);
    QCOMPARE(record.data_type, kind);
    QCOMPARE(record.setting().addr, addr);
    QCOMPARE(int(record.setting().default_value), defaultValue);
    // Here an empty array demands that the optional itself is absent; a record with an empty list
    // would not pass.
    if (options.isEmpty()) {
        QVERIFY(!record.setting().options.has_value());
    } else {
        QVERIFY(record.setting().options.has_value());
        // QByteArray holds char, so the range constructor converts each element to quint8 before
        // the lists are compared.
        QCOMPARE(*record.setting().options, std::vector<quint8>(options.begin(), options.end()));
    }
}

// Pins the first and last record of each run, so that an insertion anywhere shows as a shift from
// that point on.
void TestZeroMissionData::tablePositions_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    auto row = [](int position, const char *name) {
        QTest::newRow(qPrintable(QString::number(position))) << position << QString::fromLatin1(name);
    };
    row(0, "DisableWallJump");
    row(60, "PowerBombRestore");
    // Tanks are ordered by item and then difficulty here, 61 + 3·item + difficulty, while their
    // addresses go by difficulty and then item. PowerBombTankH is 61 + 9 + 2 = 72.
    row(61, "EnergyTankE");
    row(63, "EnergyTankH");
    row(64, "MissileTankE");
    row(72, "PowerBombTankH");
    row(73, "StartEnergy");
    row(76, "StartPowerBomb");
    row(77, "ShipNoRefill");
    row(103, "FinalEscapeSong");
    // The ten hint fields of one statue stay together: 104 + 10·statue + field, so
    // KraidStatueEndIcon is 104 + 80 + 9 = 193.
    row(104, "LongBeamStatueArea");
    row(113, "LongBeamStatueEndIcon");
    row(114, "BombStatueArea");
    row(193, "KraidStatueEndIcon");
    row(203, "RidleyStatueEndIcon");
    // Check types and values alternate, two per statue, and the ten events follow as a run of
    // their own from 224.
    row(204, "LongBeamCheckType");
    row(205, "LongBeamCheckValue");
    row(206, "BombCheckType");
    row(223, "RidleyCheckValue");
    row(224, "LongBeamCheckEvent");
    row(233, "RidleyCheckEvent");
    row(234, "StartPos");
    row(237, "StartMusic");
    row(238, "BrinstarEnergy");
    row(249, "NofairPowerBomb");
    row(265, "ChozodiaPowerBomb");
}

void TestZeroMissionData::tablePositions() {
    QFETCH(int, position);
    QFETCH(QString, name);
    QCOMPARE(nameOf(data::records().at(std::size_t(position))), name);
}

// Runs the slots without creating an application object. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestZeroMissionData)
#include "tst_zeromission_data.moc"
