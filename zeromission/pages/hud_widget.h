#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class HUDWidget : public QWidget {
    Q_OBJECT
public:
    explicit HUDWidget(QWidget *parent = nullptr);

    PageBinding data;
};
