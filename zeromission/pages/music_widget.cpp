#include "zeromission/pages/music_widget.h"

MusicWidget::MusicWidget(QWidget *parent) : QWidget(parent) {}
