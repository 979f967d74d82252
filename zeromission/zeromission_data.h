/*
 * Gives the rest of the program two routes to one table of constant patch records. Code that knows
 * at compile time which record it wants uses a named constant, so a misspelling fails the build;
 * code that holds a name as text calls record(), where the same mistake surfaces at run time as
 * LookupError. Whole-table work goes through records(), whose raw pointers refer to constant
 * records and must not be deleted by the caller. An image must be at least MIN_ROM_SIZE bytes long
 * before every record can be applied: 0x40E062 is 4,251,746 bytes, so the last offset needed is
 * 0x40E061.
 */
#pragma once

#include "zeromission/patch_record.h"

#include <QStringView>
#include <vector>

// The patch table of Metroid: Zero Mission (North American release): 266 constant records.
// The records of the main table are named constants; the two regular families (item amounts,
// statue hints) are generated from their rules and reached by name through record().
namespace zeromission_data {

// The extern matters: a const object at namespace scope otherwise has internal linkage, so the
// source file that defines these must include this header or repeat the keyword, or other files
// fail to link. 92 constants are declared here, which leaves 174 of the 266 records to be reached
// through record() or records(). The order of these declarations does not set the table order.
extern const PatchRecord DisableWallJump;
extern const PatchRecord DisableSpinJump;
extern const PatchRecord SpaceJumpNoDelay;
extern const PatchRecord SpaceJumpDelayTime;
extern const PatchRecord SpaceJumpUnderwater;
extern const PatchRecord InvincibilityTime;
extern const PatchRecord UnmorphStandAllUp;
extern const PatchRecord ScrewAttackUnderwater;
extern const PatchRecord PowerGripWork;
// Spelled with a small j, unlike DisableWallJump; the exact spelling counts when a name is passed
// as text.
extern const PatchRecord WalljumpXTime;
extern const PatchRecord GripPowerBomb;
extern const PatchRecord ResetsShinesparkTimer;
extern const PatchRecord ZiplineOpen;
extern const PatchRecord MuaSpawns;
extern const PatchRecord BlackPiratesAllBeam;
extern const PatchRecord PirateAlarmTimer;
extern const PatchRecord SkipKraidStatueActivate;
extern const PatchRecord SkipRidleyStatueActivate;
extern const PatchRecord SkipRidleyEncounter;
extern const PatchRecord RidleyAlwaysFight;
extern const PatchRecord RidleyFightEvent;
extern const PatchRecord DeoremAlwaysFight;
extern const PatchRecord DeoremNoEscape;
extern const PatchRecord DeoremNoDrop;
extern const PatchRecord UnlockDoorsAfterImagoDie;
extern const PatchRecord KillMotherBrainEndGame;
extern const PatchRecord KillMotherBrainNoTimerExplosion;
extern const PatchRecord KillMechaNoTimerBeep;
extern const PatchRecord PowerBombTubeBreakAllTime;
extern const PatchRecord RemovesSlowGrabByMetroid;
extern const PatchRecord EnemyNoStun;
extern const PatchRecord MissileVulnerabilityNoSuperMissile;
extern const PatchRecord MissileDoorsOnlyMissile;
extern const PatchRecord NeverReformMissileBlockOnlyMissile;
// A separate record from the one above, though the names differ only in No and Never, so check
// which one a caller means.
extern const PatchRecord NoReformMissileBlockOnlyMissile;
extern const PatchRecord SuperMissileNoShakeEnemyFall;
extern const PatchRecord PowerBombNoShakeEnemyFall;
extern const PatchRecord BombShakeEnemyFall;
extern const PatchRecord SpeedNoAdd;
extern const PatchRecord NoHealthAlarm;
extern const PatchRecord ItemNoUpdateMap;
extern const PatchRecord AbilityNoUpdateMap;
extern const PatchRecord WorldMapNoPop;
extern const PatchRecord CollectAndTimeAlwaysOn;
extern const PatchRecord NoPause;
extern const PatchRecord SkipBootIntro;
extern const PatchRecord NoDemos;
extern const PatchRecord DemoIndex;
extern const PatchRecord GalleryToCredit;
extern const PatchRecord StartNoSounds;
extern const PatchRecord NoSuitlessEscapingTourian;
extern const PatchRecord BlueShipEvent;
extern const PatchRecord ShipNoHealth;
extern const PatchRecord ShipNoMissile;
extern const PatchRecord ShipNoSuperMissile;
extern const PatchRecord ShipNoPowerBomb;
extern const PatchRecord SmallOrbsRestore;
extern const PatchRecord BigOrbsRestore;
extern const PatchRecord MissileDropsRestore;
extern const PatchRecord SuperDropsRestore;
// Has no "Drops" in its name, unlike the two before it, so a name built from their pattern would
// not match this one.
extern const PatchRecord PowerBombRestore;
extern const PatchRecord ShipNoRefill;
extern const PatchRecord HatchFlash;
extern const PatchRecord BlueHatchAmount;
extern const PatchRecord RedHatchAmount;
extern const PatchRecord GreenHatchAmount;
extern const PatchRecord YellowHatchAmount;
extern const PatchRecord DoorTransitionSpeedRight;
extern const PatchRecord DoorTransitionSpeedLeft;
extern const PatchRecord DoorTransitionHatchless;
extern const PatchRecord SkipElevatorBossCutscenes;
extern const PatchRecord SlowCrumbleBreakTime;
extern const PatchRecord HardModeAvailable;
extern const PatchRecord NoVariaAnimation;
extern const PatchRecord DessgeegaEvent;
extern const PatchRecord DessgeegaAlwaysFight;
extern const PatchRecord GravitySuitNoActivateIfNoAcquire;
extern const PatchRecord PirateAlarmMusicNoPlay;
extern const PatchRecord RuinTestSong;
extern const PatchRecord RuinTestCutsceneSong;
extern const PatchRecord PirateAlarmSong;
extern const PatchRecord TitleScreenSong;
extern const PatchRecord FileSelectSong;
extern const PatchRecord RidleyFightSong;
extern const PatchRecord DeoremFightSong;
extern const PatchRecord DeoremDiesSong;
extern const PatchRecord MechaFightSong;
extern const PatchRecord FinalEscapeSong;
extern const PatchRecord StartPos;
extern const PatchRecord StartArea;
extern const PatchRecord StartDoor;
// Ends in Music where the earlier records of this kind end in Song, so a search by that suffix
// misses it.
extern const PatchRecord StartMusic;

// Any record by its exact name; throws LookupError for a name that is not in the table.
const PatchRecord &record(QStringView name);

// Every record, in table order.
const std::vector<const PatchRecord *> &records();

// The smallest image that holds every record.
constexpr qsizetype MIN_ROM_SIZE = 0x40E062;

} // namespace zeromission_data
