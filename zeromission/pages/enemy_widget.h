/*
 * Declares a page whose controls are created, bound to patch records and laid out once, in the
 * constructor; other code can reach the result through data or the public pointers.
 */
#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// The class holds only pointers to these, so their full headers are needed just where the widgets
// are created or used.
class HexSpinBox;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;

// The "敌人" tab: bosses, boss events and enemies, in two columns.
class EnemyWidget : public QWidget {
    Q_OBJECT
public:
    explicit EnemyWidget(QWidget *parent = nullptr);

    QHBoxLayout *home = nullptr;

    // In creation order, which is also the binding order.
    QGroupBox *kraidGroup = nullptr;
    QCheckBox *ziplineOpen = nullptr;
    QCheckBox *muaSpawns = nullptr;
    QCheckBox *skipKraidStatueActivate = nullptr;
    QGroupBox *spacePirateGroup = nullptr;
    QCheckBox *blackPiratesAllBeam = nullptr;
    QCheckBox *killMechaNotimerBeep = nullptr;
    QCheckBox *powerBombTubeBreakAllTime = nullptr;
    // One byte, typed as two hexadecimal digits, like the other two hex fields.
    HexSpinBox *pirateAlarmTimer = nullptr;
    QGroupBox *ridleyGroup = nullptr;
    QCheckBox *skipRidleyStatueActivate = nullptr;
    QCheckBox *skipRidleyEncounter = nullptr;
    QCheckBox *ridleyAlwaysFight = nullptr;
    HexSpinBox *ridleyFightEvent = nullptr;
    QCheckBox *unlockDoorsAfterImagoDie = nullptr;
    QGroupBox *brinstarGroup = nullptr;
    QCheckBox *deoremAlwaysFight = nullptr;
    QCheckBox *deoremNoEscape = nullptr;
    QCheckBox *deoremNoDrop = nullptr;
    QCheckBox *dessgeegaAlwaysFight = nullptr;
    HexSpinBox *dessgeegaEvent = nullptr;
    QGroupBox *tourianGroup = nullptr;
    QCheckBox *killMotherBrainEndGame = nullptr;
    QCheckBox *killMotherBrainNoTimerExplosion = nullptr;
    QCheckBox *removesSlowGrabByMetroid = nullptr;
    QGroupBox *othersGroup = nullptr;
    QCheckBox *enemyNoStun = nullptr;
    QCheckBox *missileVulnerabilityNoSuperMissile = nullptr;

    // Filled by init_data. The widget pointers own nothing: the page owns the widgets, so a copy
    // of this list must not be used after the page is gone.
    PageBinding data;

private:
    void init_data();
    void init_ui();
};
