/*
 * Declares a page that keeps its widgets as public pointers beside the binding that ties its check
 * boxes to patch records.
 */
#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;

// The "武器" tab: missile, super missile and power bomb tweaks in one column.
class WeaponWidget : public QWidget {
    Q_OBJECT
public:
    explicit WeaponWidget(QWidget *parent = nullptr);

    // The constructor creates this and the widgets below with the page as parent, so Qt deletes
    // them with it.
    QHBoxLayout *home = nullptr;

    QGroupBox *missileGroup = nullptr;
    QCheckBox *neverReformMissileBlockOnlyMissile = nullptr;
    QCheckBox *noReformMissileBlockOnlyMissile = nullptr;
    QGroupBox *superMissileGroup = nullptr;
    QCheckBox *superMissileNoShakeEnemyFall = nullptr;
    QGroupBox *superBombGroup = nullptr;
    QCheckBox *powerBombNoShakeEnemyFall = nullptr;

    PageBinding data;

private:
    void init_data();
    void init_ui();
};
