/*
 * Tests the page on its own, where three start-position editors follow a check box, and inside an
 * opened ROM, where a record is loaded into them and written back. The ROM tests build an image
 * from the fixtures, open it, change the page, call hack() and compare bytes. They compare whole
 * images, so a stray change outside the record fails as well. The box's colour shows the outcome:
 * red after a patched load or write, black once the old bytes are written or a foreign record is
 * met.
 */
#include "fixtures/modal_catcher.h"
#include "fixtures/opened_rom.h"
#include "fixtures/page_table.h"
#include "fixtures/record_image.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

constexpr auto Box = EditorKind::CheckBox;
constexpr auto Hex = EditorKind::HexField;
constexpr auto List = EditorKind::List;

// The page as its tables give it: groups by column, top to bottom; editors by group and form row.
const fixtures::PageTable SAMUS{
    {
        {u"跳跃"_s, 0, 1},
        {u"变球"_s, 0, 3},
        {u"出生点"_s, 0, 5},
        {u"初始道具"_s, 1, 6},
        {u"受伤"_s, 1, 2},
        {u"强力抓"_s, 1, 4},
        {u"其他"_s, 1, 7},
    },
    {
        {u"跳跃"_s, Box, u"禁用蹬墙跳"_s, u"DisableWallJump"_s, 1},
        {u"跳跃"_s, Hex, u"蹬墙跳X轴限制"_s, u"WalljumpXTime"_s, 2},
        {u"跳跃"_s, Box, u"跳跃无旋转"_s, u"DisableSpinJump"_s, 3},
        {u"跳跃"_s, Box, u"空间跳无延迟"_s, u"SpaceJumpNoDelay"_s, 4},
        {u"跳跃"_s, Hex, u"空间跳间隔时间"_s, u"SpaceJumpDelayTime"_s, 5},
        {u"跳跃"_s, Box, u"无重力服开启水中空间跳"_s, u"SpaceJumpUnderwater"_s, 6},
        {u"变球"_s, Box, u"解除变球直接站立"_s, u"UnmorphStandAllUp"_s, 9},
        {u"变球"_s, Box, u"炸弹会晃动屏幕并且使敌人掉落"_s, u"BombShakeEnemyFall"_s, 10},
        {u"出生点"_s, Box, u"改变出生点并关闭睁眼动画"_s, u"StartPos"_s, 15},
        {u"出生点"_s, List, u"初始区域"_s, {}, 0},
        {u"出生点"_s, Hex, u"初始位置（门ID）"_s, {}, 0},
        {u"出生点"_s, Hex, u"初始背景音乐"_s, {}, 0},
        {u"初始道具"_s, Hex, u"初始能量"_s, u"StartEnergy"_s, 16},
        {u"初始道具"_s, Hex, u"初始导弹"_s, u"StartMissile"_s, 17},
        {u"初始道具"_s, Hex, u"初始超级导弹"_s, u"StartSuperMissile"_s, 18},
        {u"初始道具"_s, Hex, u"初始超级炸弹"_s, u"StartPowerBomb"_s, 19},
        {u"受伤"_s, Hex, u"无敌时间"_s, u"InvincibilityTime"_s, 7},
        {u"受伤"_s, Box, u"不打断加速器蓄力状态"_s, u"ResetsShinesparkTimer"_s, 8},
        {u"强力抓"_s, Box, u"开局强力抓"_s, u"PowerGripWork"_s, 12},
        {u"强力抓"_s, Box, u"超级炸弹引爆时不会从墙角掉落"_s, u"GripPowerBomb"_s, 13},
        {u"其他"_s, Box, u"无重力服开启水中团身攻击"_s, u"ScrewAttackUnderwater"_s, 11},
        {u"其他"_s, Box, u"Samus speed no longer added to projectile speed like in SM"_s, u"SpeedNoAdd"_s,
         14},
    },
    {12, 9, 1, 19},
};

// What the three start-position editors show, and whether each is enabled.
QStringList start_editors(const SamusWidget &page) {
    const auto shown = [](const QWidget *editor, const QString &text) {
        return (editor->isEnabled() ? u"enabled "_s : u"disabled "_s) + text;
    };
    // The order area, door, music is also the order of the record's three variable bytes. Bytes 03
    // 1a 00 read here as "3", "1a" and "0": hexadecimal, lower case, no leading zero.
    return {shown(page.startArea, page.startArea->currentText()),
            shown(page.startDoor, page.startDoor->text()), shown(page.startMusic, page.startMusic->text())};
}

// The start-position editors after loading patched_start_pos().
const QStringList EDITORS_OF_THE_PATCHED_IMAGE = {u"enabled 3"_s, u"enabled 1a"_s, u"enabled 0"_s};

// An image with every record unpatched but `StartPos`, patched with area 3, door 0x1a and music 0.
QByteArray patched_start_pos() {
    // The patch goes on top of the plain image, so taking it out again must give recordImage()
    // exactly; the test of the unchecked box compares with that.
    QByteArray image = fixtures::recordImage();
    fixtures::putPatched(image, zeromission_data::StartPos, {0x03, 0x1a, 0x00});
    return image;
}

} // namespace

// Each test builds its own page or opened ROM, so no state passes from one to the next and any of
// them can run alone.
class TestSamusWidget : public QObject {
    Q_OBJECT
private slots:
    void pageMatchesItsTable();
    void startPositionEditorsStartDisabledWithTheirFirstValues();
    void startPositionEditorsFollowTheBox_data();
    void startPositionEditorsFollowTheBox();
    void startPositionEditorsKeepTheirContents();

    // Through the editor: load and write of the start position.
    void patchedStartPositionLoadsIntoTheEditors();
    void uncheckedStartPositionWritesTheOldBytes();
    void checkedStartPositionWritesTheEditorsBytes();
    void emptiedStartDoorRefusesTheWrite();
    void foreignStartPositionAfterAPatchedOneIsLeftAlone();
};

void TestSamusWidget::pageMatchesItsTable() {
    QWidget editor;
    // Owned by `editor` through its parent, hence no delete.
    auto *page = new SamusWidget(&editor);
    QCOMPARE(page->parentWidget(), &editor);
    // Mismatches come as a list and are printed one per line, so one failed run shows them
    // together. Index 14 of `data`, checked next, is the entry the table numbers 15.
    const QStringList mismatches = fixtures::page_mismatches(page, page->data, SAMUS);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
    // The editor reaches these four by name: they must be the laid-out editors.
    QCOMPARE(page->data.at(14).first, page->startPos);
    // These three have no record name in the table, so their place is checked through the group
    // box that holds them.
    QCOMPARE(page->startArea->parentWidget(), page->startPosGroup);
    QCOMPARE(page->startDoor->parentWidget(), page->startPosGroup);
    QCOMPARE(page->startMusic->parentWidget(), page->startPosGroup);
}

void TestSamusWidget::startPositionEditorsStartDisabledWithTheirFirstValues() {
    SamusWidget page;
    QVERIFY(!page.startPos->isChecked());
    QVERIFY(!page.startArea->isEnabled());
    QVERIFY(!page.startDoor->isEnabled());
    QVERIFY(!page.startMusic->isEnabled());
    // Comparing the whole list checks count and order too: seven areas, "0" to "6".
    QStringList items;
    for (int i = 0; i < page.startArea->count(); ++i)
        items << page.startArea->itemText(i);
    QCOMPARE(items, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    QCOMPARE(page.startArea->currentText(), u"0"_s);
    // In a box that is not editable, setCurrentText() selects a matching item and ignores other
    // text, so the area stays one of the seven.
    QVERIFY(!page.startArea->isEditable());
    // Not blank, so a write is possible before any load has filled them.
    QCOMPARE(page.startDoor->text(), u"0"_s);
    QCOMPARE(page.startMusic->text(), u"0"_s);
}

// The middle row fixes the rule: the editors are off for Unchecked only, and a partly checked box
// counts as on.
void TestSamusWidget::startPositionEditorsFollowTheBox_data() {
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("checked") << Qt::Checked << true;
    QTest::newRow("partially checked") << Qt::PartiallyChecked << true;
    QTest::newRow("unchecked again") << Qt::Unchecked << false;
}

void TestSamusWidget::startPositionEditorsFollowTheBox() {
    QFETCH(Qt::CheckState, state);
    QFETCH(bool, enabled);
    SamusWidget page;
    page.startPos->setTristate(true);
    // Start from the opposite state, so that the change under test is a real one.
    page.startPos->setCheckState(enabled ? Qt::Unchecked : Qt::Checked);
    // For "unchecked again" the call above was a real change, from the initial Unchecked to
    // Checked. In the other two rows the box was already unchecked, and this confirms the starting
    // point.
    QCOMPARE(page.startArea->isEnabled(), !enabled);
    page.startPos->setCheckState(state);
    QCOMPARE(page.startArea->isEnabled(), enabled);
    QCOMPARE(page.startDoor->isEnabled(), enabled);
    QCOMPARE(page.startMusic->isEnabled(), enabled);
    // The box itself is left alone, and disabling it changes nothing on the three.
    page.startPos->setDisabled(true);
    QCOMPARE(page.startPos->checkState(), state);
    QCOMPARE(page.startArea->isEnabled(), enabled);
    QCOMPARE(page.startMusic->isEnabled(), enabled);
}

void TestSamusWidget::startPositionEditorsKeepTheirContents() {
    SamusWidget page;
    page.startPos->setChecked(true);
    page.startArea->setCurrentText(u"3"_s);
    page.startDoor->setText(u"1A"_s);
    page.startMusic->clear();
    // Going through the disabled state must neither reset nor tidy the editors: "1A" keeps its
    // capital letter.
    page.startPos->setChecked(false);
    page.startPos->setChecked(true);
    QCOMPARE(page.startArea->currentText(), u"3"_s);
    QCOMPARE(page.startDoor->text(), u"1A"_s);
    // An emptied field stays empty: the page brings back no "0".
    QCOMPARE(page.startMusic->text(), QString());
    // Colour comes with a load or a write. Neither has run here, so toggling alone must leave the
    // style sheets empty.
    QVERIFY(page.startPos->styleSheet().isEmpty());
    QVERIFY(page.startDoor->styleSheet().isEmpty());
}

void TestSamusWidget::patchedStartPositionLoadsIntoTheEditors() {
    fixtures::OpenedRom rom;
    rom.open(patched_start_pos());
    SamusWidget &page = *rom.editor.samusWidget;
    QVERIFY(page.startPos->isEnabled());
    QVERIFY(page.startPos->isChecked());
    QCOMPARE(page.startPos->styleSheet(), u"color:red"_s);
    QCOMPARE(start_editors(page), EDITORS_OF_THE_PATCHED_IMAGE);
}

void TestSamusWidget::uncheckedStartPositionWritesTheOldBytes() {
    fixtures::OpenedRom rom;
    rom.open(patched_start_pos());
    SamusWidget &page = *rom.editor.samusWidget;
    // The editors still hold 3, 1a and 0 after this. The write must go by the box and leave those
    // values out.
    page.startPos->setChecked(false);
    QVERIFY(!page.startArea->isEnabled());
    rom.editor.hack();

    // All 24 bytes go back, the three variable ones included; nothing else changes.
    QCOMPARE(rom.written(), fixtures::recordImage());
    // The image in memory must agree with the file after a write.
    QCOMPARE(*rom.editor.rom, rom.written());
    QCOMPARE(page.startPos->styleSheet(), u"color:black"_s);
}

void TestSamusWidget::checkedStartPositionWritesTheEditorsBytes() {
    fixtures::OpenedRom rom;
    rom.open(fixtures::recordImage());
    SamusWidget &page = *rom.editor.samusWidget;
    QVERIFY(page.startPos->isEnabled());
    QVERIFY(!page.startPos->isChecked());
    QVERIFY(!page.startDoor->isEnabled());

    page.startPos->setChecked(true);
    QVERIFY(page.startDoor->isEnabled());
    // Text is read as hexadecimal in either case: "2B" must become 0x2b and the single digit "7"
    // must become 0x07.
    page.startArea->setCurrentText(u"5"_s);
    page.startDoor->setText(u"2B"_s);
    page.startMusic->setText(u"7"_s);
    rom.editor.hack();

    QByteArray expected = fixtures::recordImage();
    fixtures::putPatched(expected, zeromission_data::StartPos, {0x05, 0x2b, 0x07});
    QCOMPARE(rom.written(), expected);
    // The same record again, cut out of the written file and set against patchedBytes(), so the
    // test does not rest on putPatched() alone.
    QCOMPARE(fixtures::recordBytes(rom.written(), zeromission_data::StartPos),
             fixtures::patchedBytes(zeromission_data::StartPos, {0x05, 0x2b, 0x07}));
    QCOMPARE(page.startPos->styleSheet(), u"color:red"_s);
}

void TestSamusWidget::emptiedStartDoorRefusesTheWrite() {
    fixtures::OpenedRom rom;
    rom.open(patched_start_pos());
    SamusWidget &page = *rom.editor.samusWidget;
    page.startPos->setChecked(false);
    page.startDoor->clear();
    // The box is unchecked, so the field is disabled: it counts all the same.
    QVERIFY(!page.startDoor->isEnabled());
    // Taken after the edits and just before hack(), so a difference can only come from the refused
    // write.
    const QByteArray before = *rom.editor.rom;

    // Has to exist before hack(), because a modal message box blocks until something closes it.
    fixtures::ModalCatcher catcher;
    rom.editor.hack();

    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes.first().title, u"错误"_s);
    QCOMPARE(catcher.boxes.first().text, u"请填入数值"_s);
    // The refusal covers the whole write: the unchecked box asks for the old bytes, yet the file
    // stays patched and the box keeps the red of the load.
    QCOMPARE(rom.written(), patched_start_pos());
    QCOMPARE(*rom.editor.rom, before);
    QCOMPARE(page.startPos->styleSheet(), u"color:red"_s);
}

void TestSamusWidget::foreignStartPositionAfterAPatchedOneIsLeftAlone() {
    fixtures::OpenedRom rom;
    rom.open(patched_start_pos());
    // Taken before the second open() and used after it, so loading another image must keep the
    // same page object.
    SamusWidget &page = *rom.editor.samusWidget;

    QByteArray foreign = fixtures::recordImage();
    // Values unlike the first image's 03 1a 00, so the editors would show it if this load touched
    // them.
    fixtures::putPatched(foreign, zeromission_data::StartPos, {0x01, 0x02, 0x03});
    // Applied last and checked by its result: a record left as an ordinary patched one would load
    // normally, and the test would prove nothing.
    QVERIFY(fixtures::putForeign(foreign, zeromission_data::StartPos));
    rom.open(foreign);

    QVERIFY(!page.startPos->isEnabled());
    // The check mark is left over from the first image; the foreign record only disables the box
    // and turns it black.
    QVERIFY(page.startPos->isChecked());
    QCOMPARE(page.startPos->styleSheet(), u"color:black"_s);
    // Still enabled, still showing the first image's bytes.
    QCOMPARE(start_editors(page), EDITORS_OF_THE_PATCHED_IMAGE);

    // An edit the write must ignore. Box checked and field enabled would normally send 0x44 to the
    // file, but the disabled box keeps the record out.
    page.startDoor->setText(u"44"_s);
    rom.editor.hack();
    QCOMPARE(rom.written(), foreign);
    QCOMPARE(page.startPos->styleSheet(), u"color:black"_s);
}

// Makes a main() with the application object that widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSamusWidget)
#include "tst_samus_widget.moc"
