#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class HexSpinBox;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;

// The alarm-music toggle and the song bytes of pirates, bosses and menus: three groups in one column.
class MusicWidget : public QWidget {
    Q_OBJECT
public:
    explicit MusicWidget(QWidget *parent = nullptr);

    void init_data();
    void init_ui();

    // Declared in creation order: the constructor creates them in this order.
    QHBoxLayout *home;
    QGroupBox *spacePirateGroup;
    QCheckBox *pirateAlarmMusicNoPlay;
    HexSpinBox *pirateAlarmSong;
    HexSpinBox *finalEscapeSong;
    QGroupBox *bossGroup;
    HexSpinBox *ridleyFightSong;
    HexSpinBox *deoremFightSong;
    HexSpinBox *deoremDiesSong;
    HexSpinBox *ruinTestSong;
    HexSpinBox *ruinTestCutsceneSong;
    HexSpinBox *mechaFightSong;
    QGroupBox *othersGroup;
    HexSpinBox *titleScreenSong;
    HexSpinBox *fileSelectSong;

    PageBinding data;
};
