/*
 * Builds the top-level window, wires its menu to the central widget's path field and close slot,
 * and shows itself, so startup::run only has to construct it.
 */
#include "app/main_window.h"

#include "app/main_widget.h"
#include "widgets/path_line_edit.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

// Initialisers run in the header's declaration order: file_menu needs menu_bar as its parent, and
// the actions need file_menu.
MainWindow::MainWindow(QApplication *app)
    : QMainWindow(nullptr), app(app), menu_bar(new QMenuBar(this)),
      file_menu(new QMenu(QStringLiteral("文件"), menu_bar)), open_action(new QWidgetAction(file_menu)),
      close_action(new QWidgetAction(file_menu)), exit_action(new QWidgetAction(file_menu)),
      // Builds the whole editor, and shows the first-start notice before this window appears.
      centralWidget(new MainWidget(this)) {
    init_ui();
}

void MainWindow::init_ui() {
    setWindowTitle(QStringLiteral("Velmora(v0.1.3)"));
    setMinimumSize(700, 650);
    open_action->setText(QStringLiteral("打开ROM"));
    // No load call is needed here: a change of the path field's text reaches MainWidget::load_file
    // through textChanged.
    connect(open_action, &QAction::triggered, centralWidget->pathLineEdit, &PathLineEdit::get_file);
    close_action->setText(QStringLiteral("关闭ROM"));
    connect(close_action, &QAction::triggered, centralWidget, &MainWidget::close_file);
    exit_action->setText(QStringLiteral("退出"));
    connect(exit_action, &QAction::triggered, this, &QWidget::close);
    file_menu->addAction(open_action);
    file_menu->addAction(close_action);
    file_menu->addSeparator();
    file_menu->addAction(exit_action);
    menu_bar->addMenu(file_menu);
    setMenuBar(menu_bar);
    setCentralWidget(centralWidget);
    // Comes last so the window first appears with its menu and central widget in place.
    show();
}
