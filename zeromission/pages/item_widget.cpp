#include "zeromission/pages/item_widget.h"

ItemWidget::ItemWidget(QWidget *parent) : QWidget(parent) {}
