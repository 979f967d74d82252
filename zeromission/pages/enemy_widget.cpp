#include "zeromission/pages/enemy_widget.h"

EnemyWidget::EnemyWidget(QWidget *parent) : QWidget(parent) {}
