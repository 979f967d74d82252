/*
 * Drives FileListWidget, a list of paths with a bar of buttons, through clicks, keys, file
 * dialogs, drops and a real mouse drag, then checks rows, current row and messages. Slots that
 * need row positions use ShownList, since a position maps to a row only once the list is laid out.
 * Dialogs and message boxes are answered by fixtures, which have to exist before the action that
 * opens one. The recent directory in SETTINGS is shared by the slots, so init puts it back before
 * each run. The mouse drag may rerun its row in a child process on another platform plugin.
 */
#include "common/errors.h"
#include "common/settings.h"
#include "fixtures/file_dialog_answers.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/widget_helpers.h"
#include "widgets/file_list_widget.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using fixtures::gba;
using fixtures::group;
using fixtures::thrown;
using fixtures::touch;

namespace {

// The one message for a missing kind and for a value outside the four; the constructor must give
// exactly this text in both cases.
const QString FOUR_KINDS =
    QStringLiteral("dialog_type 必须是QFileDialog.getSaveFileName, QFileDialog.getOpenFileName, "
                   "QFileDialog.getOpenFileNames, QFileDialog.getExistingDirectory中的一种");

QStringList rows(const QListWidget &list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

void fill(QListWidget &list, const QStringList &texts) {
    for (const QString &text : texts)
        list.addItem(text);
}

// Qt delivers a drop only to a widget that a drag has entered.
void dragEnter(FileListWidget &list, QMimeData *mime, const QPoint &at) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
}

// Shows what QAbstractScrollArea and QAbstractItemView keep to themselves.
struct Probe : FileListWidget {
    using FileListWidget::FileListWidget;
    using QAbstractItemView::AboveItem;
    using QAbstractItemView::dropIndicatorPosition;
    using QAbstractItemView::OnViewport;
    using QAbstractScrollArea::viewportMargins;
};

// A shown list, tall enough for every row, so positions map to rows.
struct ShownList {
    // The list starts with the gba group, which a test can refill through extGroup. The size is
    // set before showing, so that the first layout already has room for the rows.
    explicit ShownList(const QStringList &texts) : list(DialogType::getOpenFileNames, gba()) {
        fill(list, texts);
        list.resize(300, 400);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            qWarning("list not exposed");
    }
    // The middle of a row, or below the last row for -1.
    QPoint at(int row) const {
        // Two pixels above the viewport's lower edge, which is empty area as long as the rows fill
        // less than the height. It also serves an empty list, which has no row to aim at.
        if (row < 0)
            return QPoint(10, list.viewport()->height() - 2);
        return list.visualItemRect(list.item(row)).center();
    }
    Probe list;
};

} // namespace

class TestFileListWidget : public QObject {
    Q_OBJECT
private slots:
    void init();

    void everyKindBuilds_data();
    void everyKindBuilds();
    void noKindFails_data();
    void noKindFails();
    void groupIsShared();
    void sideBar();
    void sideBarIsPaintedInItsColour();
    void toolTipsComeFromInitLanguage();
    void moves_data();
    void moves();
    void movesKeepTheItem();
    void removeTakesTheCurrentRow();
    void deleteKey();
    void clearButtonEmptiesTheList();
    void dragEnterAndMove();
    void dirPath_data();
    void dirPath();
    void addAppendsTheChoice_data();
    void addAppendsTheChoice();
    void addAsksBeforeADuplicate_data();
    void addAsksBeforeADuplicate();
    void addCancelled();
    void addWithAnUndescribedExtension();
    void dropFiles_data();
    void dropFiles();
    void dropWithinTheList_data();
    void dropWithinTheList();
    void dropEventIsNeverAccepted();
    void dragWithinTheList_data();
    void dragWithinTheList();

private:
    // Members are built in this order, and the other two depend on the first: m_home is a
    // reference into m_folder and m_roms a copy of its path. Moving m_folder below them would make
    // them read an object not built yet.
    fixtures::RomFolder m_folder;
    QTemporaryDir &m_home = m_folder.home;
    const QString m_roms = m_folder.roms;
};

void TestFileListWidget::init() {
    // QtTest calls init before each slot and each data row, so a directory stored by one add
    // doesn't reach the next.
    SETTINGS().setRecentDir(m_roms);
}

void TestFileListWidget::everyKindBuilds_data() {
    QTest::addColumn<DialogType>("type");
    QTest::newRow("save") << DialogType::getSaveFileName;
    QTest::newRow("open") << DialogType::getOpenFileName;
    QTest::newRow("open several") << DialogType::getOpenFileNames;
    QTest::newRow("directory") << DialogType::getExistingDirectory;
}

void TestFileListWidget::everyKindBuilds() {
    QFETCH(DialogType, type);
    QWidget parent;
    FileListWidget list(type, gba(), &parent);
    QCOMPARE(list.parentWidget(), &parent);
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.currentRow(), -1);
}

void TestFileListWidget::noKindFails_data() {
    QTest::addColumn<std::optional<DialogType>>("type");
    QTest::newRow("none") << std::optional<DialogType>();
    // A cast can put a number into the enum that no kind has, so having a value isn't enough; the
    // constructor must check it against the four.
    QTest::newRow("unknown") << std::optional(static_cast<DialogType>(99));
}

void TestFileListWidget::noKindFails() {
    QFETCH(std::optional<DialogType>, type);
    QCOMPARE(thrown<TypeError>([&] { FileListWidget list(type); }), FOUR_KINDS);
    QCOMPARE(thrown<TypeError>([] { FileListWidget list; }), FOUR_KINDS);
}

void TestFileListWidget::groupIsShared() {
    // An empty group that was handed in is kept as it is, not mistaken for a missing one. With no
    // group given, the list gets an empty one of its own, so extGroup is not null there either.
    auto empty = std::make_shared<ExtGroup>();
    FileListWidget list(DialogType::getOpenFileName, empty);
    QCOMPARE(list.extGroup, empty);
    FileListWidget own(DialogType::getOpenFileName);
    QVERIFY(own.extGroup);
    QCOMPARE(own.extGroup->size(), 0);
    auto other = gba();
    list.addItem(QStringLiteral("/r/a.gba"));
    // Swapping the group replaces the pointer and leaves the rows alone; a path already listed
    // stays listed under the new extensions.
    list.set_ext(other);
    QCOMPARE(list.extGroup, other);
    QCOMPARE(list.count(), 1);
}

void TestFileListWidget::sideBar() {
    Probe list(DialogType::getOpenFileName, gba());
    // The left margin of 24 equals the fixed width of the bar below, so the rows start where the
    // bar ends. Changing one without the other would cover rows or leave a gap.
    QCOMPARE(list.viewportMargins(), QMargins(24, 0, 0, 0));
    QCOMPARE(list.dragDropMode(), QAbstractItemView::DragDrop);
    QCOMPARE(list.defaultDropAction(), Qt::MoveAction);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.styleSheet(), QStringLiteral("QToolButton{border:none;background-color:white;padding:0}"
                                               "QToolButton:hover{background-color:#f0f0f0}"));

    // The layout sits on the list itself, not on its viewport, so the bar stays put while the rows
    // scroll. The bar is the only item and is aligned left, which keeps it from spreading over the
    // rows.
    QCOMPARE(list.layout(), list.home);
    QCOMPARE(list.home->count(), 1);
    QCOMPARE(list.home->itemAt(0)->widget(), list.back);
    QCOMPARE(list.home->itemAt(0)->alignment(), Qt::AlignLeft);
    QCOMPARE(list.home->stretch(0), 1);
    QCOMPARE(list.home->contentsMargins(), QMargins());
    QCOMPARE(list.back->parentWidget(), &list);
    QCOMPARE(list.back->minimumWidth(), 24);
    QCOMPARE(list.back->maximumWidth(), 24);
    QCOMPARE(list.back->contentsMargins(), QMargins());
    QCOMPARE(list.back->layout(), list.back->buttonBox);
    QCOMPARE(list.back->buttonBox->contentsMargins(), QMargins());

    // Seven button cells and an empty one, sharing the height alike.
    const QList<QToolButton *> buttons{list.addButton, list.removeButton, list.clearButton, list.topButton,
                                       list.upButton,  list.downButton,   list.bottomButton};
    QVBoxLayout *box = list.back->buttonBox;
    QCOMPARE(box->count(), 8);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(box->itemAt(i)->widget(), buttons.at(i));
        QCOMPARE(box->itemAt(i)->alignment(), Qt::AlignCenter);
        QCOMPARE(box->stretch(i), 1);
        QCOMPARE(buttons.at(i)->parentWidget(), list.back);
        QVERIFY(!buttons.at(i)->icon().isNull());
        QCOMPARE(buttons.at(i)->text(), QString());
    }
    // The eighth cell holds a spacer with the same stretch as the buttons, so they keep to about
    // the upper seven eighths and the bottom of the bar stays free. The colour test below samples
    // a point there.
    QVERIFY(box->itemAt(7)->spacerItem());
    QCOMPARE(box->stretch(7), 1);
}

void TestFileListWidget::sideBarIsPaintedInItsColour() {
    FileListWidget::Back red(QStringLiteral("#d81e06"));
    red.resize(24, 40);
    QCOMPARE(red.grab().toImage().pixelColor(12, 20), QColor(QStringLiteral("#d81e06")));

    ShownList shown({QStringLiteral("/r/first.gba")});
    FileListWidget &list = shown.list;
    const QImage image = list.grab().toImage();
    // Below the buttons the bar shows its own white over the list's whole height.
    QCOMPARE(list.back->height(), list.contentsRect().height());
    QCOMPARE(image.pixelColor(12, list.height() - 5), QColor(Qt::white));
    // The rows begin to the right of the bar.
    QVERIFY(list.viewport()->geometry().left() >= 24);
}

void TestFileListWidget::toolTipsComeFromInitLanguage() {
    FileListWidget list(DialogType::getOpenFileName);
    const QList<QToolButton *> buttons{list.addButton, list.removeButton, list.clearButton, list.topButton,
                                       list.upButton,  list.downButton,   list.bottomButton};
    // The constructor sets no tool tips; they appear when init_language runs, so code that builds
    // a list has to call it to get them.
    for (QToolButton *button : buttons)
        QCOMPARE(button->toolTip(), QString());
    list.init_language();
    QStringList tips;
    for (QToolButton *button : buttons)
        tips << button->toolTip();
    QCOMPARE(tips, (QStringList{QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("清空"),
                                QStringLiteral("置顶"), QStringLiteral("上移"), QStringLiteral("下移"),
                                QStringLiteral("置底")}));
}

void TestFileListWidget::moves_data() {
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("end");
    QTest::addColumn<int>("currentAfter");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const auto ops = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const auto texts = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(',')); };
    QTest::newRow("last row down") << abc << 2 << ops("down") << abc << 2;
    QTest::newRow("last row bottom") << abc << 2 << ops("bottom") << abc << 2;
    QTest::newRow("last row up") << abc << 2 << ops("up") << texts("a,c,b") << 1;
    QTest::newRow("up, top") << abc << 2 << ops("up top") << texts("c,a,b") << 0;
    // Traced from a,b,c with c current: up gives a,c,b and row 1, top gives c,a,b and row 0,
    // bottom gives a,b,c and row 2. The current row has to follow the moved item, or the second
    // step would move another one.
    QTest::newRow("up, top, bottom") << abc << 2 << ops("up top bottom") << abc << 2;
    QTest::newRow("first row up and top") << abc << 0 << ops("up top") << abc << 0;
    QTest::newRow("first row down") << abc << 0 << ops("down") << texts("b,a,c") << 1;
    QTest::newRow("middle bottom") << abc << 1 << ops("bottom") << texts("a,c,b") << 2;
    QTest::newRow("one row") << QStringList{QStringLiteral("a")} << 0 << ops("top up down bottom")
                             << QStringList{QStringLiteral("a")} << 0;
    // Without a current row each move does nothing, and the row stays -1 instead of wrapping to an
    // end.
    QTest::newRow("no current row") << abc << -1 << ops("top up down bottom") << abc << -1;
    QTest::newRow("empty list") << QStringList() << -1 << ops("top up down bottom remove") << QStringList()
                                << -1;
}

void TestFileListWidget::moves() {
    QFETCH(QStringList, start);
    QFETCH(int, current);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, end);
    QFETCH(int, currentAfter);

    FileListWidget list(DialogType::getOpenFileName);
    fill(list, start);
    list.setCurrentRow(current);
    QCOMPARE(list.currentRow(), current);
    // Each word used in the data rows must be a key here: value returns a null pointer for an
    // unknown one, and the click would go through it.
    const QHash<QString, QToolButton *> buttons{{QStringLiteral("top"), list.topButton},
                                                {QStringLiteral("up"), list.upButton},
                                                {QStringLiteral("down"), list.downButton},
                                                {QStringLiteral("bottom"), list.bottomButton},
                                                {QStringLiteral("remove"), list.removeButton}};
    for (const QString &operation : operations)
        buttons.value(operation)->click();
    QCOMPARE(rows(list), end);
    QCOMPARE(list.currentRow(), currentAfter);
    if (currentAfter >= 0)
        QVERIFY(list.item(currentAfter)->isSelected());
}

void TestFileListWidget::movesKeepTheItem() {
    FileListWidget list(DialogType::getOpenFileName);
    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Comparing pointers shows that the same item ends up in the new row, not a copy of its text,
    // so whatever else it carries is kept and pointers to it stay valid.
    QListWidgetItem *c = list.item(2);
    list.setCurrentRow(2);
    list.top();
    QCOMPARE(list.item(0), c);
    QCOMPARE(list.currentItem(), c);
}

void TestFileListWidget::removeTakesTheCurrentRow() {
    FileListWidget list(DialogType::getOpenFileName);
    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.setCurrentRow(1);
    list.removeButton->click();
    QCOMPARE(rows(list), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    list.setCurrentRow(-1);
    list.remove();
    QCOMPARE(list.count(), 2);
}

void TestFileListWidget::deleteKey() {
    FileListWidget list(DialogType::getOpenFileName);
    fill(list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    list.setCurrentRow(0);
    // Deletion happens on the release, not on the press: the count is still 4 after the first
    // event and 3 after the second.
    QTest::keyPress(&list, Qt::Key_Delete);
    QCOMPARE(list.count(), 4);
    QTest::keyRelease(&list, Qt::Key_Delete);
    QCOMPARE(list.count(), 3);
    QCOMPARE(rows(list).contains(QStringLiteral("a")), false);

    list.setCurrentRow(0);
    QTest::keyRelease(&list, Qt::Key_Backspace);
    QTest::keyRelease(&list, Qt::Key_A);
    QCOMPARE(list.count(), 3);

    // Held down: every auto-repeated release takes one more row.
    list.setCurrentRow(0);
    // Built by hand for its last argument, the auto-repeat flag; the list doesn't filter on it, so
    // the count falls from 3 to 2.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&list, &repeat);
    QCOMPARE(list.count(), 2);
}

void TestFileListWidget::clearButtonEmptiesTheList() {
    fixtures::ModalCatcher catcher;
    FileListWidget list(DialogType::getOpenFileName);
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    list.clearButton->click();
    QCOMPARE(list.count(), 0);
    QVERIFY(catcher.boxes.isEmpty());
}

void TestFileListWidget::dragEnterAndMove() {
    ShownList shown({QStringLiteral("a")});
    QWidget *viewport = shown.list.viewport();
    // One payload has text and the other URLs, and that difference alone decides whether enter and
    // move are accepted.
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/r/x.gba"))});

    QDragEnterEvent textEnter(QPoint(40, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &textEnter);
    QVERIFY(!textEnter.isAccepted());
    QDragEnterEvent filesEnter(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &filesEnter);
    QVERIFY(filesEnter.isAccepted());
    // The list's own handling refuses file drags; the move accepts them all the same.
    QDragMoveEvent filesMove(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &filesMove);
    QVERIFY(filesMove.isAccepted());
    // Each move is judged by its own data, so the text is refused although files were accepted
    // just before.
    QDragMoveEvent textMove(QPoint(40, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &textMove);
    QVERIFY(!textMove.isAccepted());
    // A refused drag leaves the list taking later ones.
    QVERIFY(shown.list.acceptDrops());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
}

void TestFileListWidget::dirPath_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    // The test creates neither path: the answer comes from the kind and the text. A file kind
    // gives the folder part, while the directory kind takes the path itself as the directory, even
    // one ending in .gba. A relative path is resolved against the working directory.
    const QString game = QStringLiteral("/data/roms/game.gba");
    const QString roms = QStringLiteral("/data/roms");
    QTest::newRow("open") << DialogType::getOpenFileName << game << roms;
    QTest::newRow("save") << DialogType::getSaveFileName << game << roms;
    QTest::newRow("open several") << DialogType::getOpenFileNames << game << roms;
    QTest::newRow("directory") << DialogType::getExistingDirectory << game << game;
    QTest::newRow("relative") << DialogType::getOpenFileName << QStringLiteral("game.gba")
                              << QDir::currentPath();
}

void TestFileListWidget::dirPath() {
    QFETCH(DialogType, type);
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QCOMPARE(FileListWidget(type).dir_path(path), dir);
}

void TestFileListWidget::addAppendsTheChoice_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("recent");

    QTest::newRow("save") << DialogType::getSaveFileName << QStringList{QStringLiteral("new.gba")}
                          << QStringLiteral("保存") << QString();
    QTest::newRow("open") << DialogType::getOpenFileName << QStringList{QStringLiteral("a.gba")}
                          << QStringLiteral("打开") << QString();
    // c stands before a on purpose: add keeps the order the dialog gives, while a drop sorts its
    // paths.
    QTest::newRow("open several") << DialogType::getOpenFileNames
                                  << QStringList{QStringLiteral("c.gba"), QStringLiteral("a.gba")}
                                  << QStringLiteral("打开") << QString();
    // The last column is what add puts behind the starting directory: for a directory the choice
    // itself is remembered, m_roms/sub, and for files the folder they are in, which is m_roms
    // again.
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringList{QStringLiteral("sub")}
                               << QStringLiteral("打开") << QStringLiteral("/sub");
}

void TestFileListWidget::addAppendsTheChoice() {
    QFETCH(DialogType, type);
    QFETCH(QStringList, answer);
    QFETCH(QString, title);
    QFETCH(QString, recent);

    QStringList paths;
    for (const QString &name : answer)
        paths << m_roms + QLatin1Char('/') + name;
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    dialogs.answers = {paths};
    SETTINGS().setRecentDir(m_roms);

    FileListWidget list(type, gba());
    fill(list, {QStringLiteral("/r/first.gba")});
    list.setCurrentRow(0);
    list.addButton->click();

    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.first().title, title);
    QCOMPARE(dialogs.seen.first().directory, m_roms);
    if (type != DialogType::getExistingDirectory)
        QCOMPARE(dialogs.seen.first().nameFilters,
                 QStringList{QStringLiteral("GameBoy Advanced文件 (*.gba)")});
    QCOMPARE(rows(list), QStringList{QStringLiteral("/r/first.gba")} + paths);
    QCOMPARE(list.currentRow(), list.count() - 1);
    QCOMPARE(SETTINGS().recentDir(), m_roms + recent);
    QVERIFY(catcher.boxes.isEmpty());
}

void TestFileListWidget::addAsksBeforeADuplicate_data() {
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("questions");

    const QString a = m_roms + QStringLiteral("/a.gba");
    const QString b = m_roms + QStringLiteral("/b.gba");
    const QString c = m_roms + QStringLiteral("/c.gba");
    // The default button of the question is No.
    QTest::newRow("default answer skips") << QStringList{a} << 0 << QStringList() << 1;
    QTest::newRow("yes appends again") << QStringList{a} << int(QMessageBox::Yes) << QStringList{a} << 1;
    QTest::newRow("no skips") << QStringList{a} << int(QMessageBox::No) << QStringList() << 1;
    // Of c, a and b only the last two are already listed, so c goes in without a question, and a
    // and b get one each. Answering No drops just that path, and the remaining ones are still
    // handled.
    QTest::newRow("one question per duplicate")
        << QStringList{c, a, b} << int(QMessageBox::No) << QStringList{c} << 2;
}

void TestFileListWidget::addAsksBeforeADuplicate() {
    QFETCH(QStringList, answer);
    QFETCH(int, reply);
    QFETCH(QStringList, added);
    QFETCH(int, questions);

    const QString a = m_roms + QStringLiteral("/a.gba");
    const QString b = m_roms + QStringLiteral("/b.gba");
    fixtures::ModalCatcher catcher;
    catcher.answer(reply);
    fixtures::FileDialogAnswers dialogs(catcher);
    dialogs.answers = {answer};
    // Starts outside m_roms, so that the check at the end sees a change.
    SETTINGS().setRecentDir(m_home.path());

    FileListWidget list(DialogType::getOpenFileNames, gba());
    // The listed order b, a differs from the answer's a, b, so the questions can be seen to follow
    // the answer.
    const QStringList before{b, a, QStringLiteral("/r/other.gba")};
    fill(list, before);
    list.add();

    QCOMPARE(rows(list), before + added);
    QCOMPARE(catcher.boxes.size(), questions);
    QStringList asked;
    for (const auto &box : catcher.boxes) {
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.icon, int(QMessageBox::Question));
        QCOMPARE(box.format, Qt::PlainText);
        asked << box.text;
    }
    QStringList expected;
    for (const QString &path : answer) {
        if (before.contains(path))
            expected << QLatin1Char('"') + path + QStringLiteral("\"\n重复");
    }
    QCOMPARE(asked, expected);
    // The directory of the last chosen path, answered No or not.
    QCOMPARE(SETTINGS().recentDir(), m_roms);
}

void TestFileListWidget::addCancelled() {
    // No answers are given, so each dialog ends without a choice. The rows and the recent
    // directory stay, yet the current row still goes from 0 to 1, the last: add moves it there
    // whether or not something was added.
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    SETTINGS().setRecentDir(m_home.path());
    for (DialogType type : {DialogType::getSaveFileName, DialogType::getOpenFileName,
                            DialogType::getOpenFileNames, DialogType::getExistingDirectory}) {
        FileListWidget list(type, gba());
        fill(list, {QStringLiteral("a"), QStringLiteral("b")});
        list.setCurrentRow(0);
        list.add();
        QCOMPARE(rows(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(list.currentRow(), 1);
    }
    // In an empty list the last row works out as 0 - 1 = -1, which is Qt's value for no current
    // row.
    FileListWidget empty(DialogType::getOpenFileName, gba());
    empty.add();
    QCOMPARE(empty.currentRow(), -1);
    QCOMPARE(dialogs.seen.size(), 5);
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
    QVERIFY(catcher.boxes.isEmpty());
}

void TestFileListWidget::addWithAnUndescribedExtension() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    dialogs.answers = {{m_roms + QStringLiteral("/a.gba")}};
    SETTINGS().setRecentDir(m_home.path());
    // No description is known for nes, so building the filters fails before a dialog opens: the
    // prepared answer is unused, the current row stays 0, unlike after a cancelled dialog, and the
    // error ends in a message box. The directory kind shows that the lookup isn't skipped for it.
    FileListWidget list(DialogType::getExistingDirectory, group({QStringLiteral("nes")}));
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    list.setCurrentRow(0);
    list.add();
    QVERIFY(dialogs.seen.isEmpty());
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentRow(), 0);
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("错误"));
    QVERIFY(catcher.boxes.first().text.contains(QStringLiteral("nes")));
}

void TestFileListWidget::dropFiles_data() {
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<QVariantList>("groups");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("end");
    QTest::addColumn<QString>("warning");

    const QStringList xyz{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const QVariantList gba{QStringLiteral("gba")};
    const auto files = [](std::initializer_list<const char *> paths) {
        QList<QUrl> urls;
        for (const char *path : paths)
            urls << QUrl::fromLocalFile(QString::fromUtf8(path));
        return urls;
    };
    const auto texts = [](const char *joined) { return QString::fromUtf8(joined).split(QLatin1Char(',')); };

    // Paths are sorted before they go in, so b, a arrives as a, b whatever order the drag had.
    QTest::newRow("empty list, sorted") << QStringList() << -1 << gba << files({"/f/b.gba", "/f/a.gba"})
                                        << texts("/f/a.gba,/f/b.gba") << QString();
    QTest::newRow("below the last row")
        << xyz << -1 << gba << files({"/f/a.gba"}) << texts("x,y,z,/f/a.gba") << QString();
    QTest::newRow("on row 1") << xyz << 1 << gba << files({"/f/b.gba", "/f/a.gba"})
                              << texts("x,/f/a.gba,/f/b.gba,y,z") << QString();
    QTest::newRow("on row 0") << xyz << 0 << gba << files({"/f/a.gba"}) << texts("/f/a.gba,x,y,z")
                              << QString();
    // A refused path still counts: the next accepted one lands a row further down.
    QTest::newRow("second of three refused")
        << xyz << 1 << gba << files({"/f/c.gba", "/f/b.txt", "/f/a.gba"}) << texts("x,/f/a.gba,y,/f/c.gba,z")
        << QStringLiteral("不支持以下文件\n/f/b.txt");
    // Traced: the accepted file is third in sorted order, so from target row 2 it aims at row 2 +
    // 2 = 4. The list has three rows, and Qt treats an insert past the end as an append, which
    // puts it after z.
    QTest::newRow("refused past the end")
        << xyz << 2 << gba << files({"/f/a.txt", "/f/b.txt", "/f/c.gba"}) << texts("x,y,z,/f/c.gba")
        << QStringLiteral("不支持以下文件\n/f/a.txt\n/f/b.txt");
    QTest::newRow("capitals sort first") << QStringList() << -1 << gba << files({"/f/a.gba", "/f/B.gba"})
                                         << texts("/f/B.gba,/f/a.gba") << QString();
    // U+1F600 is stored in UTF-16 as a surrogate pair that starts with D83D, which is less than
    // FF5E. Comparing QStrings unit by unit would therefore put it first; the sort has to compare
    // whole code points.
    QTest::newRow("by code point") << QStringList() << -1 << QVariantList()
                                   << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/f/\U0001F600")),
                                                  QUrl::fromLocalFile(QStringLiteral("/f/\uFF5E"))}
                                   << QStringList{QStringLiteral("/f/\uFF5E"),
                                                  QStringLiteral("/f/\U0001F600")}
                                   << QString();
    // The file's suffix is lowered before the lookup but the group is used as written: A.GBA finds
    // gba, while a group holding GBA doesn't match a.GBA, as the next row shows.
    QTest::newRow("suffix in capitals")
        << QStringList() << -1 << gba << files({"/f/A.GBA"}) << texts("/f/A.GBA") << QString();
    QTest::newRow("group in capitals")
        << QStringList() << -1 << QVariantList{QStringLiteral("GBA")} << files({"/f/a.GBA"}) << QStringList()
        << QStringLiteral("不支持以下文件\n/f/a.GBA");
    QTest::newRow("no dot") << QStringList() << -1 << gba << files({"/f/readme"}) << QStringList()
                            << QStringLiteral("不支持以下文件\n/f/readme");
    QTest::newRow("no dot, empty extension in the group")
        << QStringList() << -1 << QVariantList{QStringLiteral("gba"), QString()} << files({"/f/readme"})
        << texts("/f/readme") << QString();
    // A remote url has no local path, so its row gets an empty text. An empty group doesn't filter
    // by extension, which is why the url gets through here and is refused with gba in the next
    // row.
    QTest::newRow("empty group takes a remote url")
        << xyz << -1 << QVariantList() << QList<QUrl>{QUrl(QStringLiteral("https://host/a.gba"))}
        << QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QString()} << QString();
    QTest::newRow("remote url refused")
        << xyz << -1 << gba << QList<QUrl>{QUrl(QStringLiteral("https://host/a.gba"))} << xyz
        << QStringLiteral("不支持以下文件\n");
    QTest::newRow("duplicate inserted again")
        << texts("/f/a.gba") << -1 << gba << files({"/f/a.gba"}) << texts("/f/a.gba,/f/a.gba") << QString();
    QTest::newRow("markup is plain text") << QStringList() << -1 << gba << files({"/f/<b>x</b>"})
                                          << QStringList() << QStringLiteral("不支持以下文件\n/f/<b>x</b>");
}

void TestFileListWidget::dropFiles() {
    QFETCH(QStringList, start);
    QFETCH(int, target);
    QFETCH(QVariantList, groups);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, end);
    QFETCH(QString, warning);

    fixtures::ModalCatcher catcher;
    ShownList shown(start);
    FileListWidget &list = shown.list;
    list.extGroup->set_ext(groups);
    // Showing a list may give it the focus, and a view that gains focus can pick a current row.
    // Clearing it before connecting keeps the signal below silent until the drop; a drop from
    // outside must not choose a row, unlike add.
    list.setCurrentRow(-1);
    SETTINGS().setRecentDir(m_home.path());

    QMimeData mime;
    mime.setUrls(urls);
    connect(&list, &QListWidget::currentRowChanged, this, [] { QFAIL("the drop set a current row"); });
    // The last argument is the drag's source; null means that it came from outside the list.
    list.drop(&mime, shown.at(target), nullptr);

    QCOMPARE(rows(list), end);
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
    if (warning.isEmpty()) {
        QVERIFY(catcher.boxes.isEmpty());
        return;
    }
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("拓展名错误"));
    QCOMPARE(catcher.boxes.first().text, warning);
    QCOMPARE(catcher.boxes.first().icon, int(QMessageBox::Warning));
    QCOMPARE(catcher.boxes.first().format, Qt::PlainText);
}

void TestFileListWidget::dropWithinTheList_data() {
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("end");
    const auto texts = [](const char *joined) { return QString::fromLatin1(joined).split(QLatin1Char(',')); };
    // The target row is read before the dragged one is taken out. 0 onto 2: taking 0 leaves 1,2,3,
    // and inserting at 2 gives 1,2,0,3, so a row moved down lands behind its target. 3 onto 1:
    // 0,1,2 becomes 0,3,1,2, in front of it.
    QTest::newRow("row 0 onto row 2") << 0 << 2 << texts("1,2,0,3");
    QTest::newRow("row 3 onto row 1") << 3 << 1 << texts("0,3,1,2");
    QTest::newRow("onto itself") << 1 << 1 << texts("0,1,2,3");
    QTest::newRow("behind the last row") << 1 << -1 << texts("0,2,3,1");
    QTest::newRow("no current row") << -1 << 0 << texts("0,1,2,3");
}

void TestFileListWidget::dropWithinTheList() {
    QFETCH(int, dragged);
    QFETCH(int, target);
    QFETCH(QStringList, end);

    fixtures::ModalCatcher catcher;
    ShownList shown({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    FileListWidget &list = shown.list;
    list.setCurrentRow(dragged);
    QListWidgetItem *item = dragged >= 0 ? list.item(dragged) : nullptr;
    // The data stays empty: with the list as source, drop goes by the current row and not by the
    // mime data.
    QMimeData mime;
    list.drop(&mime, shown.at(target), &list);
    QCOMPARE(rows(list), end);
    if (item)
        QCOMPARE(list.item(end.indexOf(item->text())), item);
    QVERIFY(catcher.boxes.isEmpty());
}

void TestFileListWidget::dropEventIsNeverAccepted() {
    fixtures::ModalCatcher catcher;
    ShownList shown({QStringLiteral("x"), QStringLiteral("y")});
    FileListWidget &list = shown.list;
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/f/a.gba")), QUrl::fromLocalFile(QStringLiteral("/f/b.txt"))});
    dragEnter(list, &mime, shown.at(1));
    QDropEvent drop(QPointF(shown.at(1)), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    // Accepted on purpose before sending, so that the check after it proves the list takes the
    // acceptance back. Were the event left accepted as a move, Qt's drag would delete the selected
    // rows at the source.
    drop.acceptProposedAction();
    QCoreApplication::sendEvent(list.viewport(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(rows(list), (QStringList{QStringLiteral("x"), QStringLiteral("/f/a.gba"), QStringLiteral("y")}));
    QCOMPARE(catcher.boxes.size(), 1);

    // Plain text from elsewhere does nothing.
    QMimeData text;
    // The text looks like a path the group would take, but without URLs and from another source it
    // adds no row and opens no box.
    text.setText(QStringLiteral("/f/c.gba"));
    list.drop(&text, shown.at(0), nullptr);
    QCOMPARE(list.count(), 3);
    QCOMPARE(catcher.boxes.size(), 1);
}

void TestFileListWidget::dragWithinTheList_data() {
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<QStringList>("end");
    const auto texts = [](const char *joined) { return QString::fromLatin1(joined).split(QLatin1Char(',')); };
    // Held near the top edge of a row, the list marks the place above it.
    const int above = Probe::AboveItem;
    QTest::newRow("row 0 onto row 2") << 0 << 2 << above << texts("1,2,0,3");
    QTest::newRow("row 3 onto row 1") << 3 << 1 << above << texts("0,3,1,2");
    QTest::newRow("behind the last row") << 1 << -1 << int(Probe::OnViewport) << texts("0,2,3,1");
}

// A row dragged with the mouse, as Qt delivers it: the drag starts in the list, so the list is its source.
void TestFileListWidget::dragWithinTheList() {
    if (QGuiApplication::platformName() != QLatin1String("minimal")) {
        // The offscreen platform ends every drag at once, before a single drag event; "minimal" runs
        // Qt's own drag, with its event loop. So the case runs again there, in a child process.
        QProcess child;
        // The child keeps the parent's environment and changes just the platform. There the
        // condition above is false, so the child runs the drag itself and starts no further
        // process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // QtTest reads function:tag as a request for one data row, so the child runs only the row
        // the parent is in, for example dragWithinTheList:row 0 onto row 2.
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(QTest::currentTestFunction()) + QLatin1Char(':') +
                     QLatin1String(QTest::currentDataTag())});
        // The minute leaves room for the ten second rescue timer below. A child that hangs is
        // killed and waited for, so that its output can be read and no process stays behind.
        const bool finished = child.waitForFinished(60000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray log = child.readAll();
        // A crash, a non-zero exit code and a timeout each fail the row, with the child's log as
        // the message.
        QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 log.constData());
        return;
    }

    QFETCH(int, dragged);
    QFETCH(int, target);
    QFETCH(int, indicator);
    QFETCH(QStringList, end);

    ShownList shown({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    Probe &list = shown.list;
    QWidget *viewport = list.viewport();
    QListWidgetItem *item = list.item(dragged);
    const QPoint from = shown.at(dragged);
    // One pixel below the row's upper edge, close enough to it for the marker to sit above the
    // row.
    const QPoint to =
        target < 0 ? shown.at(target) : list.visualItemRect(list.item(target)).topLeft() + QPoint(10, 1);

    // The drag runs its own event loop: the timer moves the mouse and lets go from inside it.
    int seen = -1;
    bool released = false;
    QTimer during;
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        QTest::mouseMove(viewport, to);
        // Read before the release, because the drop ends the drag and with it the indicator.
        seen = list.dropIndicatorPosition();
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        released = true;
    });
    // Escape ends a drag that the release did not.
    QTimer stuck;
    // Without this a drag that never ends would hold the event loop, and the test could not reach
    // its checks.
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, this, [&] { QTest::keyPress(viewport, Qt::Key_Escape); });

    // Pressing makes the row current, which matters because a drop from the list itself moves the
    // current row.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QCOMPARE(list.currentItem(), item);
    // The short first move only brings the view into its dragging state, and the long one, three
    // times the start distance, begins the drag. The timers start in between, since the second
    // call doesn't return until the drag's own loop ends and nothing after it could start them.
    QTest::mouseMove(viewport, from + QPoint(0, 1));
    during.start(50);
    stuck.start(10000);
    QTest::mouseMove(viewport, from + QPoint(0, 3 * QApplication::startDragDistance()));
    QTRY_VERIFY(released);
    stuck.stop();

    QCOMPARE(rows(list), end);
    // The drop is refused for the drag, so the drag deletes nothing of its own.
    QCOMPARE(list.item(end.indexOf(item->text())), item);
    QCOMPARE(seen, indicator);
}

QTEST_MAIN(TestFileListWidget)
#include "tst_file_list_widget.moc"
