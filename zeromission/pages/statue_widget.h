#pragma once

#include "zeromission/page_binding.h"

#include <QTabWidget>

// Placeholder until the page is built.
class StatueWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit StatueWidget(QWidget *parent = nullptr);

    PageBinding data;
};
