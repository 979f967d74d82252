/*
 * Exercises PathLineEdit, a read-only path field with buttons for opening the folder, choosing a
 * path and clearing, much as a user would: by clicks, dialog answers, drags and hovering.
 * ModalCatcher and FileDialogAnswers stand in for message boxes and file dialogs, so a test sets
 * up its answers first and reads afterwards what was asked. Two things outlive a single field, the
 * recent directory in the settings and the URL opener of the class; init and cleanup reset them
 * around each test. The FIFO and raw file name tests use POSIX calls.
 */
#include "common/errors.h"
#include "common/settings.h"
#include "fixtures/file_dialog_answers.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/widget_helpers.h"
#include "widgets/path_line_edit.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using fixtures::gba;
using fixtures::group;
using fixtures::thrown;
using fixtures::touch;

namespace {

const QString GBA_FILTER = QStringLiteral("GameBoy Advanced文件 (*.gba)");
const QString NOT_UTF8 =
    QStringLiteral("文件名不是有效的UTF-8编码，无法准确表示，未打开该文件。请将文件改名后重试。");

// Asks whether the button was hidden explicitly. isVisible would be false for every button of a
// field whose window was never shown, and many tests here don't show one.
bool shown(const QWidget *button) {
    return !button->isHidden();
}

// Sends a drag enter and then a drop of `mime` to the field, as Qt delivers them.
void dragAndDrop(PathLineEdit &field, QMimeData &mime, bool *enterAccepted = nullptr,
                 bool *dropAccepted = nullptr) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    // The event goes straight to the field, without Qt looking for the widget under the mouse. The
    // drop below is therefore sent even if the enter was refused, and even if the field has
    // stopped accepting drops.
    QCoreApplication::sendEvent(&field, &enter);
    if (enterAccepted)
        *enterAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &drop);
    if (dropAccepted)
        *dropAccepted = drop.isAccepted();
}

// Drags `mime` over a shown window to `at` and lets go there, as the platform hands a drag to the
// window: Qt passes it to the widget under the mouse that takes drops, if there is one. True when
// a widget took the drag, so that the drop was made.
bool dragOverTheWindow(QWidget &window, const QPoint &at, QMimeData &mime) {
    // The handle exists only once the native window has been created, so the caller has to show
    // the window first.
    QWindow *handle = window.windowHandle();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The move starts out with the answer given to the enter, so a widget that does not handle
    // moves keeps the earlier decision.
    move.setAccepted(enter.isAccepted());
    QCoreApplication::sendEvent(handle, &move);
    // A refused drag ends with a leave event and no drop, which is what the caller sees as false.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return true;
}

// Sees from another thread whether anything opens a FIFO for reading, and lets such a reader go at
// once: a writer that opens and closes again wakes a blocked open and hands it an end of file.
class FifoWatch {
public:
    // The thread is started in the constructor body, when all the members it reads have been
    // initialised.
    explicit FifoWatch(const QString &fifo) : m_fifo(QFile::encodeName(fifo)) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Opening a FIFO for writing without blocking fails while nobody has it open for
                // reading. A valid descriptor therefore means that a reader is there.
                const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    m_opened = true;
                    ::close(writer);
                }
                // The pause keeps the loop from using a whole core, while a blocked reader still
                // waits only a few milliseconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoWatch() {
        // The flag has to be set before the join, or the loop would never end and the join would
        // wait forever.
        m_stop = true;
        m_thread.join();
    }
    bool opened() const { return m_opened; }

private:
    QByteArray m_fifo;
    // Both flags are shared between the test and the watching thread, hence the atomics.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// What the shown tool tip reads as: QToolTip draws its text as rich text when it looks like markup.
QString shownToolTip() {
    const QString text = QToolTip::text();
    if (!Qt::mightBeRichText(text))
        return text;
    // Rendering to plain text gives what a user reads, so an escaped angle bracket counts as the
    // bracket itself.
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace

class TestPathLineEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructorRefusesKinds_data();
    void constructorRefusesKinds();
    void constructorKeepsTheGroup();
    void fieldAndButtons();
    void visibility_data();
    void visibility();
    void textFromTheConstructorIsSetBeforeTheWiring();
    void toolTipFollowsText();
    void toolTipLoadsNothingThePathNames_data();
    void toolTipLoadsNothingThePathNames();
    void clearOnAnEmptyFieldEmitsNothing();
    void setFontReachesTheBrowseButtonOnly();
    void setterRefusesOpenSeveral();
    void setterToDirectoryEmptiesTheSharedGroup();
    void dirPath_data();
    void dirPath();
    void exploreOpensTheFolderOfThePath_data();
    void exploreOpensTheFolderOfThePath();
    void exploreWarnsWhenTheDesktopRefuses();
    void getFileShowsTheChoice();
    void getFileOfTheSameDirectoryAgain();
    void getFileCancelledChangesNothing();
    void getFileOfEachKind_data();
    void getFileOfEachKind();
    void getFileWithAnUndescribedExtension();
    void drop_data();
    void drop();
    void dropOfANameNotUtf8OpensNothing_data();
    void dropOfANameNotUtf8OpensNothing();
    void dragWithoutUrlsSwitchesDropsOff();

private:
    // Also serves as a directory that differs from m_roms, so that tests can see whether the
    // recent directory was changed.
    QTemporaryDir m_home;
    QString m_roms;
};

void TestPathLineEdit::initTestCase() {
    QVERIFY(m_home.isValid());
    // The settings file lives in the working directory.
    QVERIFY(QDir::setCurrent(m_home.path()));
    m_roms = m_home.filePath(QStringLiteral("roms"));
    QVERIFY(QDir().mkpath(m_roms));
    touch(m_roms + QStringLiteral("/game.gba"));
    touch(m_roms + QStringLiteral("/other.gba"));
}

void TestPathLineEdit::init() {
    // Each test starts with m_roms as the recent directory. Tests that watch for a change to it
    // first set m_home instead.
    SETTINGS().setRecentDir(m_roms);
}

void TestPathLineEdit::cleanup() {
    // The opener belongs to the class and not to one field. A test may leave behind a lambda that
    // refers to its own local variables, so it is removed before the next test starts.
    PathLineEdit::set_url_opener({});
}

void TestPathLineEdit::constructorRefusesKinds_data() {
    QTest::addColumn<DialogType>("type");
    QTest::newRow("open several") << DialogType::getOpenFileNames;
    // A value outside the enumeration, to show that the check is not limited to the named kinds.
    QTest::newRow("no kind at all") << static_cast<DialogType>(99);
}

void TestPathLineEdit::constructorRefusesKinds() {
    QFETCH(DialogType, type);
    QWidget parent;
    QCOMPARE(thrown<TypeError>([&] { PathLineEdit field(type, gba(), &parent); }),
             QStringLiteral("dialog_type 必须是QFileDialog.getSaveFileName, QFileDialog.getOpenFileName, "
                            "QFileDialog.getExistingDirectory中的一种"));
    // The constructor throws after the parent was given, and no half-built child may stay behind
    // in it.
    QVERIFY(parent.children().isEmpty());
}

void TestPathLineEdit::constructorKeepsTheGroup() {
    QWidget parent;
    auto shared = gba();
    PathLineEdit field(DialogType::getOpenFileName, shared, &parent);
    QCOMPARE(field.parentWidget(), &parent);
    QCOMPARE(field.dialog_type(), DialogType::getOpenFileName);
    // The pointer itself is compared: the field shares the caller's group and does not copy it.
    QCOMPARE(field.extGroup, shared);
    // The directory kind given to the constructor leaves the group as it is.
    PathLineEdit directory(DialogType::getExistingDirectory, shared);
    // This differs from set_dialog_type, which empties the group when it switches to the directory
    // kind.
    QCOMPARE(shared->all_ext(), QStringList{QStringLiteral("gba")});
    // Without a group the field makes an empty one of its own, so extGroup is not null here.
    PathLineEdit own(DialogType::getSaveFileName);
    QVERIFY(own.extGroup);
    QCOMPARE(own.extGroup->size(), 0);
}

void TestPathLineEdit::fieldAndButtons() {
    PathLineEdit field(DialogType::getOpenFileName, gba());
    QVERIFY(field.isReadOnly());
    QVERIFY(field.acceptDrops());
    // The right margin keeps the text from running underneath the buttons, which lie on top of the
    // field.
    QCOMPARE(field.textMargins(), QMargins(0, 0, 50, 0));
    QCOMPARE(field.contentsMargins(), QMargins());
    QCOMPARE(field.layout(), field.home);

    const QString flat = QStringLiteral("background:transparent;border:none");
    for (QToolButton *button : {field.exploreButton, field.selectButton, field.clearButton}) {
        QCOMPARE(button->parentWidget(), &field);
        QCOMPARE(button->styleSheet(), flat);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->toolTip(), QString());
    }
    QCOMPARE(field.exploreButton->iconSize(), QSize(16, 16));
    QCOMPARE(field.clearButton->iconSize(), QSize(16, 16));
    QVERIFY(!field.exploreButton->icon().isNull());
    QVERIFY(!field.clearButton->icon().isNull());
    QCOMPARE(field.selectButton->text(), QStringLiteral(".."));
    QVERIFY(field.selectButton->icon().isNull());
    QCOMPARE(field.selectButton->minimumWidth(), 16);
    // Minimum and maximum are equal, so the width is fixed at 16.
    QCOMPARE(field.selectButton->maximumWidth(), 16);

    // A stretch, then open-folder, "..", clear, with nothing between them.
    QHBoxLayout *home = field.home;
    QCOMPARE(home->count(), 4);
    QVERIFY(home->itemAt(0)->spacerItem());
    // The stretch takes up the free width and so pushes the three buttons to the right edge.
    QCOMPARE(home->stretch(0), 1);
    QCOMPARE(home->itemAt(1)->widget(), field.exploreButton);
    QCOMPARE(home->itemAt(1)->alignment(), Qt::AlignCenter);
    QCOMPARE(home->itemAt(2)->widget(), field.selectButton);
    QCOMPARE(home->itemAt(2)->alignment(), Qt::AlignBottom);
    QCOMPARE(home->itemAt(3)->widget(), field.clearButton);
    QCOMPARE(home->itemAt(3)->alignment(), Qt::AlignCenter);
    QCOMPARE(home->spacing(), 0);
    QCOMPARE(home->contentsMargins(), QMargins());
}

void TestPathLineEdit::visibility_data() {
    QTest::addColumn<DialogType>("built");
    QTest::addColumn<std::optional<DialogType>>("switched");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("explore");
    QTest::addColumn<bool>("clear");

    const QString path = QStringLiteral("/data/roms/game.gba");
    // No value in this column means that the kind is left as it was built.
    const std::optional<DialogType> none;
    QTest::newRow("open, empty") << DialogType::getOpenFileName << none << QString() << false << false;
    QTest::newRow("open, path") << DialogType::getOpenFileName << none << path << true << true;
    QTest::newRow("directory, path") << DialogType::getExistingDirectory << none << path << true << true;
    QTest::newRow("save, empty") << DialogType::getSaveFileName << none << QString() << false << false;
    // A field for saving never offers to open the folder, even with a path in it; only the clear
    // button appears.
    QTest::newRow("save, path") << DialogType::getSaveFileName << none << path << false << true;
    // The wiring follows the kind at construction only.
    QTest::newRow("save switched to open")
        << DialogType::getSaveFileName << std::optional(DialogType::getOpenFileName) << path << false << true;
    QTest::newRow("open switched to save")
        << DialogType::getOpenFileName << std::optional(DialogType::getSaveFileName) << path << true << true;
}

void TestPathLineEdit::visibility() {
    QFETCH(DialogType, built);
    QFETCH(std::optional<DialogType>, switched);
    QFETCH(QString, text);
    QFETCH(bool, explore);
    QFETCH(bool, clear);

    PathLineEdit field(built, gba());
    // The switch comes before any text is set, so the visibility below shows which kind the
    // buttons follow.
    if (switched)
        field.set_dialog_type(*switched);
    // With no text both buttons are hidden for every kind, while the browse button is not affected
    // by the text.
    QVERIFY(!shown(field.exploreButton));
    QVERIFY(!shown(field.clearButton));
    field.setText(text);
    QCOMPARE(shown(field.exploreButton), explore);
    QCOMPARE(shown(field.clearButton), clear);
    QVERIFY(shown(field.selectButton));
    // Back to empty hides both again.
    field.setText(QStringLiteral("/x"));
    // The field has text at this point, so clearing it is a real change that reaches the buttons.
    field.clear();
    QVERIFY(!shown(field.exploreButton));
    QVERIFY(!shown(field.clearButton));
    QVERIFY(shown(field.selectButton));
}

void TestPathLineEdit::textFromTheConstructorIsSetBeforeTheWiring() {
    PathLineEdit field(DialogType::getOpenFileName, gba(), QStringLiteral("/data/a.gba"));
    QCOMPARE(field.text(), QStringLiteral("/data/a.gba"));
    // The initial text arrives before anything listens to textChanged, so the buttons stay hidden
    // and the tool tip empty even though there is a path. The next setText brings everything into
    // step.
    QVERIFY(!shown(field.clearButton));
    QVERIFY(!shown(field.exploreButton));
    QCOMPARE(field.toolTip(), QString());
    field.setText(QStringLiteral("/data/b.gba"));
    QVERIFY(shown(field.clearButton));
    QVERIFY(shown(field.exploreButton));
}

void TestPathLineEdit::toolTipFollowsText() {
    PathLineEdit field(DialogType::getOpenFileName, gba());
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    // The path holds markup, and the tool tip property must keep it exactly as it is. Turning it
    // into harmless display text is left to the moment the tip is shown.
    field.setText(QStringLiteral("/data/<b>a</b>.gba"));
    QCOMPARE(field.toolTip(), QStringLiteral("/data/<b>a</b>.gba"));
    QCOMPARE(changed.count(), 1);
    // The clear button goes through the field's own clear.
    field.clearButton->click();
    QCOMPARE(field.text(), QString());
    QCOMPARE(field.toolTip(), QString());
    QCOMPARE(changed.count(), 2);
}

void TestPathLineEdit::toolTipLoadsNothingThePathNames_data() {
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("markup");
    // %1 is the FIFO; opening it for reading blocks until someone writes.
    QTest::newRow("image, dropped") << true << QStringLiteral("<img src=%1>");
    QTest::newRow("image, chosen in the dialog") << false << QStringLiteral("<img src=%1>");
    QTest::newRow("style sheet, dropped") << true << QStringLiteral("<link rel=stylesheet href=%1>");
}

void TestPathLineEdit::toolTipLoadsNothingThePathNames() {
    QFETCH(bool, dropped);
    QFETCH(QString, markup);

    QTemporaryDir pipes;
    QVERIFY(pipes.isValid());
    const QString fifo = pipes.filePath(QStringLiteral("fifo"));
    // A FIFO makes a read visible from outside: an open for reading waits until a writer comes,
    // and FifoWatch notices the waiting reader.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Folders named by the markup, so the dialog can choose a real file inside them.
    const QString folder = m_home.filePath(markup.arg(fifo));
    // The path of the FIFO contains slashes, so the markup turns into a chain of nested folders
    // and not a single one. mkpath creates them all.
    QVERIFY(QDir().mkpath(folder));
    const QString path = touch(folder + QStringLiteral("/game.gba"));

    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    PathLineEdit field(DialogType::getOpenFileName, gba());
    field.resize(400, field.sizeHint().height());
    field.show();
    // The window has to be on screen, since the tool tip is placed and shown relative to it.
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // The watch begins before the path reaches the field, so a read caused by setting the text or
    // tool tip would be noticed as well.
    FifoWatch watch(fifo);
    if (dropped) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        dragAndDrop(field, mime);
    } else {
        // The dialog route and the drop route both have to lead to the same text and tool tip.
        dialogs.answers = {{path}};
        field.selectButton->click();
    }
    QCOMPARE(field.text(), path);
    QCOMPARE(field.toolTip(), path);

    const QPoint at = field.rect().center();
    // Sending the help event directly stands for a mouse resting on the field and avoids waiting
    // for the hover delay. It needs the point in field coordinates and on the screen.
    QHelpEvent hover(QEvent::ToolTip, at, field.mapToGlobal(at));
    QCoreApplication::sendEvent(&field, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    // Long enough for the tip to be laid out and painted.
    QTest::qWait(100);
    QVERIFY2(!watch.opened(), "the tool tip opened the FIFO its path names");
    // The markup must be readable as part of the path, so a tip that silently dropped it would
    // fail here.
    QCOMPARE(shownToolTip(), path);
    QVERIFY(catcher.boxes.isEmpty());
    // The tip is global to the application and would otherwise still be showing when the next row
    // waits for its own.
    QToolTip::hideText();
}

void TestPathLineEdit::clearOnAnEmptyFieldEmitsNothing() {
    PathLineEdit field(DialogType::getOpenFileName, gba());
    // Clearing an empty field emits no textChanged, so the stale tool tip can only vanish if clear
    // resets it directly.
    field.setToolTip(QStringLiteral("stale"));
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    field.clear();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.toolTip(), QString());
}

void TestPathLineEdit::setFontReachesTheBrowseButtonOnly() {
    PathLineEdit field(DialogType::getOpenFileName, gba());
    QFont font = field.font();
    // The larger size makes the new font differ from the one the buttons would have anyway.
    font.setPointSize(font.pointSize() + 7);
    const QFont before = field.clearButton->font();
    field.setFont(font);
    QCOMPARE(field.font(), font);
    QCOMPARE(field.selectButton->font(), font);
    // Qt sets this attribute on a widget only when a font is assigned to it explicitly. Comparing
    // fonts would not be enough, because children can also inherit the font of the field.
    QVERIFY(field.selectButton->testAttribute(Qt::WA_SetFont));
    QVERIFY(!field.clearButton->testAttribute(Qt::WA_SetFont));
    QVERIFY(!field.exploreButton->testAttribute(Qt::WA_SetFont));
}

void TestPathLineEdit::setterRefusesOpenSeveral() {
    auto shared = gba();
    PathLineEdit field(DialogType::getSaveFileName, shared);
    // The setter has its own message, which differs from the constructor's in wording and order.
    const QString message = QStringLiteral("dialog_type must be QFileDialog.getOpenFileName, "
                                           "QFileDialog.getSaveFileName, QFileDialog.getExistingDirectory");
    QCOMPARE(thrown<TypeError>([&] { field.set_dialog_type(DialogType::getOpenFileNames); }), message);
    QCOMPARE(thrown<TypeError>([&] { field.set_dialog_type(static_cast<DialogType>(99)); }), message);
    // A refused kind changes nothing: the old kind and the extensions in the group are still
    // there.
    QCOMPARE(field.dialog_type(), DialogType::getSaveFileName);
    QCOMPARE(shared->all_ext(), QStringList{QStringLiteral("gba")});
    field.set_dialog_type(DialogType::getOpenFileName);
    QCOMPARE(field.dialog_type(), DialogType::getOpenFileName);
    // Switching between the two file kinds leaves the group alone; only the directory kind empties
    // it.
    QCOMPARE(shared->size(), 1);
}

void TestPathLineEdit::setterToDirectoryEmptiesTheSharedGroup() {
    auto shared = gba();
    PathLineEdit field(DialogType::getOpenFileName, shared);
    field.setText(QStringLiteral("/data/a.gba"));
    field.set_dialog_type(DialogType::getExistingDirectory);
    QCOMPARE(field.dialog_type(), DialogType::getExistingDirectory);
    QCOMPARE(field.extGroup, shared);
    // The group object itself is emptied, so everyone who holds the same pointer sees the change.
    // The field does not swap in a new group.
    QCOMPARE(shared->size(), 0);
    QCOMPARE(field.text(), QStringLiteral("/data/a.gba"));
    // set_ext replaces the group and nothing else.
    auto other = gba();
    field.set_ext(other);
    QCOMPARE(field.extGroup, other);
    QCOMPARE(field.dialog_type(), DialogType::getExistingDirectory);
}

void TestPathLineEdit::dirPath_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dir");
    QTest::newRow("open") << DialogType::getOpenFileName << QStringLiteral("/data/roms/game.gba")
                          << QStringLiteral("/data/roms");
    QTest::newRow("save") << DialogType::getSaveFileName << QStringLiteral("/data/roms/game.gba")
                          << QStringLiteral("/data/roms");
    // The folder of a file at the root is the root itself and not an empty text.
    QTest::newRow("file at the root")
        << DialogType::getOpenFileName << QStringLiteral("/game.gba") << QStringLiteral("/");
    // A relative path is resolved against the working directory, which initTestCase has set to
    // m_home.
    QTest::newRow("relative") << DialogType::getOpenFileName << QStringLiteral("sub/game.gba")
                              << QDir::current().absoluteFilePath(QStringLiteral("sub"));
    // A directory is returned as the text has it, with its trailing slash.
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringLiteral("/data/roms/")
                               << QStringLiteral("/data/roms/");
}

void TestPathLineEdit::dirPath() {
    QFETCH(DialogType, type);
    QFETCH(QString, text);
    QFETCH(QString, dir);
    PathLineEdit field(type, gba());
    field.setText(text);
    QCOMPARE(field.dir_path(), dir);
}

void TestPathLineEdit::exploreOpensTheFolderOfThePath_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file") << DialogType::getOpenFileName << QStringLiteral("/data/roms/game.gba")
                          << QStringLiteral("/data/roms");
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringLiteral("/data/roms")
                               << QStringLiteral("/data/roms");
    // Characters a URL parser would take for a fragment, a query or an escape.
    QTest::newRow("hash, query, percent")
        << DialogType::getOpenFileName << QStringLiteral("/data/#1 ?x %41/game.gba")
        << QStringLiteral("/data/#1 ?x %41");
    // The text looks like a web address but is a folder path, so it has to arrive at the opener as
    // a local file URL.
    QTest::newRow("scheme-like") << DialogType::getExistingDirectory << QStringLiteral("http://example")
                                 << QStringLiteral("http://example");
}

void TestPathLineEdit::exploreOpensTheFolderOfThePath() {
    QFETCH(DialogType, type);
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QList<QUrl> asked;
    // The opener records the URL instead of starting a file manager, and returns true for success.
    // It refers to a local list, which is why cleanup removes it.
    PathLineEdit::set_url_opener([&](const QUrl &url) {
        asked.append(url);
        return true;
    });
    fixtures::ModalCatcher catcher;
    PathLineEdit field(type, gba());
    field.setText(text);
    field.exploreButton->click();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().isLocalFile());
    QCOMPARE(QDir::cleanPath(asked.first().toLocalFile()), QDir::cleanPath(folder));
    QVERIFY(catcher.boxes.isEmpty());
}

void TestPathLineEdit::exploreWarnsWhenTheDesktopRefuses() {
    // Returning false plays the part of a desktop that cannot open the folder.
    PathLineEdit::set_url_opener([](const QUrl &) { return false; });
    fixtures::ModalCatcher catcher;
    PathLineEdit field(DialogType::getOpenFileName, gba());
    field.setText(QStringLiteral("/data/roms/game.gba"));
    field.explore();
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(catcher.boxes.first().text, QStringLiteral("无法打开"));
    QCOMPARE(catcher.boxes.first().icon, int(QMessageBox::Warning));
    // The failed attempt leaves the path in place, so the user can try again.
    QCOMPARE(field.text(), QStringLiteral("/data/roms/game.gba"));
}

void TestPathLineEdit::getFileShowsTheChoice() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    const QString game = m_roms + QStringLiteral("/game.gba");
    dialogs.answers = {{game}};
    // Set to a folder other than that of the chosen file, so that the change to m_roms can be seen
    // below.
    SETTINGS().setRecentDir(m_home.path());

    PathLineEdit field(DialogType::getOpenFileName, gba());
    QStringList recentWhenChanged;
    // Captures the recent directory at the moment the text changes. It is still the old one there,
    // which pins the order: text first, settings second.
    connect(&field, &QLineEdit::textChanged, this, [&] { recentWhenChanged << SETTINGS().recentDir(); });
    field.selectButton->click();

    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.first().title, QStringLiteral("打开"));
    // The dialog starts in the recent directory.
    QCOMPARE(dialogs.seen.first().directory, m_home.path());
    QCOMPARE(dialogs.seen.first().nameFilters, QStringList{GBA_FILTER});
    QCOMPARE(dialogs.seen.first().mode, QFileDialog::ExistingFile);
    QCOMPARE(field.text(), game);
    QCOMPARE(field.toolTip(), game);
    // The owner reacts to the text before the directory is remembered.
    QCOMPARE(recentWhenChanged, QStringList{m_home.path()});
    QCOMPARE(SETTINGS().recentDir(), m_roms);
    QVERIFY(catcher.boxes.isEmpty());
}

void TestPathLineEdit::getFileOfTheSameDirectoryAgain() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    const QString game = m_roms + QStringLiteral("/game.gba");
    PathLineEdit field(DialogType::getOpenFileName, gba());
    field.setText(game);
    SETTINGS().setRecentDir(m_home.path());
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    // The same file is chosen again, so setText has nothing to change and emits no signal. The
    // recent directory must still be updated, which means it cannot depend on textChanged.
    dialogs.answers = {{game}};
    field.get_file();
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(SETTINGS().recentDir(), m_roms);
}

void TestPathLineEdit::getFileCancelledChangesNothing() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    PathLineEdit field(DialogType::getOpenFileName, gba());
    field.setText(QStringLiteral("/data/a.gba"));
    SETTINGS().setRecentDir(m_home.path());
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    // No answer was prepared, so the dialog counts as cancelled.
    field.get_file();
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(field.text(), QStringLiteral("/data/a.gba"));
    QCOMPARE(field.toolTip(), QStringLiteral("/data/a.gba"));
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
}

void TestPathLineEdit::getFileOfEachKind_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("nameFilters");
    // An empty text means that m_roms is expected; otherwise it names a folder inside m_roms.
    QTest::addColumn<QString>("recent");

    QTest::newRow("save") << DialogType::getSaveFileName << QStringLiteral("new.gba")
                          << QStringLiteral("保存") << QStringList{GBA_FILTER} << QString();
    QTest::newRow("open") << DialogType::getOpenFileName << QStringLiteral("other.gba")
                          << QStringLiteral("打开") << QStringList{GBA_FILTER} << QString();
    // The directory dialog takes no filter; the directory itself is remembered.
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringLiteral("sub")
                               << QStringLiteral("打开") << QStringList() << QStringLiteral("sub");
}

void TestPathLineEdit::getFileOfEachKind() {
    QFETCH(DialogType, type);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QStringList, nameFilters);
    QFETCH(QString, recent);

    // The folder has to exist before the directory dialog can choose it.
    QVERIFY(QDir(m_roms).mkpath(QStringLiteral("sub")));
    const QString chosen = m_roms + QLatin1Char('/') + answer;
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    dialogs.answers = {{chosen}};
    PathLineEdit field(type, gba());
    field.get_file();
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.first().title, title);
    QCOMPARE(dialogs.seen.first().directory, m_roms);
    // For the directory row the expected list is empty, and the filters are not compared at all.
    if (!nameFilters.isEmpty())
        QCOMPARE(dialogs.seen.first().nameFilters, nameFilters);
    QCOMPARE(field.text(), chosen);
    // For a file its folder is remembered, so new.gba gives m_roms. For a directory it is the
    // chosen folder itself, so sub gives m_roms/sub.
    QCOMPARE(SETTINGS().recentDir(), recent.isEmpty() ? m_roms : m_roms + QLatin1Char('/') + recent);
}

void TestPathLineEdit::getFileWithAnUndescribedExtension() {
    for (DialogType type :
         {DialogType::getOpenFileName, DialogType::getSaveFileName, DialogType::getExistingDirectory}) {
        // Made anew for each kind, so that the counts below begin at zero every time.
        fixtures::ModalCatcher catcher;
        fixtures::FileDialogAnswers dialogs(catcher);
        // An answer is ready so that a dialog opened by mistake would change the field and be
        // noticed.
        dialogs.answers = {{m_roms + QStringLiteral("/game.gba")}};
        PathLineEdit field(type, group({QStringLiteral("gba"), QStringLiteral("xyz")}));
        field.setText(QStringLiteral("/data/a.gba"));
        SETTINGS().setRecentDir(m_home.path());
        QSignalSpy changed(&field, &QLineEdit::textChanged);
        field.get_file();
        // The extension xyz has no description, and that is reported before any dialog opens, even
        // for the directory kind.
        QVERIFY(dialogs.seen.isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(field.text(), QStringLiteral("/data/a.gba"));
        QCOMPARE(SETTINGS().recentDir(), m_home.path());
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("错误"));
        QVERIFY(catcher.boxes.first().text.contains(QStringLiteral("xyz")));
    }
}

void TestPathLineEdit::drop_data() {
    // A row gives the kind, the extensions, the dropped URLs and the answer to a question, then
    // the expected text and message box. A text equal to old means the drop was refused, and an
    // empty title means no box may appear.
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QVariantList>("groups");
    QTest::addColumn<bool>("switchToDirectory");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    const QString old = QStringLiteral("/old/rom.gba");
    const QVariantList gba{QStringLiteral("gba")};
    const auto file = [](const char *path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); };
    // Built from encoded text so that single bytes such as FF reach the field as they are. Going
    // through a QString first would already have replaced them.
    const auto encoded = [](const char *url) { return QUrl::fromEncoded(url); };
    const DialogType open = DialogType::getOpenFileName;
    const DialogType save = DialogType::getSaveFileName;
    const DialogType directory = DialogType::getExistingDirectory;
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;

    QTest::newRow("one gba file") << open << gba << false << QList<QUrl>{file("/r/game.gba")} << yes
                                  << QStringLiteral("/r/game.gba") << QString() << QString();
    // The suffix is compared without regard to its capitals, so GBA passes for gba.
    QTest::newRow("suffix in capitals") << open << gba << false << QList<QUrl>{file("/r/GAME.GBA")} << yes
                                        << QStringLiteral("/r/GAME.GBA") << QString() << QString();
    QTest::newRow("chinese name") << open << gba << false << QList<QUrl>{file("/r/零点任务.gba")} << yes
                                  << QStringLiteral("/r/零点任务.gba") << QString() << QString();
    // U+FFFD is a character like any other when the name really holds it.
    QTest::newRow("replacement character in the name")
        << open << gba << false << QList<QUrl>{encoded("file:///r/rom%EF%BF%BD.gba")} << yes
        << QStringLiteral("/r/rom\uFFFD.gba") << QString() << QString();
    QTest::newRow("name not utf-8") << open << gba << false << QList<QUrl>{encoded("file:///r/rom%FF.gba")}
                                    << yes << old << QStringLiteral("错误") << NOT_UTF8;
    QTest::newRow("folder not utf-8")
        << open << gba << false << QList<QUrl>{encoded("file:///r%C0%AF/rom.gba")} << yes << old
        << QStringLiteral("错误") << NOT_UTF8;
    // The suffix is wrong as well, but the encoding is reported, so that check has to come first.
    QTest::newRow("name not utf-8, before the extension")
        << open << gba << false << QList<QUrl>{encoded("file:///r/rom%FF.txt")} << yes << old
        << QStringLiteral("错误") << NOT_UTF8;
    // A group that accepts every extension still does not let an inexact name through.
    QTest::newRow("name not utf-8, empty group")
        << open << QVariantList() << false << QList<QUrl>{encoded("file:///r/rom%FF")} << yes << old
        << QStringLiteral("错误") << NOT_UTF8;
    // The refusal also comes before the question that a field for saving would ask.
    QTest::newRow("save, name not utf-8 asks nothing")
        << save << gba << false << QList<QUrl>{encoded("file:///r/rom%FF.gba")} << yes << old
        << QStringLiteral("错误") << NOT_UTF8;
    QTest::newRow("two files") << open << gba << false << QList<QUrl>{file("/r/a.gba"), file("/r/b.gba")}
                               << yes << old << QStringLiteral("错误") << QStringLiteral("选取过多文件");
    QTest::newRow("no dot") << open << gba << false << QList<QUrl>{file("/r/game")} << yes << old
                            << QStringLiteral("拓展名错误") << QStringLiteral("不支持gba");
    // Only the file name is searched for an extension, so the .gba of the folder does not count.
    QTest::newRow("dot in the folder only")
        << open << gba << false << QList<QUrl>{file("/r.gba/game")} << yes << old
        << QStringLiteral("拓展名错误") << QStringLiteral("不支持gba");
    // Capitals are evened out for the suffix of the file alone. The entry in the group stays GBA,
    // and so even game.GBA does not match it.
    QTest::newRow("group in capitals")
        << open << QVariantList{QStringLiteral("GBA")} << false << QList<QUrl>{file("/r/game.GBA")} << yes
        << old << QStringLiteral("拓展名错误") << QStringLiteral("不支持GBA");
    // An Ext with several extensions is spread out in the message, next to the single one: gba, a,
    // b.
    QTest::newRow("refusal names every extension")
        << open
        << QVariantList{QStringLiteral("gba"),
                        QVariant::fromValue(Ext{QStringLiteral("a"), QStringLiteral("b")})}
        << false << QList<QUrl>{file("/r/game.c")} << yes << old << QStringLiteral("拓展名错误")
        << QStringLiteral("不支持gba, a, b");
    QTest::newRow("empty group takes anything")
        << open << QVariantList() << false << QList<QUrl>{file("/r/notes")} << yes
        << QStringLiteral("/r/notes") << QString() << QString();
    // A remote URL has no local path, so its text is empty. The empty group lets that through and
    // the field ends up cleared.
    QTest::newRow("empty group, remote url clears")
        << open << QVariantList() << false << QList<QUrl>{QUrl(QStringLiteral("https://host/a.gba"))} << yes
        << QString() << QString() << QString();
    // The same empty path has no extension, so a group with entries refuses it and the old text
    // stays.
    QTest::newRow("remote url refused")
        << open << gba << false << QList<QUrl>{QUrl(QStringLiteral("https://host/a.gba"))} << yes << old
        << QStringLiteral("拓展名错误") << QStringLiteral("不支持gba");
    QTest::newRow("save, yes") << save << gba << false << QList<QUrl>{file("/r/<i>game</i>.gba")} << yes
                               << QStringLiteral("/r/<i>game</i>.gba") << QStringLiteral("保存")
                               << QStringLiteral("/r/<i>game</i>.gba已存在");
    // The question's default button is Yes.
    QTest::newRow("save, default answer")
        << save << gba << false << QList<QUrl>{file("/r/game.gba")} << 0 << QStringLiteral("/r/game.gba")
        << QStringLiteral("保存") << QStringLiteral("/r/game.gba已存在");
    QTest::newRow("save, no") << save << gba << false << QList<QUrl>{file("/r/game.gba")} << no << old
                              << QStringLiteral("保存") << QStringLiteral("/r/game.gba已存在");
    // The extension is checked before the question, so a refused file brings up a single warning.
    QTest::newRow("save, refused asks nothing")
        << save << gba << false << QList<QUrl>{file("/r/game.txt")} << yes << old
        << QStringLiteral("拓展名错误") << QStringLiteral("不支持gba");
    // The constructor leaves gba in the group, and a folder without that suffix is refused. The
    // next row switches the kind instead, which empties the group, so the same folder is taken.
    QTest::newRow("built as directory keeps its group")
        << directory << gba << false << QList<QUrl>{file("/r/folder")} << yes << old
        << QStringLiteral("拓展名错误") << QStringLiteral("不支持gba");
    QTest::newRow("switched to directory takes a folder")
        << open << gba << true << QList<QUrl>{file("/r/folder")} << yes << QStringLiteral("/r/folder")
        << QString() << QString();
}

void TestPathLineEdit::drop() {
    QFETCH(DialogType, type);
    QFETCH(QVariantList, groups);
    QFETCH(bool, switchToDirectory);
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);

    const QString old = QStringLiteral("/old/rom.gba");
    fixtures::ModalCatcher catcher;
    // Set for every row, even for those that must not ask; the box checks below reveal a question
    // that should not be there.
    catcher.answer(answer);
    PathLineEdit field(type, group(groups));
    if (switchToDirectory)
        field.set_dialog_type(DialogType::getExistingDirectory);
    // Set before the spy is attached, so that the spy counts only what the drop causes.
    field.setText(old);
    SETTINGS().setRecentDir(m_home.path());
    QSignalSpy changed(&field, &QLineEdit::textChanged);

    QMimeData mime;
    mime.setUrls(urls);
    // Both flags start at the opposite of the expected result, so a helper that never wrote to
    // them would fail the test.
    bool entered = false;
    bool accepted = true;
    dragAndDrop(field, mime, &entered, &accepted);

    QVERIFY(entered);
    // The drop event stays unaccepted in every row, even when the field takes the path.
    QVERIFY(!accepted);
    QCOMPARE(field.text(), text);
    QCOMPARE(field.toolTip(), text);
    QCOMPARE(changed.count(), text == old ? 0 : 1);
    // Unlike a choice in the dialog, a drop does not touch the recent directory.
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
    if (title.isEmpty()) {
        QVERIFY(catcher.boxes.isEmpty());
        return;
    }
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, title);
    QCOMPARE(catcher.boxes.first().text, message);
    // Plain text keeps a name such as the one with the markup in it from being formatted in the
    // box.
    QCOMPARE(catcher.boxes.first().format, Qt::PlainText);
    QCOMPARE(catcher.boxes.first().icon,
             int(title == QStringLiteral("保存") ? QMessageBox::Question : QMessageBox::Warning));
}

void TestPathLineEdit::dropOfANameNotUtf8OpensNothing_data() {
    QTest::addColumn<QByteArray>("dropped");   // relative to a fresh folder, as the file system has it
    QTest::addColumn<QByteArray>("lookAlike"); // what its text would name: U+FFFD in UTF-8
    QTest::newRow("file name") << QByteArray("rom\xFF.gba") << QByteArray("rom\xEF\xBF\xBD.gba");
    QTest::newRow("folder name") << QByteArray("d\xFF/rom.gba") << QByteArray("d\xEF\xBF\xBD/rom.gba");
}

// A name the text cannot hold exactly is refused: its text would name another file, which looks the same.
void TestPathLineEdit::dropOfANameNotUtf8OpensNothing() {
    QFETCH(QByteArray, dropped);
    QFETCH(QByteArray, lookAlike);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // Index 0 is the dropped file and index 1 its look-alike; contents and before use the same
    // order.
    const QByteArray paths[2] = {folder + dropped, folder + lookAlike};
    const QByteArray contents[2] = {"dropped", "look-alike"};
    // Raw bytes both ways: a QString could not name the first file.
    const auto contentOf = [](const QByteArray &path) {
        // The longest content is the 10 bytes of look-alike, so one read into this buffer is
        // enough.
        char buffer[64];
        const int fd = ::open(path.constData(), O_RDONLY);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
        if (fd >= 0)
            ::close(fd);
        return got < 0 ? QByteArray("<unreadable>") : QByteArray(buffer, got);
    };
    struct stat before[2];
    for (int i = 0; i < 2; ++i) {
        const QByteArray &path = paths[i];
        // In the file name rows parent is the temporary folder without its final slash, one byte
        // shorter than folder, so no directory is made. In the folder name rows it is longer, and
        // the directory has to be created first.
        const QByteArray parent = path.left(path.lastIndexOf('/'));
        if (parent.size() >= folder.size()) // the folder rows
            QCOMPARE(::mkdir(parent.constData(), 0700), 0);
        // O_EXCL makes the open fail if the file exists already, which proves that the two names
        // belong to two separate files.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY2(fd >= 0, path.constData());
        QCOMPARE(::write(fd, contents[i].constData(), size_t(contents[i].size())),
                 ssize_t(contents[i].size()));
        // Taken after the write, so that the time stamp is the final one before the drop.
        QCOMPARE(::fstat(fd, &before[i]), 0);
        QCOMPARE(::close(fd), 0);
    }
    // Decoding turns the byte FF into U+FFFD, and encoding that gives EF BF BD, which is the name
    // of the second file. Opening the text would therefore reach the wrong one.
    const QString shownAs = QFile::decodeName(paths[0]);
    QCOMPARE(QFile::encodeName(shownAs), paths[1]); // the trap is set

    const QString old = QStringLiteral("/old/rom.gba");
    fixtures::ModalCatcher catcher;
    PathLineEdit field(DialogType::getOpenFileName, gba());
    field.setText(old);
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    // As a file manager hands it over: the name's bytes percent-encoded in a URI list.
    QMimeData mime;
    // Slashes are left out of the encoding so that the path keeps its shape; FF becomes %FF.
    mime.setData(QStringLiteral("text/uri-list"), "file://" + paths[0].toPercentEncoding("/") + "\r\n");
    // Qt's own local path is already the inexact text, so the byte can be recognised only in the
    // encoded URL.
    QCOMPARE(mime.urls().value(0).toLocalFile(), shownAs);
    dragAndDrop(field, mime);

    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(catcher.boxes.first().text, NOT_UTF8);
    QCOMPARE(catcher.boxes.first().format, Qt::PlainText);
    QCOMPARE(catcher.boxes.first().icon, int(QMessageBox::Warning));
    QCOMPARE(field.text(), old);
    QCOMPARE(changed.count(), 0); // the owner is never asked to open anything
    // Both files are checked in three ways: the content shows an overwrite, the inode a
    // replacement, and the time stamp a write that put the same bytes back.
    for (int i = 0; i < 2; ++i) {
        struct stat after;
        QCOMPARE(::stat(paths[i].constData(), &after), 0);
        QCOMPARE(contentOf(paths[i]), contents[i]);
        QCOMPARE(after.st_ino, before[i].st_ino);
        QCOMPARE(after.st_mtim.tv_sec, before[i].st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
    }
}

void TestPathLineEdit::dragWithoutUrlsSwitchesDropsOff() {
    // A real window is needed because the effect lies in how Qt hands out drags. Events sent
    // straight to the field would bypass its acceptDrops setting.
    QWidget window;
    PathLineEdit field(DialogType::getOpenFileName, gba(), &window);
    window.resize(400, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The field is a direct child of the window, so its geometry is already in window coordinates.
    const QPoint at = field.geometry().center();
    const QString first = QStringLiteral("/r/game.gba");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first)});
    // A file drop has to work first, or the refusals below would prove nothing.
    QVERIFY(dragOverTheWindow(window, at, files));
    QCOMPARE(field.text(), first);

    QMimeData text;
    // The text is a usable path, but it is not offered as a URL, and that alone decides.
    text.setText(QStringLiteral("/r/other.gba"));
    QVERIFY(!dragOverTheWindow(window, at, text));
    QCOMPARE(field.text(), first);

    // From then on a file is refused too: Qt hands no drag to a widget that takes no drops.
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    QMimeData later;
    later.setUrls({QUrl::fromLocalFile(QStringLiteral("/r/later.gba"))});
    // This is the same kind of drag that succeeded at the start, so the text drag in between must
    // have caused the refusal.
    QVERIFY(!dragOverTheWindow(window, at, later));
    QCOMPARE(field.text(), first);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!field.acceptDrops());
}

QTEST_MAIN(TestPathLineEdit)
#include "tst_path_line_edit.moc"
