#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class HexSpinBox;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;

// Title screen, map, pause screen and low-health alarm tweaks: four groups in one column.
class HUDWidget : public QWidget {
    Q_OBJECT
public:
    explicit HUDWidget(QWidget *parent = nullptr);

    void init_data();
    void init_ui();

    // Declared in creation order: the constructor creates them in this order.
    QHBoxLayout *home;
    QGroupBox *titleGroup;
    QCheckBox *skipBootIntro;
    QCheckBox *noDemos;
    HexSpinBox *demoIndex;
    QGroupBox *mapGroup;
    QCheckBox *itemNoUpdateMap;
    QCheckBox *abilityNoUpdateMap;
    QCheckBox *worldMapNoPop;
    QGroupBox *pauseScreenGroup;
    QCheckBox *noPause;
    QCheckBox *collectAndTimeAlwaysOn;
    QGroupBox *othersGroup;
    QCheckBox *noHealthAlarm;

    PageBinding data;
};
