#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class HexSpinBox;

// Placeholder until the page is built: only the start-position editors the editor reaches.
class SamusWidget : public QWidget {
    Q_OBJECT
public:
    explicit SamusWidget(QWidget *parent = nullptr);

    QCheckBox *startPos;
    QComboBox *startArea;
    HexSpinBox *startDoor;
    HexSpinBox *startMusic;

    PageBinding data;

public slots:
    void change_start_pos(int state);
};
