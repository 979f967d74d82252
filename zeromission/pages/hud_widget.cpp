#include "zeromission/pages/hud_widget.h"

HUDWidget::HUDWidget(QWidget *parent) : QWidget(parent) {}
