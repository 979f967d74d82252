#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class HexSpinBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;

// The "萨姆斯" tab: Samus's movement, damage and starting items, and the start position, whose
// box `startPos` governs the three unbound editors `startArea`, `startDoor` and `startMusic`.
class SamusWidget : public QWidget {
    Q_OBJECT
public:
    explicit SamusWidget(QWidget *parent = nullptr);

    QHBoxLayout *home = nullptr;

    // In creation order.
    QGroupBox *jumpGroup = nullptr;
    QCheckBox *disableWallJump = nullptr;
    HexSpinBox *wallJumpXTime = nullptr;
    QCheckBox *disableSpinJump = nullptr;
    QCheckBox *spaceJumpNoDelay = nullptr;
    HexSpinBox *spaceJumpDelayTime = nullptr;
    QCheckBox *spaceJumpUnderwater = nullptr;
    QGroupBox *damageGroup = nullptr;
    HexSpinBox *invincibilityTime = nullptr;
    QCheckBox *resetsShinesparkTimer = nullptr;
    QGroupBox *ballGroup = nullptr;
    QCheckBox *unmorphStandAllUp = nullptr;
    QCheckBox *bombShakeEnemyFall = nullptr;
    QGroupBox *powerGripGroup = nullptr;
    QCheckBox *powerGripWork = nullptr;
    QCheckBox *gripPowerBomb = nullptr;
    QGroupBox *startPosGroup = nullptr;
    QCheckBox *startPos = nullptr;
    QGroupBox *initItemGroup = nullptr;
    HexSpinBox *startEnergy = nullptr;
    HexSpinBox *startMissile = nullptr;
    HexSpinBox *startSuperMissile = nullptr;
    HexSpinBox *startPowerBomb = nullptr;
    QComboBox *startArea = nullptr;
    HexSpinBox *startDoor = nullptr;
    HexSpinBox *startMusic = nullptr;
    QGroupBox *otherGroup = nullptr;
    QCheckBox *screwAttackUnderwater = nullptr;
    QCheckBox *speedNoAdd = nullptr;

    PageBinding data;

public slots:
    // Enables the start-position editors while `startPos` is checked (any state but 0).
    void change_start_pos(int state);

private:
    void init_data();
    void init_ui();
};
