/*
 * Declares a page that holds 12 tank editors and 28 area item counts as public pointers. `data`
 * ties editors to patch records, and the private init_data() and init_ui() split the binding from
 * the layout.
 */
#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// The class holds only pointers to these types, so forward declarations are enough; code that
// calls an editor's methods has to include its header.
class HexSpinBox;
class QGroupBox;
class QHBoxLayout;

// The "道具" tab: what each item tank gives on each difficulty, and the item count of each area.
class ItemWidget : public QWidget {
    Q_OBJECT
public:
    // A non-null `parent` owns the page through Qt's object tree and deletes it with itself.
    explicit ItemWidget(QWidget *parent = nullptr);

    // Every widget and layout pointer in this class starts null, so none is indeterminate before
    // it is assigned.
    QHBoxLayout *home = nullptr;

    // In creation order, which is also the binding and form-row order.
    QGroupBox *itemAcquireGroup = nullptr;
    // Each tank kind has three editors, one per difficulty: 4 kinds times 3 gives 12.
    HexSpinBox *energyTankE = nullptr;
    HexSpinBox *energyTankN = nullptr;
    HexSpinBox *energyTankH = nullptr;
    HexSpinBox *missileTankE = nullptr;
    HexSpinBox *missileTankN = nullptr;
    HexSpinBox *missileTankH = nullptr;
    HexSpinBox *superMissileTankE = nullptr;
    HexSpinBox *superMissileTankN = nullptr;
    HexSpinBox *superMissileTankH = nullptr;
    HexSpinBox *powerBombTankE = nullptr;
    HexSpinBox *powerBombTankN = nullptr;
    HexSpinBox *powerBombTankH = nullptr;
    // From here on each area repeats one pattern, a group box and then energy, missile, super
    // missile and power bomb: 7 areas times 4 gives 28 fields.
    QGroupBox *brinstarGroup = nullptr;
    HexSpinBox *brinstarEnergy = nullptr;
    HexSpinBox *brinstarMissile = nullptr;
    HexSpinBox *brinstarSuperMissile = nullptr;
    HexSpinBox *brinstarPowerBomb = nullptr;
    QGroupBox *kraidGroup = nullptr;
    HexSpinBox *kraidEnergy = nullptr;
    HexSpinBox *kraidMissile = nullptr;
    HexSpinBox *kraidSuperMissile = nullptr;
    HexSpinBox *kraidPowerBomb = nullptr;
    QGroupBox *nofairGroup = nullptr;
    HexSpinBox *nofairEnergy = nullptr;
    HexSpinBox *nofairMissile = nullptr;
    HexSpinBox *nofairSuperMissile = nullptr;
    HexSpinBox *nofairPowerBomb = nullptr;
    QGroupBox *ridleyGroup = nullptr;
    HexSpinBox *ridleyEnergy = nullptr;
    HexSpinBox *ridleyMissile = nullptr;
    HexSpinBox *ridleySuperMissile = nullptr;
    HexSpinBox *ridleyPowerBomb = nullptr;
    QGroupBox *tourianGroup = nullptr;
    HexSpinBox *tourianEnergy = nullptr;
    HexSpinBox *tourianMissile = nullptr;
    HexSpinBox *tourianSuperMissile = nullptr;
    HexSpinBox *tourianPowerBomb = nullptr;
    QGroupBox *crateriaGroup = nullptr;
    HexSpinBox *crateriaEnergy = nullptr;
    HexSpinBox *crateriaMissile = nullptr;
    HexSpinBox *crateriaSuperMissile = nullptr;
    HexSpinBox *crateriaPowerBomb = nullptr;
    QGroupBox *chozodiaGroup = nullptr;
    HexSpinBox *chozodiaEnergy = nullptr;
    HexSpinBox *chozodiaMissile = nullptr;
    HexSpinBox *chozodiaSuperMissile = nullptr;
    HexSpinBox *chozodiaPowerBomb = nullptr;

    PageBinding data;

private:
    void init_data();
    void init_ui();
};
