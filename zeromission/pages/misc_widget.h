#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class MiscWidget : public QWidget {
    Q_OBJECT
public:
    explicit MiscWidget(QWidget *parent = nullptr);

    PageBinding data;
};
