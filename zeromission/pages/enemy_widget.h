#pragma once

#include "zeromission/page_binding.h"

#include <QWidget>

// Placeholder until the page is built.
class EnemyWidget : public QWidget {
    Q_OBJECT
public:
    explicit EnemyWidget(QWidget *parent = nullptr);

    PageBinding data;
};
