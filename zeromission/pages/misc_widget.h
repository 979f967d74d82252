#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class HexSpinBox;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;

// Ship refills, drop refills, hatches, door transitions and other tweaks: four groups in two columns.
class MiscWidget : public QWidget {
    Q_OBJECT
public:
    explicit MiscWidget(QWidget *parent = nullptr);

    void init_data();
    void init_ui();

    // Declared in creation order, which is not the order of display: the constructor creates them
    // in this order.
    QHBoxLayout *home;
    QGroupBox *shipGroup;
    QCheckBox *shipNoRefill;
    QCheckBox *shipNoHealth;
    QCheckBox *shipNoMissile;
    QCheckBox *shipNoSuperMissile;
    QCheckBox *shipNoPowerBomb;
    QGroupBox *restoreGroup;
    HexSpinBox *smallOrbsRestore;
    HexSpinBox *bigOrbsRestore;
    HexSpinBox *missileDropsRestore;
    HexSpinBox *superDropsRestore;
    HexSpinBox *powerBombRestore;
    QGroupBox *hatchGroup;
    HexSpinBox *blueHatchAmount;
    HexSpinBox *redHatchAmount;
    HexSpinBox *greenHatchAmount;
    HexSpinBox *yellowHatchAmount;
    QCheckBox *hatchFlash;
    HexSpinBox *doorTransitionSpeedRight;
    HexSpinBox *doorTransitionSpeedLeft;
    QCheckBox *doorTransitionHatchless;
    QGroupBox *othersGroup;
    QCheckBox *galleryToCredit;
    QCheckBox *startNoSounds;
    QCheckBox *noSuitlessEscapingTourian;
    QCheckBox *skipElevatorBossCutscenes;
    HexSpinBox *slowCrumbleBreakTime;
    QCheckBox *hardModeAvailable;
    QCheckBox *noVariaAnimation;
    QCheckBox *gravitySuitNoActivateIfNoAcquire;

    PageBinding data;
};
