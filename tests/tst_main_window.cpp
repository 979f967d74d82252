// The main window as the user meets it: the boxes the shell shows, the menu "文件" and its entries.
#include "app/main_widget.h"
#include "app/main_window.h"
#include "common/settings.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/record_image.h"
#include "fixtures/rom_image.h"
#include "widgets/path_line_edit.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QWidgetAction>
#include <QtTest>

namespace {

// One element per line of the notice. firstStartNotice splits the box text at '\n' and compares
// the parts with this list, so an element must not hold a line break itself.
const QStringList FIRST_START_LINES{
    QStringLiteral("欢迎使用Velmora，本工具为<测试版>，使用前务必备份你的ROM文件，以免造成ROM损毁。"),
    QStringLiteral("本程序只支持美版零点任务，若使用其他版本，程序将无法识别"),
    QStringLiteral("若选项无法更改，表示你的ROM文件已使用其他补丁，禁用以避免造成错误。"),
    QStringLiteral("作者未对选项效果做测试，不能保证每个选项是否工作"),
    QStringLiteral("如发现问题，请在本项目的问题跟踪页面提交报告，感谢你的支持与反馈！"),
};

// Lets a whole menu be compared as one list of strings, with the place of the separator included.
const QString SEPARATOR = QStringLiteral("----");

// The menu's entries as the user reads them, a separator as SEPARATOR.
QStringList entries(const QMenu *menu) {
    QStringList shown;
    for (const QAction *action : menu->actions())
        shown << (action->isSeparator() ? SEPARATOR : action->text());
    return shown;
}

} // namespace

// QtTest runs initTestCase once, then init and cleanup around each test and each data row. The
// tests build their own MainWindow and read what m_catcher recorded while it was open.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartNotice();
    void loadBoxes_data();
    void loadBoxes();
    void window();
    void menu();
    void openRomCancelledChangesNothing();
    void closeRom();
    void exitClosesWithoutWritingAndEndsTheLoop();

private:
    // Writes the bytes into the current test's m_dir and returns the path, or an empty string when
    // writing fails.
    QString fileWith(const QByteArray &bytes, const QString &name = QStringLiteral("rom.gba"));

    // Holds the settings for the whole run, while m_dir is replaced for each test.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Renewed by init, so the box counts in a test start from zero.
    std::unique_ptr<fixtures::ModalCatcher> m_catcher;
};

void TestMainWindow::initTestCase() {
    // The order matters: the working directory has to change before the first SETTINGS() call
    // here, or the tests would work with settings from the folder they were started in.
    QVERIFY(m_home.isValid());
    // The settings file lives where the program starts: a folder of the test's own.
    QVERIFY(QDir::setCurrent(m_home.path()));
    // The new folder holds no stored recent directory yet, so the current directory is the
    // expected answer.
    QCOMPARE(SETTINGS().recentDir(), QDir::currentPath());
}

void TestMainWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_catcher = std::make_unique<fixtures::ModalCatcher>();
    // Turns the first-start notice off. Otherwise each window would add a box of its own, and the
    // tests that expect exactly one box or none would fail.
    SETTINGS().setFirstStart(0);
}

// Runs after the test function has returned, so its local window is already destroyed. Resetting
// m_dir then deletes the folder with the ROM files in it.
void TestMainWindow::cleanup() {
    m_catcher.reset();
    m_dir.reset();
}

QString TestMainWindow::fileWith(const QByteArray &bytes, const QString &name) {
    const QString path = m_dir->filePath(name);
    if (!fixtures::writeFile(path, bytes))
        return QString();
    return path;
}

// Shown while the window is built, once: a warning in plain text (the "<测试版>" stays as it is).
void TestMainWindow::firstStartNotice() {
    // Undoes what init set, so that this one test gets the notice.
    SETTINGS().setFirstStart(1);
    {
        MainWindow window(qApp);
        // Nothing runs between the constructor and this check, so the box must have been shown and
        // closed during construction.
        QCOMPARE(m_catcher->boxes.size(), 1);
        const fixtures::ModalCatcher::Box box = m_catcher->boxes.first();
        QCOMPARE(box.title, QStringLiteral("首次运行"));
        // Comparing the lists first makes a failure point to the line that differs.
        QCOMPARE(box.text.split(QLatin1Char('\n')), FIRST_START_LINES);
        QCOMPARE(box.text, FIRST_START_LINES.join(QLatin1Char('\n')));
        QCOMPARE(box.icon, int(QMessageBox::Warning));
        QCOMPARE(box.format, Qt::PlainText);
    }
    QCOMPARE(SETTINGS().firstStart(), 0);
    // Pushes pending changes out to the file. The check below reads it through a QSettings of its
    // own, and the relative name leads to the folder set in initTestCase.
    SETTINGS().conf()->sync();
    QCOMPARE(QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("Others/firstStart"))
                 .toString(),
             QStringLiteral("0"));

    MainWindow again(qApp);
    // Still the one box from the first window: the stored 0 keeps the second window quiet.
    QCOMPARE(m_catcher->boxes.size(), 1);
}

void TestMainWindow::loadBoxes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // empty: the project's own wording, not checked here
    QTest::addColumn<int>("icon");
    const QByteArray zm = fixtures::zeroMissionSignature();
    // The signature alone decides here: 4096 bytes are enough to get the notice about fusion,
    // which is an Information box and not a Warning.
    QTest::newRow("fusion") << fixtures::image(4096, fixtures::fusionSignature()) << false
                            << QStringLiteral("敬请期待")
                            << QStringLiteral("作者没做过融合hack，若有兴趣可以和作者交流。")
                            << int(QMessageBox::Information);
    // Filled with 'x' throughout, so the image carries no known signature.
    QTest::newRow("unknown ROM") << QByteArray(4096, 'x') << false << QStringLiteral("错误")
                                 << QStringLiteral("无法识别该ROM，目前软件仅支持美版零点任务和美版融合！")
                                 << int(QMessageBox::Warning);
    QTest::newRow("missing file") << QByteArray() << true << QStringLiteral("错误") << QString()
                                  << int(QMessageBox::Warning);
    // The signature fits but 4096 bytes are too few, so the load must end in an error box and not
    // in an opened page.
    QTest::newRow("zero mission too short") << fixtures::image(4096, zm) << false << QStringLiteral("错误")
                                            << QString() << int(QMessageBox::Warning);
}

// Every box a load can show, chosen through the window's own path field.
void TestMainWindow::loadBoxes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, missing);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    // "gone.gba" is never written, so the path is well formed but leads to no file.
    const QString path = missing ? m_dir->filePath(QStringLiteral("gone.gba")) : fileWith(bytes);
    QVERIFY(!path.isEmpty());
    MainWindow window(qApp);
    // Setting the text is enough to start the load, and its box has been recorded by the time the
    // call returns.
    window.centralWidget->pathLineEdit->setText(path);

    QCOMPARE(m_catcher->boxes.size(), 1);
    const fixtures::ModalCatcher::Box box = m_catcher->boxes.first();
    QCOMPARE(box.title, title);
    // An empty expected text still demands that the box says something.
    if (text.isEmpty())
        QVERIFY(!box.text.isEmpty());
    else
        QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.format, Qt::PlainText);
}

void TestMainWindow::window() {
    MainWindow window(qApp);
    // No show() is called here: the window shows itself while it is built.
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora(v0.1.3)"));
    QCOMPARE(window.minimumSize(), QSize(700, 650));
    window.resize(300, 200);
    // The request for 300 x 200 lies below the minimum, so Qt raises it to 700 x 650.
    QCOMPARE(window.size(), QSize(700, 650));
    // The member centralWidget hides the QMainWindow function of the same name, so the function
    // needs the qualified call.
    QCOMPARE(window.centralWidget, qobject_cast<MainWidget *>(window.QMainWindow::centralWidget()));
    QVERIFY(window.windowIcon().isNull());
    // Nothing but the menu bar and the central widget.
    QVERIFY(window.findChildren<QStatusBar *>().isEmpty());
    QVERIFY(window.findChildren<QToolBar *>().isEmpty());
    QVERIFY(window.findChildren<QDockWidget *>().isEmpty());
    // findChildren searches nested children too, so a second menu bar inside the central widget
    // would also be counted.
    QCOMPARE(window.findChildren<QMenuBar *>().size(), 1);
}

// One menu, "文件": "打开ROM", "关闭ROM", a separator, "退出"; plain entries, nothing more.
void TestMainWindow::menu() {
    MainWindow window(qApp);
    QCOMPARE(window.menuBar(), window.menu_bar);
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->menu(), window.file_menu);
    QCOMPARE(window.file_menu->title(), QStringLiteral("文件"));
    QVERIFY(window.file_menu->icon().isNull());

    // The parentheses around the list are needed: without them the macro would take the commas
    // inside the braces as argument separators.
    QCOMPARE(entries(window.file_menu), (QStringList{QStringLiteral("打开ROM"), QStringLiteral("关闭ROM"),
                                                     SEPARATOR, QStringLiteral("退出")}));
    const QList<QAction *> actions = window.file_menu->actions();
    QCOMPARE(actions.at(0), window.open_action);
    QCOMPARE(actions.at(1), window.close_action);
    // Index 2 is the separator, so the exit entry sits at 3.
    QCOMPARE(actions.at(3), window.exit_action);
    for (QWidgetAction *action : {window.open_action, window.close_action, window.exit_action}) {
        // Shown by QVERIFY2 on failure, to tell which of the three entries broke the rule.
        const QByteArray name = action->text().toUtf8();
        QVERIFY2(action->shortcuts().isEmpty(), name.constData());
        QVERIFY2(action->icon().isNull(), name.constData());
        QVERIFY2(!action->isCheckable(), name.constData());
        QVERIFY2(!action->isChecked(), name.constData());
        QVERIFY2(!action->text().contains(QLatin1Char('&')), name.constData()); // no mnemonic
        QVERIFY2(action->statusTip().isEmpty(), name.constData());
        QCOMPARE(action->toolTip(), action->text()); // Qt's own, none set
        QVERIFY2(action->isEnabled() && action->isVisible(), name.constData());
        QVERIFY2(!action->defaultWidget(), name.constData()); // shows as a plain text entry
        // The menu as parent owns the entry and deletes it along with itself.
        QCOMPARE(action->parent(), window.file_menu);
    }
}

void TestMainWindow::openRomCancelledChangesNothing() {
    MainWindow window(qApp);
    const QString recent = SETTINGS().recentDir();
    QStringList dialogs;
    // Runs for a modal dialog before it is cancelled. Only file dialogs are noted, by title.
    m_catcher->onDialog = [&](QWidget *modal) {
        if (qobject_cast<QFileDialog *>(modal))
            dialogs << modal->windowTitle();
    }; // then the catcher cancels it
    window.open_action->trigger();
    // Comparing the whole list checks the title and also that exactly one file dialog opened.
    QCOMPARE(dialogs, QStringList{QStringLiteral("打开")});
    QVERIFY(window.centralWidget->pathLineEdit->text().isEmpty());
    QCOMPARE(window.centralWidget->stackWidget->currentWidget(), window.centralWidget->blankWidget);
    QCOMPARE(SETTINGS().recentDir(), recent);
    QVERIFY(m_catcher->boxes.isEmpty());
}

void TestMainWindow::closeRom() {
    MainWindow window(qApp);
    MainWidget *main = window.centralWidget;
    const QByteArray image = fixtures::recordImage();
    const QString path = fileWith(image);
    main->pathLineEdit->setText(path);
    // Makes sure the ROM really loaded, otherwise the blank page after closing would prove
    // nothing.
    QCOMPARE(main->stackWidget->currentWidget(), main->zeromissionWidget);

    window.close_action->trigger();
    QVERIFY(main->pathLineEdit->text().isEmpty());
    QVERIFY(main->gameLabel->text().isEmpty());
    QVERIFY(main->rom->isEmpty());
    QVERIFY(main->zeromissionWidget->rom->isEmpty()); // the one shared image
    QCOMPARE(main->stackWidget->currentWidget(), main->blankWidget);
    QVERIFY(window.isVisible());

    // With nothing open it changes nothing, and asks nothing.
    window.close_action->trigger();
    QVERIFY(main->pathLineEdit->text().isEmpty());
    QCOMPARE(main->stackWidget->currentWidget(), main->blankWidget);
    QVERIFY(m_catcher->boxes.isEmpty());
    // Neither loading nor closing wrote to the file.
    QCOMPARE(fixtures::readFile(path), image);
}

// "退出" with an edit not yet written: no question, the file as it was, the loop ends with 0.
void TestMainWindow::exitClosesWithoutWritingAndEndsTheLoop() {
    MainWindow window(qApp);
    const QByteArray image = fixtures::recordImage();
    const QString path = fileWith(image);
    window.centralWidget->pathLineEdit->setText(path);
    QCheckBox *box = window.centralWidget->zeromissionWidget->samusWidget->disableWallJump;
    // setChecked also works on a disabled box, so this first makes sure that the user could make
    // the edit.
    QVERIFY(box->isEnabled());
    box->setChecked(true);

    // The trigger waits in the event queue until exec() runs. Triggered directly, it would come
    // before there is a loop to end.
    QTimer::singleShot(0, window.exit_action, &QAction::trigger);
    // Should the window stay open, the loop is ended from here, and the test fails instead of hanging.
    QTimer fallback;
    fallback.setSingleShot(true);
    // Exit code 1 makes exec() return something other than the expected 0, which is how the test
    // tells this way out from the normal one.
    connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    fallback.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
    QVERIFY(m_catcher->boxes.isEmpty());
    // The ticked box changed at most the image in memory, and the bytes on disk are still those
    // written above.
    QCOMPARE(fixtures::readFile(path), image);
}

// Creates the QApplication that the widgets and qApp need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
