#pragma once

#include "zeromission/page_binding.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTabWidget>

class QComboBox;

// The map hints of the ten Chozo statues: one inner tab per statue, thirteen one-byte editors each.
class StatueWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit StatueWidget(QWidget *parent = nullptr);

    // A statue editor by its attribute name, "longBeamStatueArea" up to "ridleyCheckEvent";
    // null for any other name.
    QWidget *editor(QStringView name) const;

    void init_data();
    void init_ui();

    // The 50 drop-down lists in creation order.
    QList<QComboBox *> comboBoxes;
    PageBinding data;

private:
    // Every editor with its attribute name, in creation order: statue after statue, field after field.
    QList<QPair<QString, QWidget *>> m_editors;
};
