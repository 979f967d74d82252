/*
 * Checks the ROM images that the fixtures build from the patch records, byte by byte and through
 * the patch engine's own reading of them. One base image is made before the tests and kept in
 * m_base; a test that changes bytes works on a copy of it. The data-driven tests take one row per
 * record and bring that record into its patched state, back again, and into a foreign one. After a
 * change the image is also compared with the one before it, so a stray write outside the record
 * shows up as well as a wrong byte inside it.
 */
#include "fixtures/record_image.h"
#include "zeromission/patch_engine.h"
#include "zeromission/zeromission_data.h"

#include <QtTest>
#include <set>

using patch_engine::ToggleState;

namespace {

// The offsets a record touches.
std::set<qsizetype> offsetsOf(const PatchRecord &record) {
    std::set<qsizetype> offsets;
    // The variant decides the shape: a patch list gives one offset per patch, while a record of
    // the other kind has a single address in its setting.
    if (std::holds_alternative<PatchList>(record.values))
        for (const BytePatch &patch : record.patches())
            offsets.insert(patch.addr);
    else
        offsets.insert(record.setting().addr);
    return offsets;
}

// Offsets at which two images differ.
std::set<qsizetype> differences(const QByteArray &a, const QByteArray &b) {
    std::set<qsizetype> out;
    // Each mismatch call resumes one byte past the last difference. For 1 2 3 4 against 1 9 3 8 it
    // stops at offset 1, then at 3, and the set is {1, 3}. The walk ends with the shorter image,
    // so a tail that one image has alone is not reported.
    auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    while (x != a.end() && y != b.end()) {
        out.insert(x - a.begin());
        std::tie(x, y) = std::mismatch(x + 1, a.end(), y + 1, b.end());
    }
    return out;
}

bool isToggle(const PatchRecord &record) {
    return std::holds_alternative<PatchList>(record.values);
}

} // namespace

class TestRecordImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRecordUnpatched();
    void sizesAndHeader();
    void patched_data();
    void patched();
    void foreign_data();
    void foreign();
    void startPosVariables();
    void changedByte();

private:
    // Built once for all tests and not written to afterwards; QByteArray shares its data until a
    // copy is changed, so taking a copy per row is cheap.
    QByteArray m_base;
};

void TestRecordImage::initTestCase() {
    m_base = fixtures::recordImage();
}

void TestRecordImage::everyRecordUnpatched() {
    // Holds only if no two records disagree about a byte they share.
    for (const PatchRecord *record : zeromission_data::records()) {
        QCOMPARE(fixtures::recordBytes(m_base, *record), fixtures::unpatchedBytes(*record));
        if (isToggle(*record))
            QVERIFY2(patch_engine::toggle_state(m_base, record->patches()) == ToggleState::Unpatched,
                     record->name);
        else if (record->data_type == ByteChoice)
            QVERIFY2(patch_engine::choice_index(m_base, record->setting()).has_value(), record->name);
    }
}

void TestRecordImage::sizesAndHeader() {
    QCOMPARE(m_base.size(), fixtures::EIGHT_MIB);
    QCOMPARE(m_base.mid(fixtures::SIGNATURE_OFFSET, 16), fixtures::zeroMissionSignature());
    // The whole 0xC0-byte header is compared, not just the signature, so a record that put a byte
    // in there would fail here.
    QCOMPARE(m_base.left(0xC0), fixtures::image(0xC0, fixtures::zeroMissionSignature()));

    // The second image has the smallest size accepted and a 0xFF fill, which shows that the
    // records still fit and that the fill argument reaches the bytes between them.
    const QByteArray smallest = fixtures::recordImage(zeromission_data::MIN_ROM_SIZE, char(0xFF));
    QCOMPARE(smallest.size(), zeromission_data::MIN_ROM_SIZE);
    QCOMPARE(fixtures::at(smallest, 0x40E061), quint8(0x25)); // RidleyCheckEvent's default
    QCOMPARE(fixtures::at(smallest, 0x3459BC), quint8(0xFF)); // no record's byte
    // The fill stays everywhere but at the records' own offsets.
    std::set<qsizetype> owned;
    for (const PatchRecord *record : zeromission_data::records()) {
        QCOMPARE(fixtures::recordBytes(smallest, *record), fixtures::unpatchedBytes(*record));
        const std::set<qsizetype> own = offsetsOf(*record);
        owned.insert(own.begin(), own.end());
    }
    // The reference has the same size, signature and fill but no records, so what differs was
    // written for a record.
    const std::set<qsizetype> changed = differences(
        fixtures::image(zeromission_data::MIN_ROM_SIZE, fixtures::zeroMissionSignature(), char(0xFF)),
        smallest);
    // A subset is asked for, not equality: a record byte whose unpatched value is 0xFF equals the
    // fill and gives no difference.
    QVERIFY(std::includes(owned.begin(), owned.end(), changed.begin(), changed.end()));
}

void TestRecordImage::patched_data() {
    QTest::addColumn<QString>("name");
    // The row carries the name rather than the record, and the test looks the record up again by
    // it. The names must therefore be unique.
    for (const PatchRecord *record : zeromission_data::records())
        QTest::newRow(record->name) << QString::fromLatin1(record->name);
}

void TestRecordImage::patched() {
    QFETCH(QString, name);
    const PatchRecord &record = zeromission_data::record(name);
    QByteArray image = m_base;
    fixtures::putPatched(image, record);
    QCOMPARE(fixtures::recordBytes(image, record), fixtures::patchedBytes(record));
    // Only the record's own bytes change.
    const std::set<qsizetype> changed = differences(m_base, image);
    const std::set<qsizetype> own = offsetsOf(record);
    QVERIFY(std::includes(own.begin(), own.end(), changed.begin(), changed.end()));

    if (isToggle(record)) {
        QCOMPARE(patch_engine::toggle_state(image, record.patches()), ToggleState::Patched);
    } else {
        const quint8 byte = fixtures::at(image, record.setting().addr);
        // For a single-byte record, patched means a value other than the default; a ByteChoice
        // must moreover still hold one of its listed choices.
        QVERIFY(byte != record.setting().default_value);
        if (record.data_type == ByteChoice)
            QVERIFY(patch_engine::choice_index(image, record.setting()).has_value());
    }
    // Going back must restore the complete image, not just bring the record's state back to
    // unpatched.
    fixtures::putUnpatched(image, record);
    QCOMPARE(image, m_base);
}

void TestRecordImage::foreign_data() {
    patched_data();
}

void TestRecordImage::foreign() {
    QFETCH(QString, name);
    const PatchRecord &record = zeromission_data::record(name);
    // The foreign byte is tried from both states, since it must fit neither the unpatched nor the
    // patched bytes.
    for (bool fromPatched : {false, true}) {
        QByteArray image = m_base;
        if (fromPatched)
            fixtures::putPatched(image, record);
        const QByteArray before = image;
        const std::optional<quint32> changed = fixtures::putForeign(image, record);
        // A ByteValue record has no foreign state: putForeign returns no offset and must leave the
        // image as it was.
        if (record.data_type == ByteValue) {
            QVERIFY(!changed);
            QCOMPARE(image, before);
            continue;
        }
        QVERIFY(changed);
        // Exactly one byte may change, at the offset returned. For a toggle with several patches
        // this also shows that a single wrong byte is enough for Foreign.
        QCOMPARE(differences(before, image), std::set<qsizetype>{qsizetype(*changed)});
        if (isToggle(record))
            QCOMPARE(patch_engine::toggle_state(image, record.patches()), ToggleState::Foreign);
        else
            QVERIFY(!patch_engine::choice_index(image, record.setting()).has_value());
    }
}

void TestRecordImage::startPosVariables() {
    const PatchRecord &startPos = zeromission_data::StartPos;
    QByteArray image = m_base;
    // The three variables land at separate offsets, and the byte at 0x60F5C between the patch's
    // others stays 0x06. The toggle must still read as Patched with these values in place.
    fixtures::putPatched(image, startPos, {0x03, 0x2A, 0x0E});
    QCOMPARE(fixtures::at(image, 0x60F5E), quint8(0x03));
    QCOMPARE(fixtures::at(image, 0x60F62), quint8(0x2A));
    QCOMPARE(fixtures::at(image, 0x60F70), quint8(0x0E));
    QCOMPARE(fixtures::at(image, 0x60F5C), quint8(0x06));
    QCOMPARE(patch_engine::toggle_state(image, startPos.patches()), ToggleState::Patched);

    // Without variables the start-position records keep their defaults.
    QByteArray plain = m_base;
    fixtures::putPatched(plain, startPos);
    QCOMPARE(fixtures::recordBytes(plain, zeromission_data::StartArea), QByteArray(1, '\x00'));
    QCOMPARE(fixtures::recordBytes(plain, zeromission_data::StartDoor), QByteArray(1, '\x05'));
    QCOMPARE(fixtures::recordBytes(plain, zeromission_data::StartMusic), QByteArray(1, '\x01'));
    QCOMPARE(patch_engine::toggle_state(plain, startPos.patches()), ToggleState::Patched);
}

void TestRecordImage::changedByte() {
    // The changed byte is the next one after the default: StartDoor goes from 0x05 to 0x06,
    // StartArea from 0x00 to 0x01.
    QCOMPARE(fixtures::changedByte(zeromission_data::StartDoor), quint8(0x06));
    QCOMPARE(fixtures::changedByte(zeromission_data::StartArea), quint8(0x01));
    QCOMPARE(fixtures::changedByte(zeromission_data::record(u"RidleyStatueEndIcon")), quint8(0x01)); // wraps
    QCOMPARE(fixtures::changedByte(zeromission_data::record(u"KraidStatueEndIcon")), quint8(0x0C));
}

// No application object is needed, as the tests work on bytes in memory. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestRecordImage)
#include "tst_record_image.moc"
