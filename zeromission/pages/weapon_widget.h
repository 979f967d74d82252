#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class WeaponWidget : public QWidget {
    Q_OBJECT
public:
    explicit WeaponWidget(QWidget *parent = nullptr);

    PageBinding data;
};
