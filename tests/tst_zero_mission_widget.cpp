/*
 * Drives the whole editor widget as a user would: load an image, change editors, press HACK!
 * through hack(), then compare the file, the image in memory, the markings and the message boxes.
 * Each run starts with a new fixture from init(), which owns the widget. Editors are found through
 * the patch record they are bound to, so the tests do not depend on page layout. The later tests
 * turn to the file system: permissions, a vanished folder, a full disk, long paths, ownership.
 * Some of these need root and others an ordinary user, and skip themselves otherwise.
 */
#include "fixtures/effective_user.h"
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
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zeromission_data;

namespace {

// Markings are compared as exact style sheet text. Red stands for a patched toggle or a value
// other than the default, black for the default state and for bytes that were not recognised.
const QString RED = QStringLiteral("color:red");
const QString BLACK = QStringLiteral("color:black");
// The four messages tell the failures apart: a field left blank, a file that may not be written or
// replaced, a write that broke off part-way, and a folder that has gone.
const QString BLANK = QStringLiteral("请填入数值");
const QString REFUSED = QStringLiteral("无法写入ROM文件，请确认是否占用或确认权限！");
const QString NOT_WRITTEN = QStringLiteral("ROM文件未能写入，原文件保持不变。");
const QString FOLDER_GONE = QStringLiteral("ROM文件所在的文件夹已不存在，未能写入。");

// Files written by this process may grow to `limit` bytes only while it lives: a write past it fails
// as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write call returns an error instead, so this must come before the limit is
        // lowered.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, which is what lets the destructor restore it.
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so at no moment is the low limit in force with the signal's
        // old handling.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int);
};

// What a bound editor shows: enabled, marking, and its check state, text or current item.
struct Shown {
    bool enabled;
    QString style;
    QString value;
    bool operator==(const Shown &o) const {
        return enabled == o.enabled && style == o.style && value == o.value;
    }
};

// QCOMPARE finds this overload through its argument's type to print a mismatch, and frees the
// result with delete[]. QTest::toString allocates it to suit.
char *toString(const Shown &s) {
    return QTest::toString(
        QStringLiteral("%1 %2 %3").arg(s.enabled ? "enabled" : "disabled", s.style, s.value));
}

// Reduces the three kinds of editor to one comparable value. A widget of another kind, or a list
// with no current item, gives an empty string.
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

// The macro specialises a global Qt template, so it has to stand outside the unnamed namespace.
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
    void failedWriteChangesNothing();
    void writesAgainAfterAWrite();
    void longNames_data();
    void longNames();
    void keepsModeAndOwner_data();
    void keepsModeAndOwner();
    void refusalAtTheFinalRename();

private:
    // Returns null for a record that no editor is bound to.
    QWidget *editorOf(const PatchRecord &record) const;
    void load(const QByteArray &image) { m_rom->open(image); }
    QByteArray file() const { return m_rom->written(); }
    // The press showed the one warning `text` and changed nothing: file, image, the toggle's marking.
    void nothingWritten(const QString &text, const QByteArray &image, QWidget *toggle) const;

    std::unique_ptr<fixtures::OpenedRom> m_rom;
    // Borrowed from m_rom and valid from init() until cleanup().
    ZeroMissionWidget *m_editor = nullptr;
    std::unique_ptr<fixtures::ModalCatcher> m_catcher;
};

void TestZeroMissionWidget::nothingWritten(const QString &text, const QByteArray &image,
                                           QWidget *toggle) const {
    // These checks return from this helper only, not from the test that called it. A caller with
    // more to do must ask QTest::currentTestFailed() first. The count comes first because first()
    // needs a box to be there.
    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(m_catcher->boxes.first().text, text);
    QCOMPARE(file(), image);
    QCOMPARE(*m_editor->rom, image);
    // The callers have ticked this box beforehand, so black shows that the marking follows what
    // was stored and not the tick.
    QCOMPARE(toggle->styleSheet(), BLACK);
}

// QtTest calls this before each data row as well, so rows share neither file nor widget state.
void TestZeroMissionWidget::init() {
    m_rom = std::make_unique<fixtures::OpenedRom>();
    m_editor = &m_rom->editor;
    m_catcher = std::make_unique<fixtures::ModalCatcher>();
}

void TestZeroMissionWidget::cleanup() {
    // Taken down in the reverse order of init(). After this m_editor points at nothing usable
    // until the next init() sets it.
    m_catcher.reset();
    m_rom.reset();
}

QWidget *TestZeroMissionWidget::editorOf(const PatchRecord &record) const {
    for (const auto &[editor, bound] : m_editor->data) {
        // Records are matched by address, so the argument must be the record object itself; an
        // equal copy would find nothing.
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
    // rom is dereferenced before anything was loaded, so a new widget must hold an empty image and
    // not a null pointer.
    QVERIFY(m_editor->rom->isEmpty());
    QVERIFY(m_editor->path.isEmpty());

    // The merged binding: every page's bindings, page after page in tab order, all disabled.
    QCOMPARE(m_editor->data.size(), 261);
    // A set drops duplicates, so 261 entries in it for 261 bindings show that no record is bound
    // twice.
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

    // This record has two bytes: E0 79 unpatched and 28 E0 patched.
    QTest::newRow("toggle, old bytes")
        << "DisableWallJump" << QByteArray("\xE0\x79", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("toggle, new bytes")
        << "DisableWallJump" << QByteArray("\x28\xE0", 2) << Shown{true, RED, "checked"};
    // The first byte is the new 28 and the second the old 79. Neither state matches as a whole, so
    // the editor is disabled instead of guessing one.
    QTest::newRow("toggle, half patched")
        << "DisableWallJump" << QByteArray("\x28\x79", 2) << Shown{false, BLACK, "unchecked"};
    // The first byte is 04 in both states, so the second alone decides: 49 is off, E0 is on. The
    // shared byte must still match, as the row with 05 E0 shows.
    QTest::newRow("equal pair first, off")
        << "DeoremNoEscape" << QByteArray("\x04\x49", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("equal pair first, on")
        << "DeoremNoEscape" << QByteArray("\x04\xE0", 2) << Shown{true, RED, "checked"};
    QTest::newRow("equal pair first, foreign")
        << "DeoremNoEscape" << QByteArray("\x05\xE0", 2) << Shown{false, BLACK, "unchecked"};
    // The mirror case: D1 in second place is shared, and the first byte tells 04 (off) from 11
    // (on). With 00 in second place the record is foreign.
    QTest::newRow("equal pair second, off")
        << "HardModeAvailable" << QByteArray("\x04\xD1", 2) << Shown{true, BLACK, "unchecked"};
    QTest::newRow("equal pair second, on")
        << "HardModeAvailable" << QByteArray("\x11\xD1", 2) << Shown{true, RED, "checked"};
    QTest::newRow("equal pair second, foreign")
        << "HardModeAvailable" << QByteArray("\x11\x00", 2) << Shown{false, BLACK, "unchecked"};
    QTest::newRow("value, default") << "SpaceJumpDelayTime" << QByteArray("\x40", 1)
                                    << Shown{true, BLACK, "40"};
    // Fields show hex in lower case without a leading zero, so 0x0A reads "a". It differs from the
    // default 40 and is therefore red.
    QTest::newRow("value, 0x0a") << "SpaceJumpDelayTime" << QByteArray("\x0A", 1) << Shown{true, RED, "a"};
    // Bytes from 0x80 up would turn negative if read as signed char; 0xE0 has to come out as "e0".
    QTest::newRow("value, high byte")
        << "PirateAlarmTimer" << QByteArray("\xE0", 1) << Shown{true, RED, "e0"};
    QTest::newRow("value, high default")
        << "PirateAlarmTimer" << QByteArray("\xF0", 1) << Shown{true, BLACK, "f0"};
    QTest::newRow("choice, default") << "KraidStatueEndIcon" << QByteArray("\x0A", 1)
                                     << Shown{true, BLACK, "a"};
    QTest::newRow("choice, icon 0x0c")
        << "KraidStatueEndIcon" << QByteArray("\x0C", 1) << Shown{true, RED, "c"};
    // The list has no item for 04, so the editor is disabled and its selection left alone.
    // loadOutcomes clears the selection beforehand, hence the empty text.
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
    // The fetched variable hides the function of the same name, so the call has to be qualified.
    const PatchRecord &rec = zeromission_data::record(record);
    QWidget *editor = editorOf(rec);
    QVERIFY(editor);
    if (auto *list = qobject_cast<QComboBox *>(editor))
        list->setCurrentIndex(-1); // so "kept" is visible

    QByteArray image = fixtures::recordImage();
    // A toggle's bytes are spread over its patches, the i-th byte at the i-th patch's address. The
    // other kinds have a single setting address and use just the first byte.
    if (rec.data_type == Toggle) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            fixtures::put(image, rec.patches()[i].addr, quint8(bytes[i]));
    } else {
        fixtures::put(image, rec.setting().addr, quint8(bytes[0]));
    }
    load(image);
    QCOMPARE(shown(editor), expected);
    // The button is enabled even in the foreign rows: one unrecognised record does not block
    // writing the others.
    QVERIFY(m_editor->hackButton->isEnabled());
    QCOMPARE(m_editor->path, m_rom->path);
}

// Loads twice into one widget. The first load sets both editors to patched values, the second
// brings bytes they do not recognise. They must become disabled and black, yet still show
// "checked" and "c" from the first load.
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

    // The three editors are usable only while the patch is recognised in the image; otherwise they
    // are disabled and read 0.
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
    // Without variables the image stays as the fixture made it, which must load as unpatched.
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
    // The pointer is kept, not the bytes, so the comparison below shows that the image was not
    // even replaced by an equal one.
    const std::shared_ptr<QByteArray> rom = m_editor->rom;
    QWidget *box = editorOf(DisableWallJump);
    const Shown before = shown(box);
    // One byte below the minimum is the largest image that must be turned down. load_file is
    // called directly so that it gets a path other than the open one, which must not be taken over
    // either.
    m_editor->load_file(std::make_shared<QByteArray>(image.left(MIN_ROM_SIZE - 1)),
                        m_rom->dir.filePath(QStringLiteral("short.gba")));
    QCOMPARE(m_editor->path, m_rom->path);
    QCOMPARE(m_editor->rom, rom);
    QCOMPARE(shown(box), before);
}

void TestZeroMissionWidget::writesEachKind() {
    const QByteArray original = fixtures::recordImage();
    load(original);
    // The casts rely on each record being bound to an editor of that kind; editorOf returns a
    // plain QWidget.
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    auto *value = static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime));
    auto *capitals = static_cast<HexSpinBox *>(editorOf(InvincibilityTime));
    auto *icon = static_cast<QComboBox *>(editorOf(record(u"KraidStatueEndIcon")));
    auto *area = static_cast<QComboBox *>(editorOf(record(u"BombStatueArea")));
    toggle->setChecked(true);
    // One value is typed in lower case and the next in capitals; both must be understood as hex.
    value->setText(QStringLiteral("a"));
    capitals->setText(QStringLiteral("FF"));
    icon->setCurrentText(QStringLiteral("c"));
    area->setCurrentIndex(0); // its default: stays black

    m_editor->hack();

    QVERIFY(m_catcher->boxes.isEmpty()); // success is silent
    // Built from the original with just the four edits, then compared as a whole, so a stray
    // change anywhere else in the file fails too. The area keeps its default and adds no
    // difference.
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
    // Only the toggle goes back. The other three edits stay in expected, so the second press must
    // keep them in the file.
    fixtures::putUnpatched(expected, DisableWallJump);
    QCOMPARE(file(), expected);
    QCOMPARE(toggle->styleSheet(), BLACK);
    QCOMPARE(file().left(192), original.left(192));
}

void TestZeroMissionWidget::writeDisabledEditorLeavesItsBytes() {
    QByteArray image = fixtures::recordImage();
    // The address of the byte that was made foreign, kept so that it can be checked by itself
    // after the write.
    const quint32 changed = *fixtures::putForeign(image, DisableWallJump);
    load(image);
    auto *box = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    QVERIFY(!box->isEnabled());
    box->setChecked(true); // a disabled box cannot be clicked, but even so it is passed over
    m_editor->hack();
    // The other editors are untouched, so writing their loaded values back must give the same file
    // byte for byte.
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
    // The typed values do not matter once the box is unchecked: the old bytes come back.
    QTest::newRow("unchecked after patched")
        << true << false << QStringList{"3", "1a", "0"} << std::vector<quint8>{} << BLACK;
    // Capital input must be stored by value: FF as 0xFF and B as 0x0B.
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
    // An empty list means that the unpatched bytes are expected, not a patch without variables.
    if (written.empty())
        fixtures::putUnpatched(expected, StartPos);
    else
        fixtures::putPatched(expected, StartPos, written);
    QCOMPARE(file(), expected);
    QCOMPARE(samus->startPos->styleSheet(), style);
}

void TestZeroMissionWidget::blankFieldRefuses_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a bound field") << "SpaceJumpDelayTime" << false;
    // "disabled" is not a record name. The test body takes it as a sign to clear
    // SpaceJumpDelayTime and disable it too.
    QTest::newRow("a disabled bound field") << "disabled" << false;
    // The start fields are checked for blanks even when their box is off and their values would
    // not be stored.
    QTest::newRow("start door while the start position is off") << "startDoor" << false;
    QTest::newRow("start music while the start position is off") << "startMusic" << false;
    // The blank check comes before the file is looked at: one box, about the field.
    QTest::newRow("a bound field in a read-only file") << "SpaceJumpDelayTime" << true;
}

void TestZeroMissionWidget::blankFieldRefuses() {
    QFETCH(QString, field);
    QFETCH(bool, readOnly);
    if (readOnly && geteuid() == 0)
        QSKIP("root ignores permission bits; covered by the unprivileged run");
    const QByteArray image = fixtures::recordImage();
    load(image);
    // This has to follow the load, which puts the file in place.
    if (readOnly)
        QVERIFY(QFile::setPermissions(m_rom->path, QFileDevice::ReadOwner));
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    // A valid edit waits beside the blank field. The refusal covers the whole press, so this edit
    // must not reach the file either.
    toggle->setChecked(true);
    SamusWidget *samus = m_editor->samusWidget;
    if (field == QLatin1String("startDoor")) {
        samus->startDoor->clear();
    } else if (field == QLatin1String("startMusic")) {
        samus->startMusic->clear();
    } else {
        auto *hex = static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime));
        hex->clear();
        // A disabled editor's bytes are passed over on writing, but a blank in it still stops the
        // press.
        if (field == QLatin1String("disabled"))
            hex->setDisabled(true);
    }
    // Makes sure the start-field rows really run with the start position off.
    QVERIFY(!samus->startPos->isChecked());

    m_editor->hack();

    nothingWritten(BLANK, image, toggle);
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

    // Taken after the press, so these are the markings that writing gave. Loading the same bytes
    // must lead to the same ones.
    QList<Shown> written;
    for (const auto &binding : m_editor->data)
        written << shown(binding.first);

    ZeroMissionWidget fresh;
    fresh.load_file(std::make_shared<QByteArray>(file()), m_rom->path);
    // Bindings come in the same order in each widget, so they can be compared by index.
    for (int i = 0; i < fresh.data.size(); ++i)
        QCOMPARE(shown(fresh.data[i].first), written[i]);
    // The new widget has only the bytes to go by, so 5, 2b and 9 must have been stored in the file
    // and read back.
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
    // Only the file loses its write permission. Replacing a file by rename asks for permission on
    // the folder, so the refusal must come from looking at the file itself.
    QVERIFY(QFile::setPermissions(m_rom->path, QFileDevice::ReadOwner));
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    toggle->setChecked(true);

    m_editor->hack();

    nothingWritten(REFUSED, image, toggle);
}

void TestZeroMissionWidget::folderGoneIsReported() {
    const QByteArray image = fixtures::recordImage();
    const QString folder = m_rom->dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(folder));
    // Set before the load, so that the file is created inside the folder that is about to go.
    m_rom->path = folder + QStringLiteral("/zm.gba");
    load(image);
    QVERIFY(QDir(folder).removeRecursively());

    m_editor->hack();

    QCOMPARE(m_catcher->boxes.size(), 1);
    QCOMPARE(m_catcher->boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(m_catcher->boxes.first().text, FOLDER_GONE);
    // The press must not bring the folder or the file back.
    QVERIFY(!QFileInfo::exists(m_rom->path));
    QCOMPARE(*m_editor->rom, image);
}

// A write that fails part-way (the disk full) leaves the file, the image and the markings as they were;
// once the write can succeed, the same press writes the edit.
void TestZeroMissionWidget::failedWriteChangesNothing() {
    const QByteArray image = fixtures::recordImage();
    load(image);
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    auto *field = static_cast<HexSpinBox *>(editorOf(SpaceJumpDelayTime));
    toggle->setChecked(true);
    field->setText(QStringLiteral("7"));
    // Taken after the edit and before the press, so the later comparison sees only what the failed
    // write did to the marking.
    const QString fieldStyle = field->styleSheet();
    {
        // With half the image's size as the limit, the write starts and then breaks off. The block
        // ends the limit before the checks and the second press.
        FileSizeLimit full(rlim_t(image.size() / 2));
        m_editor->hack();
    }

    nothingWritten(NOT_WRITTEN, image, toggle);
    // A failure inside nothingWritten ends only that helper, so the test has to stop here itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(field->styleSheet(), fieldStyle);
    // Hidden files are listed too, so a half-written temporary file left in the folder would show.
    QCOMPARE(QDir(m_rom->dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rom.gba"});

    // Emptied so that the next check speaks of the second press alone. The edits are still in the
    // editors and are not entered again.
    m_catcher->boxes.clear();
    m_editor->hack();
    QVERIFY(m_catcher->boxes.isEmpty());
    QCOMPARE(*m_editor->rom, file());
    QCOMPARE(fixtures::recordBytes(file(), DisableWallJump), fixtures::patchedBytes(DisableWallJump));
    QCOMPARE(toggle->styleSheet(), RED);
}

// The file written is remembered as the file opened: the next press writes it again.
void TestZeroMissionWidget::writesAgainAfterAWrite() {
    load(fixtures::recordImage());
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    // Patching, undoing and patching again gives each press something to change, so a press that
    // wrote nothing would show in the bytes.
    for (const bool on : {true, false, true}) {
        toggle->setChecked(on);
        m_editor->hack();
        QVERIFY(m_catcher->boxes.isEmpty());
        QCOMPARE(fixtures::recordBytes(file(), DisableWallJump),
                 on ? fixtures::patchedBytes(DisableWallJump) : fixtures::unpatchedBytes(DisableWallJump));
    }
}

void TestZeroMissionWidget::longNames_data() {
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("pathLength"); // 0: the name right in the test's folder
    QTest::newRow("249-byte name") << 249 << 0;
    // At 255 bytes nothing can be added to the name, so a temporary file beside the target cannot
    // be named by extending it.
    QTest::newRow("255-byte name, the most a folder allows") << 255 << 0;
    // Linux opens paths of up to 4095 bytes. A neighbour whose name is more than five bytes longer
    // than this one could not be reached by its full path.
    QTest::newRow("4090-byte path") << 12 << 4090;
}

// Every name the folder allows and every path the system opens can be written.
void TestZeroMissionWidget::longNames() {
    QFETCH(int, nameLength);
    QFETCH(int, pathLength);
    QString folder = m_rom->dir.path();
    // Folders of up to 200 bytes, until only the name is left to reach the length.
    while (pathLength > 0 && folder.size() + 1 + nameLength < pathLength) {
        // What is left for this folder's name after the slash before it, the slash after it and
        // the file name. From a 50-byte start, twenty folders of 200 reach 4070 bytes and leave
        // room for 6. The last folder makes it 4077, and a slash with the 12-byte name gives 4090.
        const int room = pathLength - int(folder.size()) - 1 - nameLength - 1;
        folder += QLatin1Char('/') + QString(qMin(200, qMax(1, room)), QLatin1Char('d'));
        QVERIFY(QDir().mkdir(folder));
    }
    // The suffix takes four bytes, so the filler is four shorter than the wanted length.
    m_rom->path =
        folder + QLatin1Char('/') + QString(nameLength - 4, QLatin1Char('r')) + QStringLiteral(".gba");
    // The system counts encoded bytes, not characters, so the length is measured on the encoded
    // name.
    if (pathLength > 0)
        QCOMPARE(QFile::encodeName(m_rom->path).size(), pathLength);
    const QByteArray image = fixtures::recordImage();
    load(image);
    static_cast<QCheckBox *>(editorOf(DisableWallJump))->setChecked(true);

    m_editor->hack();

    QCOMPARE(m_catcher->boxes.size(), 0);
    QByteArray expected = image;
    fixtures::putPatched(expected, DisableWallJump);
    QCOMPARE(file(), expected);
    QCOMPARE(*m_editor->rom, expected);
    // One file in the folder means that no temporary file was left beside the target.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestZeroMissionWidget::keepsModeAndOwner_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownedByNobody");
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("0644") << 0644 << false << false;
    QTest::newRow("0604") << 0604 << false << false;
    QTest::newRow("0660") << 0660 << false << false;
    QTest::newRow("0755") << 0755 << false << false;
    QTest::newRow("read-only 0444, root writes") << 0444 << false << true;
    QTest::newRow("a user's 0640 file, root writes") << 0640 << true << true;
    // On Linux a change of owner clears the set-user-ID bit of an executable file, so the
    // replacement keeps this mode only if it gets its owner first.
    QTest::newRow("a user's set-user-ID 04755 file, root writes") << 04755 << true << true;
}

// The replacement is a new file; it takes the old one's mode exactly and, for root, its owner.
void TestZeroMissionWidget::keepsModeAndOwner() {
    QFETCH(int, mode);
    QFETCH(bool, ownedByNobody);
    QFETCH(bool, asRoot);
    if (asRoot && geteuid() != 0)
        QSKIP("only root writes another user's or a read-only file");
    const QByteArray image = fixtures::recordImage();
    load(image);
    const QByteArray native = QFile::encodeName(m_rom->path);
    struct stat before;
    QCOMPARE(stat(native.constData(), &before), 0);
    // Normally the file must keep the ids it has now; the rows for another user replace both
    // values below.
    uid_t uid = before.st_uid;
    gid_t gid = before.st_gid;
    if (ownedByNobody) {
        QVERIFY(fixtures::nobodyIds(&uid, &gid));
        QCOMPARE(chown(native.constData(), uid, gid), 0);
    }
    // Comes after chown for the same reason: in the 04755 row a later change of owner would strip
    // the bit before the test begins.
    QCOMPARE(chmod(native.constData(), mode_t(mode)), 0);
    static_cast<QCheckBox *>(editorOf(DisableWallJump))->setChecked(true);

    m_editor->hack();

    QVERIFY(m_catcher->boxes.isEmpty());
    struct stat after;
    QCOMPARE(stat(native.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino); // really replaced
    // The mask drops the file type and keeps the permission, set-ID and sticky bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, uid);
    QCOMPARE(after.st_gid, gid);
    QCOMPARE(fixtures::recordBytes(file(), DisableWallJump), fixtures::patchedBytes(DisableWallJump));
}

// In a folder with the sticky bit, a file anyone may write may still be replaced only by its owner:
// the refusal would come only at the final rename, and is reported as a refusal.
void TestZeroMissionWidget::refusalAtTheFinalRename() {
    if (geteuid() != 0)
        QSKIP("needs root to set up another user's file");
    QTemporaryDir sticky(QDir::tempPath() + QStringLiteral("/velmora-sticky-XXXXXX"));
    QVERIFY(sticky.isValid());
    const QByteArray folder = QFile::encodeName(sticky.path());
    // QTemporaryDir makes a folder for its owner alone. With 01777 others may create files in it,
    // while the sticky bit keeps them from replacing files they do not own.
    QCOMPARE(chmod(folder.constData(), 01777), 0);
    const QByteArray image = fixtures::recordImage();
    m_rom->path = sticky.filePath(QStringLiteral("rom.gba"));
    load(image);
    // Anyone may write the file, so a check of its permissions passes and the trouble appears only
    // when it is to be replaced. The file was created as root and so belongs to root.
    QCOMPARE(chmod(QFile::encodeName(m_rom->path).constData(), 0666), 0);
    auto *toggle = static_cast<QCheckBox *>(editorOf(DisableWallJump));
    toggle->setChecked(true);
    {
        // The block keeps the other user's identity to the press itself.
        fixtures::AsNobody nobody;
        QVERIFY(nobody.active());
        if (access(QFile::encodeName(m_rom->path).constData(), W_OK) != 0)
            QSKIP("the temporary folder is out of the other user's reach");
        m_editor->hack();
    }

    nothingWritten(REFUSED, image, toggle);
    if (QTest::currentTestFailed())
        return;
    // The rename fails after the new file has been written, so that file must be cleared away
    // again.
    QCOMPARE(QDir(sticky.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rom.gba"});
}

// The pages are widgets and need a QApplication, which this macro creates when QtWidgets is linked
// in.
QTEST_MAIN(TestZeroMissionWidget)
#include "tst_zero_mission_widget.moc"
