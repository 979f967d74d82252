#include "fixtures/modal_catcher.h"
#include "fixtures/opened_rom.h"
#include "fixtures/record_image.h"
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/enemy_widget.h"
#include "zeromission/pages/hud_widget.h"
#include "zeromission/pages/item_widget.h"
#include "zeromission/pages/misc_widget.h"
#include "zeromission/pages/music_widget.h"
#include "zeromission/pages/samus_widget.h"
#include "zeromission/pages/statue_widget.h"
#include "zeromission/pages/weapon_widget.h"
#include "zeromission/patch_engine.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <unistd.h>

using namespace zeromission_data;

namespace {

const QString RED = QStringLiteral("color:red");
const QString BLACK = QStringLiteral("color:black");
const QString BLANK = QStringLiteral("请填入数值");
const QString REFUSED = QStringLiteral("无法写入ROM文件，请确认是否占用或确认权限！");

// What a bound editor shows: enabled, marking, and its check state, text or current item.
struct Shown {
    bool enabled;
    QString style;
    QString value;
    bool operator==(const Shown &o) const {
        return enabled == o.enabled && style == o.style && value == o.value;
    }
};

char *toString(const Shown &s) {
    return QTest::toString(
        QStringLiteral("%1 %2 %3").arg(s.enabled ? "enabled" : "disabled", s.style, s.value));
}

Shown shown(QWidget *editor) {
    QString value;
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        value = box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    else if (auto *field = qobject_cast<HexSpinBox *>(editor))
        value = field->text();
    else if (auto *list = qobject_cast<QComboBox *>(editor))
        value = list->currentText();
    return {editor->isEnabled(), editor->styleSheet(), value};
}

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestZeroMissionWidget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void construction();
    void loadOutcomes_data();
    void loadOutcomes();
    void foreignKeepsTheEarlierState();
    void startPosition_data();
    void startPosition();
    void shortImageChangesNothing();
    void writesEachKind();
    void writeDisabledEditorLeavesItsBytes();
    void writeStartPosition_data();
    void writeStartPosition();
    void blankFieldRefuses_data();
    void blankFieldRefuses();
    void reloadAfterWriteGivesTheSameStates();
    void refusalChangesNothing();
    void folderGoneIsReported();

private:
    QWidget *editorOf(const PatchRecord &record) const;
    void load(const QByteArray &image) { m_rom->open(image); }
    QByteArray file() const { return m_rom->written(); }

    std::unique_ptr<fixtures::OpenedRom> m_rom;
    ZeroMissionWidget *m_editor = nullptr;
    std::unique_ptr<fixtures::ModalCatcher> m_catcher;
};

void TestZeroMissionWidget::init() {
    m_rom = std::make_unique<fixtures::OpenedRom>();
    m_editor = &m_rom->editor;
    m_catcher = std::make_unique<fixtures::ModalCatcher>();
}

void TestZeroMissionWidget::cleanup() {
    m_catcher.reset();
    m_rom.reset();
}

QWidget *TestZeroMissionWidget::editorOf(const PatchRecord &record) const {
    for (const auto &[editor, bound] : m_editor->data) {
        if (bound == &record)
            return editor;
    }
    return nullptr;
}

void TestZeroMissionWidget::construction() {
    const QStringList titles = {"萨姆斯", "敌人", "武器", "道具", "鸟人雕像", "HUD", "音乐", "杂项"};
    QCOMPARE(m_editor->tab->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(m_editor->tab->tabText(i), titles[i]);
    QCOMPARE(m_editor->tab->widget(0), m_editor->samusWidget);
    QCOMPARE(m_editor->hackButton->text(), QStringLiteral("HACK!"));
    QVERIFY(!m_editor->hackButton->isEnabled());
    QVERIFY(m_editor->rom->isEmpty());
    QVERIFY(m_editor->path.isEmpty());

    // The merged binding: every page's bindings, page after page in tab order, all disabled.
    QCOMPARE(m_editor->data.size(), 261);
    QSet<const PatchRecord *> records;
    for (const auto &[editor, record] : m_editor->data) {
        QVERIFY(!editor->isEnabled());
        records.insert(record);
    }
    QCOMPARE(records.size(), 261);
    const PageBinding merged = m_editor->samusWidget->data + m_editor->enemyWidget->data +
                               m_editor->weaponWidget->data + m_editor->itemWidget->data +
                               m_editor->statueWidget->data + m_editor->hudWidget->data +
                               m_editor->musicWidget->data + m_editor->miscWidget->data;
    QCOMPARE(m_editor->data, merged);
}

void TestZeroMissionWidget::loadOutcomes_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("bytes"); // at the record's offsets, in list order
    QTest::addColumn<Shown>("expected");

    QTest::newRow("toggle, old bytes")
        << "DisableWallJump" << QByteArray("\xE0\x79", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("toggle, new bytes")
        << "DisableWallJump" << QByteArray("\x28\xE0", 2) << Shown{true, RED, "checked"};
    QTest::newRow("toggle, half patched")
        << "DisableWallJump" << QByteArray("\x28\x79", 2) << Shown{false, BLACK, "unchecked"};
    QTest::newRow("equal pair first, off")
        << "DeoremNoEscape" << QByteArray("\x04\x49", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("equal pair first, on")
        << "DeoremNoEscape" << QByteArray("\x04\xE0", 2) << Shown{true, RED, "checked"};
    QTest::newRow("equal pair first, foreign")
        << "DeoremNoEscape" << QByteArray("\x05\xE0", 2) << Shown{false, BLACK, "unchecked"};
    QTest::newRow("equal pair second, off")
        << "HardModeAvailable" << QByteArray("\x04\xD1", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("equal pair second, on")
        << "HardModeAvailable" << QByteArray("\x11\xD1", 2) << Shown{true, RED, "checked"};
    QTest::newRow("equal pair second, foreign")
        << "HardModeAvailable" << QByteArray("\x11\x00", 2) << Shown{false, BLACK, "unchecked"};
    QTest::newRow("value, default") << "SpaceJumpDelayTime" << QByteArray("\x40", 1)
                                    << Shown{true, BLACK, "40"};
    QTest::newRow("value, 0x0a") << "SpaceJumpDelayTime" << QByteArray("\x0A", 1) << Shown{true, RED, "a"};
    QTest::newRow("value, high byte")
        << "PirateAlarmTimer" << QByteArray("\xE0", 1) << Shown{true, RED, "e0"};
    QTest::newRow("value, high default")
        << "PirateAlarmTimer" << QByteArray("\xF0", 1) << Shown{true, BLACK, "f0"};
    QTest::newRow("choice, default") << "KraidStatueEndIcon" << QByteArray("\x0A", 1)
                                     << Shown{true, BLACK, "a"};
    QTest::newRow("choice, icon 0x0c")
        << "KraidStatueEndIcon" << QByteArray("\x0C", 1) << Shown{true, RED, "c"};
    QTest::newRow("choice, icon 0x04") << "KraidStatueEndIcon" << QByteArray("\x04", 1)
                                       << Shown{false, BLACK, ""}; // current item kept: none yet
    QTest::newRow("choice, area 0x07")
        << "BombStatueArea" << QByteArray("\x07", 1) << Shown{false, BLACK, ""};
    QTest::newRow("choice, check type 0x03")
        << "RidleyCheckType" << QByteArray("\x03", 1) << Shown{false, BLACK, ""};
}

void TestZeroMissionWidget::loadOutcomes() {
    QFETCH(QString, record);
    QFETCH(QByteArray, bytes);
    QFETCH(Shown, expected);
    const PatchRecord &rec = zeromission_data::record(record);
    QWidget *editor = editorOf(rec);
    QVERIFY(editor);
    if (auto *list = qobject_cast<QComboBox *>(editor))
        list->setCurrentIndex(-1); // so "kept" is visible

    QByteArray image = fixtures::recordImage();
    if (rec.data_type == Toggle) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            fixtures::put(image, rec.patches()[i].addr, quint8(bytes[i]));
    } else {
        fixtures::put(image, rec.setting().addr, quint8(bytes[0]));
    }
    load(image);
    QCOMPARE(shown(editor), expected);
    QVERIFY(m_editor->hackButton->isEnabled());
    QCOMPARE(m_editor->path, m_rom->path);
}

void TestZeroMissionWidget::foreignKeepsTheEarlierState() {
    QWidget *box = editorOf(DisableWallJump);
    QWidget *list = editorOf(record(u"KraidStatueEndIcon"));
    QByteArray image = fixtures::recordImage();
    fixtures::putPatched(image, DisableWallJump);
    fixtures::put(image, record(u"KraidStatueEndIcon").setting().addr, 0x0C);
    load(image);
    QCOMPARE(shown(box), (Shown{true, RED, "checked"}));
    QCOMPARE(shown(list), (Shown{true, RED, "c"}));

    fixtures::putForeign(image, DisableWallJump);
    fixtures::putForeign(image, record(u"KraidStatueEndIcon"));
    load(image);
    QCOMPARE(shown(box), (Shown{false, BLACK, "checked"}));
    QCOMPARE(shown(list), (Shown{false, BLACK, "c"}));
}

void TestZeroMissionWidget::startPosition_data() {
    QTest::addColumn<std::vector<quint8>>("variables"); // area, door, music; empty: unpatched
    QTest::addColumn<Shown>("box");
    QTest::addColumn<bool>("editorsEnabled");
    QTest::addColumn<QStringList>("editors");

    QTest::newRow("unpatched") << std::vector<quint8>{} << Shown{true, BLACK, "unchecked"} << false
                               << QStringList{"0", "0", "0"};
    QTest::newRow("patched") << std::vector<quint8>{0x03, 0x1A, 0x00} << Shown{true, RED, "checked"} << true
                             << QStringList{"3", "1a", "0"};
    // An area the list cannot show would be overwritten on the next write: foreign.
    QTest::newRow("patched, area 7") << std::vector<quint8>{0x07, 0x1A, 0x00}
                                     << Shown{false, BLACK, "unchecked"} << false
                                     << QStringList{"0", "0", "0"};
}

void TestZeroMissionWidget::startPosition() {
    QFETCH(std::vector<quint8>, variables);
    QFETCH(Shown, box);
    QFETCH(bool, editorsEnabled);
    QFETCH(QStringList, editors);
    QByteArray image = fixtures::recordImage();
    if (!variables.empty())
        fixtures::putPatched(image, StartPos, variables);
    load(image);
    SamusWidget *samus = m_editor->samusWidget;
    QCOMPARE(shown(samus->startPos), box);
    QCOMPARE(samus->startArea->isEnabled(), editorsEnabled);
    QCOMPARE(samus->startDoor->isEnabled(), editorsEnabled);
    QCOMPARE(samus->startMusic->isEnabled(), editorsEnabled);
    QCOMPARE(
        (QStringList{samus->startArea->currentText(), samus->startDoor->text(), samus->startMusic->text()}),
        editors);
    // The load gives the start-position editors no marking.
    QVERIFY(samus->startDoor->styleSheet().isEmpty());
}

void TestZeroMissionWidget::shortImageChangesNothing() {
    QByteArray image = fixtures::recordImage();
    load(image);
    const std::shared_ptr<QByteArray> rom = m_editor->rom;
    QWidget *box = editorOf(DisableWallJump);
    const Shown before = shown(box);
    m_editor->load_file(std::make_shared<QByteArray>(image.left(MIN_ROM_SIZE - 1)),
                        m_rom->dir.filePath(QStringLiteral("short.gba")));
    QCOMPARE(m_editor->path, m_rom->path);
    QCOMPARE(m_editor->rom, rom);
    QCOMPARE(shown(box), before);
}

void TestZeroMissionWidget::writesEachKind() {
    const QByteArray original = fixtures::recordImage();
    load(original);
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    auto *value = static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime));
    auto *capitals = static_cast<HexSpinBox *>(editorOf(InvincibilityTime));
    auto *icon = static_cast<QComboBox *>(editorOf(record(u"KraidStatueEndIcon")));
    auto *area = static_cast<QComboBox *>(editorOf(record(u"BombStatueArea")));
    toggle->setChecked(true);
    value->setText(QStringLiteral("a"));
    capitals->setText(QStringLiteral("FF"));
    icon->setCurrentText(QStringLiteral("c"));
    area->setCurrentIndex(0); // its default: stays black

    m_editor->hack();

    QVERIFY(m_catcher->boxes.isEmpty()); // success is silent
    QByteArray expected = original;
    fixtures::putPatched(expected, DisableWallJump);
    fixtures::put(expected, SpaceJumpDelayTime.setting().addr, 0x0A);
    fixtures::put(expected, InvincibilityTime.setting().addr, 0xFF);
    fixtures::put(expected, record(u"KraidStatueEndIcon").setting().addr, 0x0C);
    QCOMPARE(file(), expected);
    QCOMPARE(*m_editor->rom, expected);
    QCOMPARE(toggle->styleSheet(), RED);
    QCOMPARE(value->styleSheet(), RED);
    QCOMPARE(icon->styleSheet(), RED);
    QCOMPARE(area->styleSheet(), BLACK);

    // Unchecked again: the old bytes are stored, black.
    toggle->setChecked(false);
    m_editor->hack();
    fixtures::putUnpatched(expected, DisableWallJump);
    QCOMPARE(file(), expected);
    QCOMPARE(toggle->styleSheet(), BLACK);
    QCOMPARE(file().left(192), original.left(192));
}

void TestZeroMissionWidget::writeDisabledEditorLeavesItsBytes() {
    QByteArray image = fixtures::recordImage();
    const quint32 changed = *fixtures::putForeign(image, DisableWallJump);
    load(image);
    auto *box = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    QVERIFY(!box->isEnabled());
    box->setChecked(true); // a disabled box cannot be clicked, but even so it is passed over
    m_editor->hack();
    QCOMPARE(file(), image);
    QCOMPARE(fixtures::at(file(), changed), fixtures::at(image, changed));
    QCOMPARE(box->styleSheet(), BLACK);
}

void TestZeroMissionWidget::writeStartPosition_data() {
    QTest::addColumn<bool>("patchedOnLoad");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("editors");         // area item, door, music
    QTest::addColumn<std::vector<quint8>>("written"); // variables; empty: the 24 old bytes
    QTest::addColumn<QString>("style");

    QTest::newRow("checked with edits")
        << false << true << QStringList{"3", "1a", "0"} << std::vector<quint8>{0x03, 0x1A, 0x00} << RED;
    QTest::newRow("unchecked after patched")
        << true << false << QStringList{"3", "1a", "0"} << std::vector<quint8>{} << BLACK;
    QTest::newRow("capital digits") << false << true << QStringList{"6", "FF", "B"}
                                    << std::vector<quint8>{0x06, 0xFF, 0x0B} << RED;
}

void TestZeroMissionWidget::writeStartPosition() {
    QFETCH(bool, patchedOnLoad);
    QFETCH(bool, checked);
    QFETCH(QStringList, editors);
    QFETCH(std::vector<quint8>, written);
    QFETCH(QString, style);
    QByteArray image = fixtures::recordImage();
    if (patchedOnLoad)
        fixtures::putPatched(image, StartPos, {0x02, 0x10, 0x05});
    load(image);
    SamusWidget *samus = m_editor->samusWidget;
    samus->startPos->setChecked(checked);
    samus->startArea->setCurrentText(editors[0]);
    samus->startDoor->setText(editors[1]);
    samus->startMusic->setText(editors[2]);

    m_editor->hack();

    QByteArray expected = image;
    if (written.empty())
        fixtures::putUnpatched(expected, StartPos);
    else
        fixtures::putPatched(expected, StartPos, written);
    QCOMPARE(file(), expected);
    QCOMPARE(samus->startPos->styleSheet(), style);
}

void TestZeroMissionWidget::blankFieldRefuses_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("a bound field") << "SpaceJumpDelayTime";
    QTest::newRow("a disabled bound field") << "disabled";
    QTest::newRow("start door while the start position is off") << "startDoor";
    QTest::newRow("start music while the start position is off") << "startMusic";
}

void TestZeroMissionWidget::blankFieldRefuses() {
    QFETCH(QString, field);
    const QByteArray image = fixtures::recordImage();
    load(image);
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    toggle->setChecked(true);
    SamusWidget *samus = m_editor->samusWidget;
    if (field == QLatin1String("startDoor")) {
        samus->startDoor->clear();
    } else if (field == QLatin1String("startMusic")) {
        samus->startMusic->clear();
    } else {
        auto *hex = static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime));
        hex->clear();
        if (field == QLatin1String("disabled"))
            hex->setDisabled(true);
    }
    QVERIFY(!samus->startPos->isChecked());

    m_editor->hack();

    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(m_catcher->boxes.first().text, BLANK);
    QCOMPARE(file(), image);
    QCOMPARE(*m_editor->rom, image);
    QCOMPARE(toggle->styleSheet(), BLACK);
}

void TestZeroMissionWidget::reloadAfterWriteGivesTheSameStates() {
    load(fixtures::recordImage());
    static_cast<QCheckBox *>(editorOf(DisableWallJump))->setChecked(true);
    static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime))->setText(QStringLiteral("7"));
    static_cast<QComboBox *>(editorOf(record(u"LongBeamStatueStartIcon")))
        ->setCurrentText(QStringLiteral("e"));
    SamusWidget *samus = m_editor->samusWidget;
    samus->startPos->setChecked(true);
    samus->startArea->setCurrentText(QStringLiteral("5"));
    samus->startDoor->setText(QStringLiteral("2b"));
    samus->startMusic->setText(QStringLiteral("9"));
    m_editor->hack();

    QList<Shown> written;
    for (const auto &binding : m_editor->data)
        written << shown(binding.first);

    ZeroMissionWidget fresh;
    fresh.load_file(std::make_shared<QByteArray>(file()), m_rom->path);
    for (int i = 0; i < fresh.data.size(); ++i)
        QCOMPARE(shown(fresh.data[i].first), written[i]);
    QCOMPARE(fresh.samusWidget->startArea->currentText(), QStringLiteral("5"));
    QCOMPARE(fresh.samusWidget->startDoor->text(), QStringLiteral("2b"));
    QCOMPARE(fresh.samusWidget->startMusic->text(), QStringLiteral("9"));
}

// The file system only refuses an unprivileged user: CTest runs this again as one when run as root.
void TestZeroMissionWidget::refusalChangesNothing() {
    if (geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    const QByteArray image = fixtures::recordImage();
    load(image);
    QVERIFY(QFile::setPermissions(m_rom->path, QFileDevice::ReadOwner));
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    toggle->setChecked(true);

    m_editor->hack();

    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().text, REFUSED);
    QCOMPARE(file(), image);
    QCOMPARE(*m_editor->rom, image);
    QCOMPARE(toggle->styleSheet(), BLACK);
}

void TestZeroMissionWidget::folderGoneIsReported() {
    const QByteArray image = fixtures::recordImage();
    const QString folder = m_rom->dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(folder));
    m_rom->path = folder + QStringLiteral("/zm.gba");
    load(image);
    QVERIFY(QDir(folder).removeRecursively());

    m_editor->hack();

    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(m_catcher->boxes.first().text, QStringLiteral("ROM文件未能写入，原文件保持不变。"));
    QVERIFY(!QFileInfo::exists(m_rom->path));
    QCOMPARE(*m_editor->rom, image);
}

QTEST_MAIN(TestZeroMissionWidget)
#include "tst_zero_mission_widget.moc"
