#include "zeromission/pages/statue_widget.h"

StatueWidget::StatueWidget(QWidget *parent) : QTabWidget(parent) {}
