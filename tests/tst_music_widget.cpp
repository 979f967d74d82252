/*
 * Checks the music page by itself: its groups, editors and bindings are compared with one expected
 * table, and its editors are then driven from code and by key clicks. Each test builds a fresh
 * MusicWidget, so no edit carries over to the next one. The table's rows and page.data share one
 * order, which lets a test pick out an editor's state by its row number.
 */
#include "fixtures/editor_states.h"
#include "fixtures/page_table.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/music_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QtTest>

using namespace Qt::StringLiterals;
using fixtures::EditorKind;

namespace {

// An editor row names its group by title, so the titles must match between the two lists. Counting
// from 0, row 8 is MechaFightSong, the index that editingChangesNothingElse relies on.
const fixtures::PageTable MUSIC_PAGE = {
    {
        {u"宇宙海盗"_s, 0, 1},
        {u"头目"_s, 0, 2},
        {u"其他"_s, 0, 3},
    },
    {
        {u"宇宙海盗"_s, EditorKind::CheckBox, u"警报音乐不播放"_s, u"PirateAlarmMusicNoPlay"_s, 1},
        {u"宇宙海盗"_s, EditorKind::HexField, u"海盗警报音乐"_s, u"PirateAlarmSong"_s, 2},
        {u"宇宙海盗"_s, EditorKind::HexField, u"最终逃亡音乐"_s, u"FinalEscapeSong"_s, 3},
        {u"头目"_s, EditorKind::HexField, u"Ridley战斗音乐"_s, u"RidleyFightSong"_s, 4},
        {u"头目"_s, EditorKind::HexField, u"Deorem战斗音乐"_s, u"DeoremFightSong"_s, 5},
        {u"头目"_s, EditorKind::HexField, u"Deorem死亡音乐"_s, u"DeoremDiesSong"_s, 6},
        {u"头目"_s, EditorKind::HexField, u"鸟人守卫音乐"_s, u"RuinTestSong"_s, 7},
        {u"头目"_s, EditorKind::HexField, u"鸟人守卫动画音乐"_s, u"RuinTestCutsceneSong"_s, 8},
        {u"头目"_s, EditorKind::HexField, u"机械Ridley战斗音乐"_s, u"MechaFightSong"_s, 9},
        {u"其他"_s, EditorKind::HexField, u"欢迎界面音乐"_s, u"TitleScreenSong"_s, 10},
        {u"其他"_s, EditorKind::HexField, u"文件选择音乐"_s, u"FileSelectSong"_s, 11},
    },
    {1, 10, 0, 11},
};

} // namespace

class TestMusicWidget : public QObject {
    Q_OBJECT
private slots:
    void matchesItsTable();
    void boundToTheTableRecords();
    void finalEscapeSongIsAPirateRow();
    void fieldsTakeTwoHexDigits();
    void editingChangesNothingElse();
    void parentIsKept();
};

void TestMusicWidget::matchesItsTable() {
    QWidget parent;
    MusicWidget page(&parent);
    // All differences are gathered first and printed together, so one run shows every row that is
    // off.
    const QStringList mismatches = fixtures::page_mismatches(&page, page.data, MUSIC_PAGE);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

void TestMusicWidget::boundToTheTableRecords() {
    MusicWidget page;
    QCOMPARE(page.data.first().first, page.pirateAlarmMusicNoPlay);
    // Addresses are compared, not contents: a binding has to hold the record from zeromission_data
    // itself.
    QCOMPARE(page.data.first().second, &zeromission_data::PirateAlarmMusicNoPlay);
    QCOMPARE(page.data.last().first, page.fileSelectSong);
    QCOMPARE(page.data.last().second, &zeromission_data::FileSelectSong);
}

void TestMusicWidget::finalEscapeSongIsAPirateRow() {
    MusicWidget page;
    QCOMPARE(page.finalEscapeSong->parentWidget(), static_cast<QWidget *>(page.spacePirateGroup));
}

void TestMusicWidget::fieldsTakeTwoHexDigits() {
    MusicWidget page;
    for (HexSpinBox *field : page.findChildren<HexSpinBox *>()) {
        QCOMPARE(field->text(), QString());
        // The third key is refused: typing a, 0, b leaves a0.
        QTest::keyClicks(field, u"a0b"_s);
        QCOMPARE(field->text(), u"a0"_s);
    }
}

void TestMusicWidget::editingChangesNothingElse() {
    MusicWidget page;
    QStringList before = fixtures::editor_states(page.data);
    page.pirateAlarmMusicNoPlay->setChecked(true);
    // Row 0 is taken over from the edited page, so the comparison below tests that the other ten
    // rows stayed the same.
    before[0] = fixtures::editor_states(page.data).at(0);
    QCOMPARE(fixtures::editor_states(page.data), before);
    QTest::keyClicks(page.mechaFightSong, u"1f"_s);
    before[8] = fixtures::editor_states(page.data).at(8);
    QCOMPARE(fixtures::editor_states(page.data), before);
    // Typing alone gives the field no colour.
    QCOMPARE(page.mechaFightSong->styleSheet(), QString());
}

void TestMusicWidget::parentIsKept() {
    QWidget parent;
    auto *page = new MusicWidget(&parent);
    QCOMPARE(page->parentWidget(), &parent);
}

QTEST_MAIN(TestMusicWidget)
#include "tst_music_widget.moc"
