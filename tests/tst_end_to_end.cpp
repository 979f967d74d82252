// The whole editor as a user meets it: every bound tweak read from a real file, edited, written and
// read back; foreign patches left alone; the bytes no record owns kept; the menu and file dialog
// road; refusals, a vanished file, a directory in its place, symbolic links; random images.

#include "app/main_widget.h"
#include "app/main_window.h"
#include "common/settings.h"
#include "fixtures/editor_states.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/record_image.h"
#include "widgets/hex_spin_box.h"
#include "widgets/path_line_edit.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/patch_engine.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QWidgetAction>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using patch_engine::hex_text;
using namespace zeromission_data;

namespace {

// The marking of an editor whose value differs from the unpatched game. Black stands for the
// unpatched value, and also for a foreign patch, where the disabled state tells the difference.
const QString RED = QStringLiteral("color:red");
const QString BLACK = QStringLiteral("color:black");
// Shown when the file system refuses the write. CHANGED below is for a path that no longer holds
// what was opened; the tests use the two texts to tell which check stopped the write.
const QString REFUSED = QStringLiteral("错误: 无法写入ROM文件，请确认是否占用或确认权限！");
const QString CHANGED =
    QStringLiteral("错误: ROM文件在打开后已被更改，为免覆盖未写入。请关闭ROM后重新打开。");
// What the user picks for the start position: area 3, door 0x1a, music 7.
const std::vector<quint8> START = {3, 0x1a, 7};

// Decides which half of a record may be read: toggles have a list of byte patches, the other kinds
// a single ByteSetting. The helpers here ask this before calling patches() or setting().
bool isToggle(const PatchRecord &record) {
    return record.data_type == Toggle || record.data_type == VariableToggle;
}

// Every offset a bound record owns.
QSet<quint32> ownedOffsets(const PageBinding &data) {
    // A set, so an address named by two records counts once. For toggles it also includes the
    // variable bytes, whose new value is not fixed in the record.
    QSet<quint32> owned;
    for (const auto &[editor, record] : data) {
        if (isToggle(*record)) {
            for (const BytePatch &patch : record->patches())
                owned.insert(patch.addr);
        } else {
            owned.insert(record->setting().addr);
        }
    }
    return owned;
}

// A random image with the Zero Mission signature in which every record holds its unpatched bytes.
QByteArray unpatchedImage(qsizetype size, quint32 seed) {
    // The content depends only on size and seed, so a test gets the same image on every run. The
    // random fill comes first, then the signature and the records on top of it; in the other order
    // the fill would destroy them.
    QByteArray image(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(image.data()), size / 4);
    // The fill above works in whole 32-bit words. This adds the one to three bytes left when the
    // size is no multiple of 4: for size 10, bytes 8 and 9.
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        image[i] = char(random.bounded(256));
    image.replace(fixtures::SIGNATURE_OFFSET, 16, fixtures::zeroMissionSignature());
    for (const PatchRecord *record : records())
        fixtures::putUnpatched(image, *record);
    return image;
}

// Finds the list position of a byte, or -1 if the record does not offer it. It dereferences
// options unchecked, so it may only be called for records that have a list of options.
int optionIndex(const PatchRecord &record, quint8 byte) {
    const std::vector<quint8> &options = *record.setting().options;
    const auto at = std::find(options.begin(), options.end(), byte);
    return at == options.end() ? -1 : int(at - options.begin());
}

// The editor's own state: check state, text or current item.
QString valueOf(QWidget *editor) {
    // The cast that succeeds identifies the kind of editor. The question mark at the end matches
    // no expected value, so an unknown kind of widget makes the comparisons fail.
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto *field = qobject_cast<HexSpinBox *>(editor))
        return field->text();
    if (auto *list = qobject_cast<QComboBox *>(editor))
        return list->currentText();
    return QStringLiteral("?");
}

// Puts the editor in a state other than the unpatched game's: checked, the byte after the default,
// the next item.
void setChanged(QWidget *editor, const PatchRecord &record) {
    // The change is made through the widget's own setters, which also work while it is disabled;
    // the foreign-patch test relies on that. The file helper changedByte supplies the same byte to
    // the editor and to the expected values.
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(true);
    else if (auto *field = qobject_cast<HexSpinBox *>(editor))
        field->setText(hex_text(fixtures::changedByte(record)));
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        list->setCurrentIndex(optionIndex(record, fixtures::changedByte(record)));
}

// What the load table says an editor shows for the image's bytes: enabled, marking and value, or,
// for a foreign patch, disabled and black with the value it had before.
QString expectedShown(const PatchRecord &record, const QByteArray &image, const QString &before) {
    // Works out the load result from the record and the bytes alone, without asking the editor,
    // and formats it exactly as shownOf does so that the two strings can be compared.
    const auto shown = [](bool enabled, const QString &style, const QString &value) {
        return QStringLiteral("%1 %2 %3").arg(enabled ? "enabled" : "disabled", style, value);
    };
    // char may be signed, so without the cast a byte such as 0x90 would compare as negative and
    // never equal the record's value.
    const auto at = [&](quint32 addr) { return quint8(image.at(addr)); };
    const QString foreign = shown(false, BLACK, before);
    if (isToggle(record)) {
        // Both flags start true and one byte can clear them. A variable byte, which has no new_,
        // fits any patched state but must still equal old for the unpatched one. With one byte old
        // and the next new, both flags end false and the record is foreign.
        bool allOld = true, allNew = true;
        for (const BytePatch &patch : record.patches()) {
            allOld = allOld && at(patch.addr) == patch.old;
            allNew = allNew && (!patch.new_ || at(patch.addr) == *patch.new_);
        }
        if (allOld)
            return shown(true, BLACK, QStringLiteral("unchecked"));
        // A start area the list cannot show makes the start position foreign.
        if (allNew && record.data_type == VariableToggle &&
            optionIndex(StartArea, at(StartArea.setting().addr)) < 0)
            return foreign;
        // Reached with at least one byte not old. All fixed bytes new means patched; anything else
        // is foreign.
        return allNew ? shown(true, RED, QStringLiteral("checked")) : foreign;
    }
    const ByteSetting &setting = record.setting();
    const quint8 byte = at(setting.addr);
    const QString marking = byte == setting.default_value ? BLACK : RED;
    // A list can only show bytes it has an item for, so another byte makes the record foreign. A
    // plain byte field can show any value and is never foreign.
    if (record.data_type == ByteChoice && optionIndex(record, byte) < 0)
        return foreign;
    return shown(true, marking, hex_text(byte));
}

// Enabled state, style sheet and value in one string, in the same order as expectedShown.
QString shownOf(QWidget *editor) {
    return QStringLiteral("%1 %2 %3")
        .arg(editor->isEnabled() ? "enabled" : "disabled", editor->styleSheet(), valueOf(editor));
}

// Every entry of a folder as it stands: a link's target, a FIFO, a folder, a file's content.
QMap<QString, QString> folderState(const QString &folder) {
    // Two of these maps are equal only if the names, kinds, link targets and file contents all
    // agree, so one comparison shows that a folder was left alone and that no extra file appeared.
    QMap<QString, QString> state;
    const QDir dir(folder);
    // System is needed to list FIFOs and links that lead nowhere; Hidden catches temporary files
    // with a leading dot.
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QString &what = state[entry.fileName()];
        // Links are tested first because isDir() and isFile() follow them. A FIFO is recorded as
        // special without being opened, since reading one with no writer would block.
        if (entry.isSymLink())
            what = QStringLiteral("link to ") + entry.symLinkTarget();
        else if (entry.isDir())
            what = QStringLiteral("folder");
        else if (!entry.isFile())
            what = QStringLiteral("special");
        else
            what = QString::fromLatin1(
                QCryptographicHash::hash(fixtures::readFile(entry.filePath()), QCryptographicHash::Sha256)
                    .toHex());
    }
    return state;
}

// The first offset where two images differ, for a readable failure.
QString firstDifference(const QByteArray &actual, const QByteArray &expected) {
    // Different lengths are reported on their own, which also keeps the loop below within both
    // arrays. Equal images give an empty string.
    if (actual.size() != expected.size())
        return QStringLiteral("length %1, expected %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (actual.at(i) != expected.at(i))
            return QStringLiteral("offset 0x%1: 0x%2, expected 0x%3")
                .arg(i, 0, 16)
                .arg(quint8(actual.at(i)), 0, 16)
                .arg(quint8(expected.at(i)), 0, 16);
    }
    return QString();
}

} // namespace

// All tests share one main widget, so edits and the loaded file carry over from one test to the
// next until another file is opened. Files do not carry over: init() gives each test, and each
// data row, an empty folder. Loads go through open(), writes through hack(), and boxes() tells
// what the user was shown in between.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void roundTripOverTheWholeBinding();
    void foreignRecordsSurviveTheWrite_data();
    void foreignRecordsSurviveTheWrite();
    void bytesNoRecordOwnsAreKept();
    void menuFileDialogAndClicks();
    void refusals_data();
    void refusals();
    void fileDeletedAfterTheLoad();
    void pathBecameADirectory();
    void changedSinceOpened_data();
    void changedSinceOpened();
    void timesMovedOverTheSameBytes_data();
    void timesMovedOverTheSameBytes();
    void symbolicLinks_data();
    void symbolicLinks();
    void randomImages();
    void randomFiles();

private:
    ZeroMissionWidget *editor() const { return m_main->zeromissionWidget; }
    const PageBinding &data() const { return m_main->zeromissionWidget->data; }
    // Opens the file as the path field does, reloading it when the field shows it already.
    void open(const QString &path);
    // Writes the image into the folder of the current test and returns its full path, or an empty
    // string if that fails.
    QString write(const QString &name, const QByteArray &image);
    // The message boxes shown since the last call, as "title: text".
    QStringList boxes();
    void hack();

    // The current directory for the whole run, where setting.ini is kept. Being declared first it
    // is destroyed last, after the widget and the catcher.
    QTemporaryDir m_home;
    std::unique_ptr<fixtures::ModalCatcher> m_catcher;
    std::unique_ptr<MainWidget> m_main;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The unpatched image for the foreign-record rows, built by the first row and copied by the
    // others.
    QByteArray m_walkImage;
};

void TestEndToEnd::initTestCase() {
    QVERIFY(m_home.isValid());
    // The directory has to change and the settings file has to exist before MainWidget is built,
    // so that the widget finds this file and not one belonging to the user. sync() puts it on disk
    // at once.
    QVERIFY(QDir::setCurrent(m_home.path()));
    QSettings ini(QStringLiteral("setting.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Others/firstStart"), 0);
    ini.sync();
    // Installed ahead of the main widget, so that boxes shown while it is being built are caught
    // too.
    m_catcher = std::make_unique<fixtures::ModalCatcher>();
    m_main = std::make_unique<MainWidget>();
    // Many tests loop over the binding, and with an empty one those loops would pass without
    // checking anything.
    QCOMPARE(data().size(), 261);
}

void TestEndToEnd::init() {
    // The new folder is made while the old one still exists, so the two paths differ; assigning
    // then deletes the old folder with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Throws away boxes left over from an earlier test, so that they are not counted against this
    // one.
    boxes();
}

void TestEndToEnd::open(const QString &path) {
    // A line edit sends no change signal when it is given the text it already has, so the file has
    // to be closed first for the same path to load again.
    if (m_main->pathLineEdit->text() == path)
        m_main->close_file();
    m_main->pathLineEdit->setText(path);
}

QString TestEndToEnd::write(const QString &name, const QByteArray &image) {
    const QString path = m_dir->filePath(name);
    if (!fixtures::writeFile(path, image))
        return QString();
    return path;
}

QStringList TestEndToEnd::boxes() {
    QStringList shown;
    for (const auto &box : m_catcher->boxes)
        shown << box.title + QStringLiteral(": ") + box.text;
    // Emptied on every call, so an empty list means that nothing was shown since the previous
    // call, not since the start of the test.
    m_catcher->boxes.clear();
    return shown;
}

void TestEndToEnd::hack() {
    // If this fails, only the helper is left: the calling test is marked as failed but goes on.
    QVERIFY(editor()->hackButton->isEnabled());
    editor()->hackButton->click();
}

// Every bound editor from a file, changed, written, compared byte for byte and read back.
void TestEndToEnd::roundTripOverTheWholeBinding() {
    const QByteArray image = unpatchedImage(fixtures::EIGHT_MIB, 1);
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);
    QCOMPARE(m_main->stackWidget->currentWidget(), editor());
    QVERIFY(editor()->hackButton->isEnabled());
    SamusWidget *samus = editor()->samusWidget;

    for (const auto &[widget, record] : data()) {
        const QString name = QString::fromUtf8(record->name);
        // What the record must show when unpatched: a cleared box, or the default byte as hex
        // text. The record's name is put on both sides of the comparison so that a failure says
        // which of the 261 editors is meant.
        const QString unchanged =
            isToggle(*record) ? QStringLiteral("unchecked") : hex_text(record->setting().default_value);
        QCOMPARE(name + QLatin1Char(' ') + shownOf(widget),
                 name + QStringLiteral(" enabled color:black ") + unchanged);
    }
    // The three start fields belong to the start position patch and stay disabled while its box is
    // unchecked.
    for (QWidget *start : {static_cast<QWidget *>(samus->startArea), static_cast<QWidget *>(samus->startDoor),
                           static_cast<QWidget *>(samus->startMusic)})
        QVERIFY(!start->isEnabled());

    // Changing everything also checks the start position box, which enables the three fields. Only
    // after that are area, door and music set by hand.
    for (const auto &[widget, record] : data())
        setChanged(widget, *record);
    QVERIFY(samus->startPos->isChecked());
    QVERIFY(samus->startArea->isEnabled());
    samus->startArea->setCurrentText(hex_text(START[0]));
    samus->startDoor->setText(hex_text(START[1]));
    samus->startMusic->setText(hex_text(START[2]));
    hack();
    QCOMPARE(boxes(), QStringList());

    // The expected file comes from the records, not from the editor: every bound record is patched
    // into a copy of the original, with START as the variable bytes.
    QByteArray expected = image;
    for (const auto &[widget, record] : data())
        fixtures::putPatched(expected, *record, START);
    const QByteArray written = fixtures::readFile(path);
    QVERIFY2(written == expected, qPrintable(firstDifference(written, expected)));
    // The image held in memory must match the file as well, because later writes start from it.
    QVERIFY(*editor()->rom == expected);
    // The markings a load of the written file gives, already after the write.
    for (const auto &[widget, record] : data())
        QCOMPARE(widget->styleSheet(), RED);

    // Closing first makes sure that the values below come from the file and not from what was
    // typed above.
    m_main->close_file();
    open(path);
    for (const auto &[widget, record] : data()) {
        const QString name = QString::fromUtf8(record->name);
        const QString changed =
            isToggle(*record) ? QStringLiteral("checked") : hex_text(fixtures::changedByte(*record));
        QCOMPARE(name + QLatin1Char(' ') + shownOf(widget),
                 name + QStringLiteral(" enabled color:red ") + changed);
    }
    QCOMPARE(samus->startArea->currentText(), hex_text(START[0]));
    QCOMPARE(samus->startDoor->text(), hex_text(START[1]));
    QCOMPARE(samus->startMusic->text(), hex_text(START[2]));
    QVERIFY(samus->startArea->isEnabled());
}

void TestEndToEnd::foreignRecordsSurviveTheWrite_data() {
    QTest::addColumn<int>("index");
    // Only scratch space: the image is never loaded, it just lets putForeign say which records can
    // be foreign at all. For the others it returns false and they get no row.
    QByteArray probe(MIN_ROM_SIZE, 0);
    for (int i = 0; i < data().size(); ++i) {
        if (fixtures::putForeign(probe, *data()[i].second))
            QTest::newRow(data()[i].second->name) << i;
    }
}

// Each record that can be foreign, in turn: its editor alone is disabled and black, and a write
// passes over it even when the user changed it.
void TestEndToEnd::foreignRecordsSurviveTheWrite() {
    QFETCH(int, index);
    // Building the image is slow compared with copying it, so it is done once. The copy below
    // shares its bytes until putForeign writes to it, and the stored image keeps its content.
    if (m_walkImage.isEmpty())
        m_walkImage = unpatchedImage(MIN_ROM_SIZE + 0x1000, 2);
    const auto [target, record] = data()[index];
    QByteArray image = m_walkImage;
    QVERIFY(fixtures::putForeign(image, *record));
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);

    // All editors are checked, not just the target, to show that one foreign record disables
    // nothing else. The flag prints as 1 for the others and 0 for the target.
    for (const auto &[widget, bound] : data()) {
        const QString name = QString::fromUtf8(bound->name);
        QCOMPARE(name + QLatin1Char(' ') + QString::number(widget->isEnabled()) + widget->styleSheet(),
                 name + QLatin1Char(' ') + QString::number(widget != target) + BLACK);
    }
    // No user could do this through the window, since the editor is disabled. It proves that the
    // write decides by the record's state and not by what the widget holds.
    setChanged(target, *record);
    hack();
    QCOMPARE(boxes(), QStringList());
    const QByteArray written = fixtures::readFile(path);
    QVERIFY2(written == image, qPrintable(firstDifference(written, image)));
    QCOMPARE(target->styleSheet(), BLACK);
}

// The header, the gaps of the item and statue blocks, the two records without an editor and every
// other byte outside the bound records stay as they were.
void TestEndToEnd::bytesNoRecordOwnsAreKept() {
    QByteArray image = unpatchedImage(fixtures::EIGHT_MIB, 3);
    // These two records have no editor. One is put in its patched state and one in a foreign
    // state, so that a write which reset either to the game's own bytes would be noticed.
    fixtures::putPatched(image, MissileDoorsOnlyMissile);
    fixtures::putForeign(image, BlueShipEvent);
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);
    for (const auto &[widget, record] : data())
        setChanged(widget, *record);
    hack();
    QCOMPARE(boxes(), QStringList());
    const QByteArray written = fixtures::readFile(path);
    QCOMPARE(written.size(), image.size());

    // The cartridge header is 192 bytes long and includes the signature at 0xA0.
    QCOMPARE(written.first(192), image.first(192));
    for (const PatchRecord *record : {&MissileDoorsOnlyMissile, &BlueShipEvent})
        QCOMPARE(fixtures::recordBytes(written, *record), fixtures::recordBytes(image, *record));

    // The set that every changed offset has to belong to. It is built from the bound records only,
    // so the two records without an editor are outside it.
    const QSet<quint32> owned = ownedOffsets(data());
    // The bytes no record owns inside a block of records.
    const auto gaps = [&](quint32 first, quint32 end) {
        QList<quint32> unowned;
        for (quint32 addr = first; addr < end; ++addr) {
            if (!owned.contains(addr))
                unowned << addr;
        }
        return unowned;
    };
    // The item amounts, and the ten statue hints of 12 bytes each.
    const QList<quint32> itemGaps = gaps(0x3459A0, 0x3459D0);
    // Ten entries of 12 bytes are 120 bytes, of which 20 have no owner: the last two of each
    // entry, as the remainder test below states. The item block has one gap of four bytes.
    const QList<quint32> statueGaps = gaps(0x40DF78, 0x40DF78 + 10 * 12);
    QCOMPARE(itemGaps, (QList<quint32>{0x3459BC, 0x3459BD, 0x3459BE, 0x3459BF}));
    QCOMPARE(statueGaps.size(), 20);
    for (quint32 gap : statueGaps)
        QVERIFY((gap - 0x40DF78) % 12 >= 10);
    for (quint32 addr : itemGaps + statueGaps)
        QCOMPARE(quint8(written.at(addr)), quint8(image.at(addr)));

    // Counts the differences as well as checking them: without a single one the test would prove
    // only that nothing was written.
    qsizetype changed = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written.at(i) == image.at(i))
            continue;
        QVERIFY2(owned.contains(quint32(i)), qPrintable(QStringLiteral("offset 0x%1 changed").arg(i, 0, 16)));
        ++changed;
    }
    QVERIFY(changed > 0);
}

// As a user: the menu "文件" → "打开ROM", the path typed into Qt's own file dialog, a box clicked,
// "HACK!" clicked.
void TestEndToEnd::menuFileDialogAndClicks() {
    const QByteArray image = fixtures::recordImage();
    const QString path = write(QStringLiteral("road.gba"), image);
    // A window of its own, built with the running application; the shared main widget takes no
    // part in this test.
    MainWindow window(qApp);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList dialogs;
    // Runs while the file dialog is open. The click that opens it does not return until the dialog
    // closes, so the typing has to happen in this callback and not after the click.
    m_catcher->onDialog = [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        // The widget dialog, not a native one: its name field exists.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the field nothing is recorded, and the comparison of dialogs below then fails.
        if (!name)
            return;
        dialogs << dialog->windowTitle() + QStringLiteral(" | ") +
                       dialog->nameFilters().join(QStringLiteral(";;"));
        // As the menu closes, the main window gets activated again, after the dialog has opened.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        // The user clicks into the field first: while it has focus the text typed stays its own.
        QTest::mouseClick(name, Qt::LeftButton);
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, path);
        // An open completion list would take the Return key for itself, so it is closed before
        // Return is sent to accept the dialog.
        if (name->completer() && name->completer()->popup() && name->completer()->popup()->isVisible())
            QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
        QTest::keyClick(name, Qt::Key_Return);
    };

    QMenuBar *bar = window.menuBar();
    QAction *fileMenu = nullptr;
    // The menu is found by its visible text, as a user finds it, and clicked at the middle of its
    // place in the bar.
    for (QAction *action : bar->actions()) {
        if (action->text() == QStringLiteral("文件"))
            fileMenu = action;
    }
    QVERIFY(fileMenu);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu).center());
    QMenu *menu = fileMenu->menu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(window.open_action->text(), QStringLiteral("打开ROM"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window.open_action).center());
    // The callback holds references to local variables, so it must not outlive this function.
    m_catcher->onDialog = nullptr;

    // Exactly one dialog, with this title and filter; a second one or a different filter fails.
    QCOMPARE(dialogs, QStringList{QStringLiteral("打开 | GameBoy Advanced文件 (*.gba)")});
    MainWidget *main = window.centralWidget;
    QCOMPARE(main->pathLineEdit->text(), path);
    QCOMPARE(main->gameLabel->text(), QStringLiteral("密特罗德：零点任务"));
    QCOMPARE(main->stackWidget->currentWidget(), main->zeromissionWidget);
    QCOMPARE(SETTINGS().recentDir(), QFileInfo(path).absolutePath());

    ZeroMissionWidget *zm = main->zeromissionWidget;
    QCheckBox *box = zm->samusWidget->disableWallJump;
    QVERIFY(box->isVisible());
    // The style tells where the square of the box is. The middle of the whole widget could lie
    // beside the square and its text, where a click does nothing.
    QStyleOptionButton option;
    option.initFrom(box);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
    QVERIFY(box->isChecked());
    QTest::mouseClick(zm->hackButton, Qt::LeftButton);

    QCOMPARE(boxes(), QStringList());
    // One box was clicked, so one record may differ from the original and everything else must be
    // equal.
    QByteArray expected = image;
    fixtures::putPatched(expected, DisableWallJump);
    const QByteArray written = fixtures::readFile(path);
    QVERIFY2(written == expected, qPrintable(firstDifference(written, expected)));
    QCOMPARE(box->styleSheet(), RED);
}

void TestEndToEnd::refusals_data() {
    QTest::addColumn<bool>("fileReadOnly");
    QTest::newRow("read-only file") << true;
    QTest::newRow("read-only folder") << false;
}

// The file system refuses only an unprivileged user: CTest runs this again as one when run as root.
void TestEndToEnd::refusals() {
    // For root the permission bits would not stop the write, and both rows would fail for the
    // wrong reason.
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    QFETCH(bool, fileReadOnly);
    const QByteArray image = fixtures::recordImage();
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);
    QCheckBox *box = editor()->samusWidget->disableWallJump;
    box->setChecked(true);
    const QString folder = m_dir->path();
    // The folder keeps its execute bit because without it the file inside could not even be
    // reached. Each row takes the write permission from one of the two, and either one is enough
    // for a refusal.
    const auto readOnly =
        fileReadOnly ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(fileReadOnly ? path : folder, readOnly));

    hack();

    // Given back before any check can leave the function, so that the temporary folder can still
    // be deleted.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(boxes(), QStringList{REFUSED});
    // After a refused write the file, the image in memory and the marking all stay as they were,
    // and the listing below shows no half-written file. The box keeps its check, which the second
    // press needs.
    QCOMPARE(fixtures::readFile(path), image);
    QCOMPARE(*editor()->rom, image);
    QCOMPARE(box->styleSheet(), BLACK);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rom.gba")});
    // Nothing is lost: once the file may be written, the same press writes the edit.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    hack();
    QCOMPARE(boxes(), QStringList());
    QCOMPARE(fixtures::recordBytes(fixtures::readFile(path), DisableWallJump),
             fixtures::patchedBytes(DisableWallJump));
}

void TestEndToEnd::fileDeletedAfterTheLoad() {
    const QByteArray image = fixtures::recordImage();
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);
    // A missing file is no conflict, since there is nothing to overwrite: the whole image is
    // written again without a question. A different object at the path is treated as a change, as
    // the next tests show.
    QVERIFY(QFile::remove(path));
    editor()->samusWidget->disableWallJump->setChecked(true);
    hack();
    QCOMPARE(boxes(), QStringList());
    QByteArray expected = image;
    fixtures::putPatched(expected, DisableWallJump);
    QCOMPARE(fixtures::readFile(path), expected);
}

void TestEndToEnd::pathBecameADirectory() {
    const QByteArray image = fixtures::recordImage();
    const QString path = write(QStringLiteral("rom.gba"), image);
    open(path);
    // The path now leads to something that is not the opened file. It must be reported as changed,
    // not as a permission problem, and the directory must stay empty, hidden names included.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    QCheckBox *box = editor()->samusWidget->disableWallJump;
    box->setChecked(true);

    hack();

    QCOMPARE(boxes(), QStringList{CHANGED});
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QCOMPARE(*editor()->rom, image);
    QCOMPARE(box->styleSheet(), BLACK);
    // Nothing is lost: with the directory gone, the same press writes the file.
    QVERIFY(QDir().rmdir(path));
    hack();
    QCOMPARE(boxes(), QStringList());
    QCOMPARE(fixtures::recordBytes(fixtures::readFile(path), DisableWallJump),
             fixtures::patchedBytes(DisableWallJump));
}

// Each row names one way in which the path stops leading to the bytes that were read. Only the
// second is opened through a link; there the ROM itself stays the same and just the link moves.
void TestEndToEnd::changedSinceOpened_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a link to another file put in its place") << "link in place" << false;
    QTest::newRow("the link it was opened through pointed elsewhere") << "link repointed" << true;
    QTest::newRow("another file with other bytes renamed over it") << "renamed over" << false;
    QTest::newRow("written into by another program") << "written into" << false;
    QTest::newRow("written into, its time put back") << "time put back" << false;
    QTest::newRow("grown by another program") << "grown" << false;
    QTest::newRow("a FIFO in its place") << "fifo" << false;
}

// The file written is the file opened: whatever took its place or changed it since is left exactly
// as it is, and so are the image and the markings.
void TestEndToEnd::changedSinceOpened() {
    QFETCH(QString, change);
    QFETCH(bool, throughLink);
    const QByteArray image = fixtures::recordImage();
    const QString rom = write(QStringLiteral("rom.gba"), image);
    // Stands for a file that has nothing to do with the editor. In the link rows the path leads to
    // it, so a write that simply followed the path would overwrite it.
    const QString other = write(QStringLiteral("private.txt"), QByteArray("a private file of the user\n"));
    const QString link = m_dir->filePath(QStringLiteral("link.gba"));
    const auto symlink = [](const QString &target, const QString &at) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    if (throughLink)
        QVERIFY(symlink(rom, link));
    // The edit is made before the change from outside, so there is something to write when the
    // button is pressed.
    open(throughLink ? link : rom);
    QCOMPARE(m_main->stackWidget->currentWidget(), editor());
    QCheckBox *box = editor()->samusWidget->disableWallJump;
    box->setChecked(true);

    // A real change is seen by its time too, which the file system keeps to a few milliseconds.
    QThread::msleep(20);
    if (change == QLatin1String("link in place")) {
        QVERIFY(QFile::remove(rom));
        QVERIFY(symlink(other, rom));
    } else if (change == QLatin1String("link repointed")) {
        QVERIFY(QFile::remove(link));
        QVERIFY(symlink(other, link));
    } else if (change == QLatin1String("renamed over")) {
        // The same length with one byte inverted at 0x100, so the size gives no hint. rename()
        // puts it in place as a new file under the old name. This array hides the path of the same
        // name above.
        QByteArray other = image;
        other[0x100] = char(~other.at(0x100));
        const QString copy = write(QStringLiteral("copy.gba"), other);
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(rom).constData()), 0);
    } else if (change == QLatin1String("written into") || change == QLatin1String("grown")) {
        QFile file(rom);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // At the end of the image the seven bytes make the file longer; at 0x100 they replace
        // existing ones and the length stays the same.
        QVERIFY(file.seek(change == QLatin1String("grown") ? image.size() : 0x100));
        QCOMPARE(file.write("outside", 7), 7);
    } else if (change == QLatin1String("time put back")) {
        // As `touch -r` or a tool that keeps times does: only the change time still tells.
        struct stat st;
        // The times are read before the write, so that they can be put back afterwards.
        QCOMPARE(::stat(QFile::encodeName(rom).constData(), &st), 0);
        QFile file(rom);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(0x100));
        QCOMPARE(file.write("outside", 7), 7);
        // Closed before the times are set, because bytes still in the buffer would move the
        // modification time again when written.
        file.close();
        // Access and modification time can be set by a program. The change time cannot: setting
        // the others moves it forward, which leaves a trace.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(rom).constData(), times, 0), 0);
    } else if (change == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(rom));
        // Opening a FIFO waits for the other side unless told not to, so a write that opened it
        // blindly would hang here instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(rom).constData(), 0600), 0);
    }
    // Taken after the outside change and before the press, so the comparison below covers only
    // what the editor did.
    const QMap<QString, QString> before = folderState(m_dir->path());

    hack();

    QCOMPARE(boxes(), QStringList{CHANGED});
    QCOMPARE(folderState(m_dir->path()), before);
    QCOMPARE(*editor()->rom, image);
    QCOMPARE(box->styleSheet(), BLACK);
}

void TestEndToEnd::timesMovedOverTheSameBytes_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("chmod") << "chmod";
    QTest::newRow("touch") << "touch";
    QTest::newRow("the same bytes written in place") << "rewritten";
    // What a FAT32 or exFAT card does to an untouched file and its folder: new numbers, same bytes.
    QTest::newRow("a copy with the same bytes renamed over it") << "copy";
    QTest::newRow("its folder replaced by a copy") << "folder copy";
}

// Its times or numbers moved, but the file still holds exactly what was read: no change that a write
// would lose, and the next press writes too.
void TestEndToEnd::timesMovedOverTheSameBytes() {
    QFETCH(QString, change);
    const QByteArray image = fixtures::recordImage();
    // The file lives in a folder of its own so that one row can replace the folder as a whole.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("card")));
    const QString rom = write(QStringLiteral("card/rom.gba"), image);
    open(rom);
    QCheckBox *box = editor()->samusWidget->disableWallJump;
    box->setChecked(true);
    QThread::msleep(20);
    const QByteArray native = QFile::encodeName(rom);
    if (change == QLatin1String("chmod")) {
        QCOMPARE(::chmod(native.constData(), 0640), 0);
    } else if (change == QLatin1String("touch")) {
        // A null pointer for the times means the current time for both.
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), nullptr, 0), 0);
    } else if (change == QLatin1String("rewritten")) {
        // ReadWrite does not truncate, so the file is overwritten in place: it is the same file
        // with a new modification time.
        QFile file(rom);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(image), image.size());
    } else if (change == QLatin1String("copy")) {
        // The content is equal but the file is another one, with its own inode number.
        const QString copy = write(QStringLiteral("card/copy.gba"), image);
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), native.constData()), 0);
    } else {
        const QString card = m_dir->filePath(QStringLiteral("card"));
        // The old folder is moved aside, not deleted, until the copy exists. While both are there
        // they cannot share inode numbers, so the copy is certain to have new ones.
        QVERIFY(QDir(m_dir->path()).rename(QStringLiteral("card"), QStringLiteral("old card")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("card")));
        QVERIFY(!write(QStringLiteral("card/rom.gba"), image).isEmpty());
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("old card"))).removeRecursively());
    }

    hack();

    QCOMPARE(boxes(), QStringList());
    // None of the changes altered a byte, so there is no box and the file gets the edit as usual.
    QByteArray expected = image;
    fixtures::putPatched(expected, DisableWallJump);
    QCOMPARE(fixtures::readFile(rom), expected);
    QCOMPARE(box->styleSheet(), RED);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    // The mask removes the file type and keeps the permission bits: the mode set after the load
    // survives the write, 0640 in this row.
    if (change == QLatin1String("chmod"))
        QCOMPARE(int(st.st_mode & 07777), 0640);

    // A second edit without reloading. The first write gave the file new times, so the editor has
    // to remember the state it left behind, or its own write would look like a change from
    // outside.
    editor()->samusWidget->disableSpinJump->setChecked(true);
    hack();
    QCOMPARE(boxes(), QStringList());
    fixtures::putPatched(expected, DisableSpinJump);
    QCOMPARE(fixtures::readFile(rom), expected);
}

void TestEndToEnd::symbolicLinks_data() {
    QTest::addColumn<QStringList>("links"); // each a link to the next; the last to "rom.gba"
    QTest::addColumn<bool>("relative");
    QTest::newRow("link") << QStringList{"link.gba"} << false;
    QTest::newRow("relative link") << QStringList{"link.gba"} << true;
    QTest::newRow("link to a link") << QStringList{"outer.gba", "inner.gba"} << false;
}

// The link stays a link; the file it leads to is written.
void TestEndToEnd::symbolicLinks() {
    QFETCH(QStringList, links);
    QFETCH(bool, relative);
    const QByteArray image = fixtures::recordImage();
    const QString rom = write(QStringLiteral("rom.gba"), image);
    QString next = rom;
    // Goes from the last link to the first, since each needs its target's name. For outer and
    // inner, inner is made to lead to the ROM, then outer to inner, and next ends as outer.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        // A relative target is read from the folder the link is in, so the bare file name is
        // enough.
        const QString target = relative ? QFileInfo(next).fileName() : next;
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(m_dir->filePath(*link)).constData()),
                 0);
        next = m_dir->filePath(*link);
    }
    open(next);
    // The editor keeps the path as it was opened, not the one it resolves to.
    QCOMPARE(editor()->path, next);
    editor()->samusWidget->disableWallJump->setChecked(true);
    hack();

    QCOMPARE(boxes(), QStringList());
    // Replacing the file at the opened path would turn the link into a regular file, and the ROM
    // behind it would stay unedited.
    for (const QString &link : links)
        QVERIFY2(QFileInfo(m_dir->filePath(link)).isSymLink(), qPrintable(link));
    QByteArray expected = image;
    fixtures::putPatched(expected, DisableWallJump);
    QCOMPARE(fixtures::readFile(rom), expected);
    QStringList names = links;
    names << QStringLiteral("rom.gba");
    names.sort();
    // The links and the ROM are all there is, so no temporary file was left next to them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), names);
}

// Random record states, a few at a time from one image to the next and now and then all at once:
// every editor ends in one of the outcomes of the load table; now and then the image goes through a
// file, and a write without edits gives back the same file and the same editors.
void TestEndToEnd::randomImages() {
    // A fixed seed from the environment repeats a run. Otherwise it is drawn afresh, and failure
    // messages and the closing line print it for that purpose.
    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    auto image =
        std::make_shared<QByteArray>(unpatchedImage(MIN_ROM_SIZE + qsizetype(random.bounded(4096)), seed));
    const QString path = m_dir->filePath(QStringLiteral("random.gba"));
    SamusWidget *samus = editor()->samusWidget;

    // Puts one record into a random state, with fixed shares for each kind. A roll below 20 gives
    // an unpatched toggle, 20 to 44 a patched one, 45 to 54 a foreign one, 55 to 79 one with a
    // single odd byte, and from 80 a mixture.
    const auto scramble = [&](const PatchRecord &record) {
        QByteArray &bytes = *image;
        const auto byte = [&] { return char(random.bounded(256)); };
        const int roll = int(random.bounded(100));
        if (isToggle(record)) {
            const PatchList &patches = record.patches();
            if (roll < 20) {
                fixtures::putUnpatched(bytes, record);
            } else if (roll < 45) {
                // Of the rolls 20 to 44, those below 38 keep the first variable byte from 0 to 6;
                // the rest allow any byte, which also produces areas the list has no item for.
                fixtures::putPatched(bytes, record,
                                     {quint8(random.bounded(roll < 38 ? 7 : 256)),
                                      quint8(random.bounded(256)), quint8(random.bounded(256))});
            } else if (roll < 55) {
                fixtures::putForeign(bytes, record);
            } else if (roll < 80) {
                // Unpatched or patched but for one byte, a variable byte included.
                if (roll < 70)
                    fixtures::putUnpatched(bytes, record);
                else
                    fixtures::putPatched(bytes, record);
                std::vector<quint32> variables;
                for (const BytePatch &patch : patches) {
                    if (!patch.new_)
                        variables.push_back(patch.addr);
                }
                // If the record has variable bytes, half of the hits go to one of them; otherwise
                // any byte of the patch may be hit. The random byte can happen to equal the old
                // one, and the record then stays intact.
                bytes[!variables.empty() && random.bounded(2)
                          ? variables[random.bounded(quint32(variables.size()))]
                          : patches[random.bounded(quint32(patches.size()))].addr] = byte();
            } else {
                // Each byte its old, its new or any byte.
                for (const BytePatch &patch : patches) {
                    const int pick = int(random.bounded(3));
                    // A pick of 1 for a variable byte has no new value to use and falls through to
                    // a random byte.
                    bytes[patch.addr] = pick == 0                 ? char(patch.old)
                                        : pick == 1 && patch.new_ ? char(*patch.new_)
                                                                  : byte();
                }
            }
            return;
        }
        const ByteSetting &setting = record.setting();
        // A default in 30 of 100 cases and, if the record has a list, one of its options in 40.
        // Everything else is any byte, so lists also meet values they cannot show.
        if (roll < 30)
            bytes[setting.addr] = char(setting.default_value);
        else if (roll < 70 && setting.options)
            bytes[setting.addr] = char((*setting.options)[random.bounded(quint32(setting.options->size()))]);
        else
            bytes[setting.addr] = byte();
    };

    const int cases = 2500;
    for (int round = 0; round < cases; ++round) {
        const QString where = QStringLiteral("seed %1, case %2").arg(seed).arg(round);
        // True ten times in 2500 cases, the first included. In between, one to six records change,
        // so each image differs little from the one before and the editors start from varied
        // states.
        if (round % 250 == 0) {
            for (const auto &[widget, record] : data())
                scramble(*record);
        } else {
            for (int n = 1 + int(random.bounded(6)); n > 0; --n)
                scramble(*data()[int(random.bounded(quint32(data().size())))].second);
            // The start position, the one record with variable bytes, more often than its share.
            if (random.bounded(5) == 0)
                scramble(StartPos);
        }
        // Recorded before the load, because a foreign record leaves its editor with the value it
        // had.
        QStringList before;
        for (const auto &[widget, record] : data())
            before << valueOf(widget);

        // True for cases 74, 149 and so on, 33 times in all; the others hand the image straight to
        // the editor, which is much faster.
        const bool throughFile = round % 75 == 74;
        if (throughFile) {
            QVERIFY(fixtures::writeFile(path, *image));
            open(path);
        } else {
            editor()->load_file(image, path);
        }

        for (int i = 0; i < data().size(); ++i) {
            // The expectation is worked out from the image the editor holds, together with the
            // value noted before the load.
            const auto &[widget, record] = data()[i];
            const QString name = QString::fromUtf8(record->name) + QLatin1Char(' ');
            QVERIFY2(name + shownOf(widget) == name + expectedShown(*record, *editor()->rom, before[i]),
                     qPrintable(where + QStringLiteral(": ") + name + shownOf(widget) +
                                QStringLiteral(" != ") + expectedShown(*record, *editor()->rom, before[i])));
        }
        // Holds for a foreign start position too, whose box keeps its former check. The values are
        // compared only when the box is enabled and checked, since only then do they come from the
        // image.
        QCOMPARE(samus->startArea->isEnabled(), samus->startPos->isChecked());
        if (samus->startPos->isEnabled() && samus->startPos->isChecked()) {
            QCOMPARE(samus->startArea->currentText(), hex_text(quint8(image->at(StartArea.setting().addr))));
            QCOMPARE(samus->startDoor->text(), hex_text(quint8(image->at(StartDoor.setting().addr))));
            QCOMPARE(samus->startMusic->text(), hex_text(quint8(image->at(StartMusic.setting().addr))));
        }
        QVERIFY(editor()->hackButton->isEnabled());

        if (throughFile) {
            // Image and editor states are kept from before the press. Nothing was edited, so the
            // file must come out the same, and loading it again must not move any editor.
            const QByteArray loaded = *editor()->rom;
            const QStringList states = fixtures::editor_states(data());
            hack();
            QCOMPARE(boxes(), QStringList());
            const QByteArray written = fixtures::readFile(path);
            QVERIFY2(written == loaded,
                     qPrintable(where + QStringLiteral(": ") + firstDifference(written, loaded)));
            open(path);
            QCOMPARE(fixtures::editor_states(data()), states);
            *image = *editor()->rom;
        }
    }
    qInfo("seed %u: %d random images", seed, cases);
}

// Random files on the shell's road: any length, a signature intact, damaged or absent. The shell ends
// in one of its states and a recognised image reaches the editor whole.
void TestEndToEnd::randomFiles() {
    const quint32 seed = qEnvironmentVariableIsSet("VELMORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELMORA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QByteArray signatures[] = {fixtures::zeroMissionSignature(), fixtures::fusionSignature()};
    for (int round = 0; round < 60; ++round) {
        const QString where = QStringLiteral("seed %1, file %2").arg(seed).arg(round);
        // The signature occupies bytes 160 to 175, so a file of 176 bytes just holds it and one of
        // 175 lacks its last byte. The sizes around MIN_ROM_SIZE test the smallest image the
        // editor accepts.
        const qsizetype sizes[] = {qsizetype(random.bounded(400)),
                                   175,
                                   176,
                                   MIN_ROM_SIZE - 1,
                                   MIN_ROM_SIZE,
                                   MIN_ROM_SIZE + qsizetype(random.bounded(1 << 20))};
        const qsizetype size = sizes[random.bounded(6)];
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(random.bounded(256));
        const int kind = int(random.bounded(4)); // Zero Mission, Fusion, a damaged signature, none
        if (kind < 3 && size > 0xA0) {
            QByteArray signature = signatures[kind == 1 ? 1 : 0];
            // XOR with 1 to 255 always changes the byte; a zero would leave the signature intact.
            if (kind == 2)
                signature[random.bounded(16)] ^= char(1 + random.bounded(255));
            // Writes only as much of the signature as fits: 15 bytes for a file of 175. Inserting
            // all 16 would make the file longer than the size chosen above.
            bytes.replace(0xA0, qMin<qsizetype>(16, size - 0xA0),
                          signature.first(qMin<qsizetype>(16, size - 0xA0)));
        }
        // The name is new in every round, so setting the field always counts as a change and loads
        // the file.
        const QString path = write(QStringLiteral("file%1.gba").arg(round), bytes);
        m_main->pathLineEdit->setText(path);

        // The outcome is judged by the bytes actually there, not by the kind chosen, so short
        // files with a cut signature count as unrecognised.
        const QByteArray identifier = bytes.mid(0xA0, 16);
        const QStringList shown = boxes();
        if (identifier == signatures[0] && size >= MIN_ROM_SIZE) {
            QVERIFY2(shown.isEmpty(), qPrintable(where));
            QCOMPARE(m_main->stackWidget->currentWidget(), editor());
            QCOMPARE(editor()->path, path);
            QVERIFY(*editor()->rom == bytes);
            for (const auto &[widget, record] : data()) {
                const QString name = QString::fromUtf8(record->name) + QLatin1Char(' ');
                // section() keeps the first two words, such as "enabled color:red", and drops the
                // value: a foreign editor shows what it had before, which this test does not
                // record.
                QCOMPARE(name + shownOf(widget).section(QLatin1Char(' '), 0, 1),
                         name + expectedShown(*record, bytes, {}).section(QLatin1Char(' '), 0, 1));
            }
        } else if (identifier == signatures[1]) {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(QStringLiteral("敬请期待: ")), qPrintable(where));
            QCOMPARE(m_main->stackWidget->currentWidget(), m_main->blankWidget);
        } else {
            // Covers damaged, cut and absent signatures, and Zero Mission images that are too
            // short. Each gives exactly one error.
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(QStringLiteral("错误: ")), qPrintable(where));
            QCOMPARE(m_main->stackWidget->currentWidget(), m_main->fusionWidget);
            QVERIFY(m_main->gameLabel->text().isEmpty());
            // The hidden editor never holds the refused path.
            QVERIFY(editor()->path != path);
        }
        QFile::remove(path);
    }
}

// Creates the QApplication, which the widgets need and which is passed to MainWindow as qApp.
QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
