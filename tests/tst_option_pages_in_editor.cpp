/*
 * Runs three option pages inside the whole editor and checks both directions: what their editors
 * show after a ROM image is loaded, and which bytes come out when it is written. Each test derives
 * the image from the editor's own bindings, opens it through OpenedRom and then reads the widgets
 * or the written bytes. The expected output is built separately, by storing each unchecked toggle
 * into a copy of the image.
 */
#include "fixtures/opened_rom.h"
#include "fixtures/record_image.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/hud_widget.h"
#include "zeromission/pages/misc_widget.h"
#include "zeromission/pages/music_widget.h"
#include "zeromission/patch_engine.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QtTest>

using namespace Qt::StringLiterals;

// The HUD, music and miscellaneous pages as the editor loads and writes them.
namespace {

// The order gives the page numbers of the data table: 0, 1 and 2. The pointers lead into the
// editor, so the list may not outlive it.
QList<const PageBinding *> late_pages(const ZeroMissionWidget &editor) {
    return {&editor.hudWidget->data, &editor.musicWidget->data, &editor.miscWidget->data};
}

// The three pages' records patched; the two records that no page edits hold bytes that are not
// their unpatched ones (a foreign toggle, a byte value off its default).
QByteArray patched_image(const ZeroMissionWidget &editor) {
    // Only the bindings of the editor are read, so this works before any ROM is opened, and both
    // tests call it at that point.
    QByteArray rom = fixtures::recordImage();
    for (const PageBinding *data : late_pages(editor)) {
        for (const auto &[widget, record] : *data)
            fixtures::putPatched(rom, *record);
    }
    fixtures::putForeign(rom, zeromission_data::MissileDoorsOnlyMissile);
    fixtures::putPatched(rom, zeromission_data::BlueShipEvent);
    return rom;
}

} // namespace

class TestOptionPagesInEditor : public QObject {
    Q_OBJECT
private slots:
    void patchedImageLoadsCheckedAndRed_data();
    void patchedImageLoadsCheckedAndRed();
    void uncheckingAllWritesTheOldBytes();
};

void TestOptionPagesInEditor::patchedImageLoadsCheckedAndRed_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("bindings");
    // The counts are fixed numbers so that an editor missing from a page fails the test instead of
    // just shortening the loop.
    QTest::newRow("HUD") << 0 << 9;
    QTest::newRow("music") << 1 << 11;
    QTest::newRow("misc") << 2 << 26;
}

void TestOptionPagesInEditor::patchedImageLoadsCheckedAndRed() {
    QFETCH(int, page);
    QFETCH(int, bindings);
    fixtures::OpenedRom opened;
    const ZeroMissionWidget &editor = opened.editor;
    const QByteArray image = patched_image(editor);
    opened.open(image);

    const PageBinding &data = *late_pages(editor).at(page);
    QCOMPARE(data.size(), bindings);
    for (const auto &[widget, record] : data) {
        const QByteArray name(record->name);
        QVERIFY2(widget->isEnabled(), name);
        // Red marks a value that differs from the unpatched one, for boxes and hex fields alike.
        QCOMPARE(widget->styleSheet(), u"color:red"_s);
        if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            QVERIFY2(box->isChecked(), name);
        } else {
            auto *field = qobject_cast<HexSpinBox *>(widget);
            // An editor that is not a check box has to be a hex field; any other kind fails here.
            QVERIFY2(field, name);
            QCOMPARE(field->text(), patch_engine::hex_text(fixtures::changedByte(*record)));
        }
    }
}

void TestOptionPagesInEditor::uncheckingAllWritesTheOldBytes() {
    fixtures::OpenedRom opened;
    const ZeroMissionWidget &editor = opened.editor;
    const QByteArray image = patched_image(editor);
    opened.open(image);

    QByteArray expected = image;
    for (const PageBinding *data : late_pages(editor)) {
        for (const auto &[widget, record] : *data) {
            if (auto *box = qobject_cast<QCheckBox *>(widget)) {
                box->setChecked(false);
                // The box and the expected bytes are changed in the same step. Hex fields are
                // skipped, so their patched bytes stay in expected.
                patch_engine::store_toggle(expected, record->patches(), false);
            }
        }
    }
    QCOMPARE(opened.hack(), QStringList());

    const QByteArray written = opened.written();
    // No page edits these two: their bytes stay as the image had them.
    QCOMPARE(zeromission_data::MissileDoorsOnlyMissile.patches().front().addr, 0x345CB4u);
    QCOMPARE(zeromission_data::BlueShipEvent.setting().addr, 0x4AFE6u);
    for (const PatchRecord *unowned :
         {&zeromission_data::MissileDoorsOnlyMissile, &zeromission_data::BlueShipEvent}) {
        // Without this difference, the next comparison could not tell bytes that were left alone
        // from bytes that were reset.
        QVERIFY(fixtures::recordBytes(image, *unowned) != fixtures::unpatchedBytes(*unowned));
        QCOMPARE(fixtures::recordBytes(written, *unowned), fixtures::recordBytes(image, *unowned));
    }
    // Boxes back to the old bytes, fields kept at the bytes they loaded, nothing else changed.
    QCOMPARE(written, expected);
    for (const PageBinding *data : late_pages(editor)) {
        for (const auto &[widget, record] : *data) {
            const bool box = qobject_cast<QCheckBox *>(widget);
            // After the write the boxes match the old bytes and turn black, while the fields still
            // hold changed values and stay red.
            QCOMPARE(widget->styleSheet(), box ? u"color:black"_s : u"color:red"_s);
        }
    }
}

QTEST_MAIN(TestOptionPagesInEditor)
#include "tst_option_pages_in_editor.moc"
