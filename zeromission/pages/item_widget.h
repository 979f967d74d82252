#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class ItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit ItemWidget(QWidget *parent = nullptr);

    PageBinding data;
};
