#pragma once

#include <QMainWindow>

class QApplication;
class QMenu;
class QMenuBar;
class QWidgetAction;
class MainWidget;

// The one top-level window: the menu "文件" and the central widget.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QApplication *app);

    void init_ui();

    QApplication *app;
    QMenuBar *menu_bar;
    QMenu *file_menu;
    QWidgetAction *open_action;
    QWidgetAction *close_action;
    QWidgetAction *exit_action;
    MainWidget *centralWidget;
};
