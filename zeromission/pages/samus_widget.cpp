#include "zeromission/pages/samus_widget.h"

#include "widgets/hex_spin_box.h"

#include <QCheckBox>
#include <QComboBox>

SamusWidget::SamusWidget(QWidget *parent)
    : QWidget(parent), startPos(new QCheckBox(this)), startArea(new QComboBox(this)),
      startDoor(new HexSpinBox(1, this)), startMusic(new HexSpinBox(1, this))
{
    for (const char *item : {"0", "1", "2", "3", "4", "5", "6"})
        startArea->addItem(QString::fromLatin1(item));
    startDoor->setText(QStringLiteral("0"));
    startMusic->setText(QStringLiteral("0"));
    change_start_pos(0);
    connect(startPos, &QCheckBox::stateChanged, this, &SamusWidget::change_start_pos);
}

void SamusWidget::change_start_pos(int state)
{
    startArea->setEnabled(state != 0);
    startDoor->setEnabled(state != 0);
    startMusic->setEnabled(state != 0);
}
