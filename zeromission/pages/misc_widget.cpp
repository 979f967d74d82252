#include "zeromission/pages/misc_widget.h"

MiscWidget::MiscWidget(QWidget *parent) : QWidget(parent) {}
