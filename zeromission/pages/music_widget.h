#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class MusicWidget : public QWidget {
    Q_OBJECT
public:
    explicit MusicWidget(QWidget *parent = nullptr);

    PageBinding data;
};
