#include "zeromission/pages/weapon_widget.h"

WeaponWidget::WeaponWidget(QWidget *parent) : QWidget(parent) {}
