/*
 * Tests a push button that, on a click, either opens a file dialog at once or only signals what
 * was asked for. Each case builds its own buttons, clicks them and compares the signal, the
 * dialogs recorded by the fixture and the recent directory kept in the settings. Those settings
 * are shared by the whole process, so the directory is set again before each case. The remaining
 * cases check constructor failures, filter texts, an extension without a description and how a
 * chosen path becomes a directory.
 */
#include "common/errors.h"
#include "common/settings.h"
#include "fixtures/file_dialog_answers.h"
#include "fixtures/modal_catcher.h"
#include "fixtures/widget_helpers.h"
#include "widgets/path_push_button.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using fixtures::gba;
using fixtures::thrown;
using fixtures::touch;

namespace {

const QString GBA_FILTER = QStringLiteral("GameBoy Advanced文件 (*.gba)");

// Checks the type before converting, because toString() would also turn a number into text and
// hide a wrongly typed element. One such element replaces the whole result with the marker, so a
// comparison with real paths fails.
QStringList texts(const QVariantList &values) {
    QStringList out;
    for (const QVariant &value : values) {
        if (value.metaType() != QMetaType::fromType<QString>())
            return {QStringLiteral("<not a text>")};
        out << value.toString();
    }
    return out;
}

} // namespace

class TestPathPushButton : public QObject {
    Q_OBJECT
private slots:
    void init();

    void noKindFails_data();
    void noKindFails();
    void textAndParentGoToTheButton();
    void getAll();
    void sendFuncSignalsTheRequest();
    void selectFile_data();
    void selectFile();
    void cancelSignalsNothing();
    void undescribedExtension();
    void dirPath_data();
    void dirPath();

private:
    // Must stay declared before the two members below: they are initialised from it, in
    // declaration order, and m_home is only a reference into it.
    fixtures::RomFolder m_folder;
    QTemporaryDir &m_home = m_folder.home;
    const QString m_roms = m_folder.roms;
};

// QtTest calls this before each test function and again before each data row, so a directory left
// by one row doesn't reach the next.
void TestPathPushButton::init() {
    SETTINGS().setRecentDir(m_roms);
}

void TestPathPushButton::noKindFails_data() {
    QTest::addColumn<std::optional<DialogType>>("type");
    QTest::newRow("none") << std::optional<DialogType>();
    // A cast value outside the named kinds must be refused just like an empty optional, with the
    // same message.
    QTest::newRow("unknown") << std::optional(static_cast<DialogType>(99));
}

void TestPathPushButton::noKindFails() {
    QFETCH(std::optional<DialogType>, type);
    QCOMPARE(thrown<TypeError>([&] { PathPushButton button(type, gba(), true, QStringLiteral("x")); }),
             QStringLiteral("dialog_type 必须是QFileDialog.getSaveFileName, QFileDialog.getOpenFileName, "
                            "QFileDialog.getOpenFileNames, QFileDialog.getExistingDirectory中的一种"));
    QVERIFY_THROWS_EXCEPTION(TypeError, PathPushButton());
}

void TestPathPushButton::textAndParentGoToTheButton() {
    // Declared before the buttons so that it is destroyed after them. A parent destroyed first
    // would delete its children, which here live on the stack.
    QWidget parent;
    PathPushButton button(DialogType::getOpenFileName, {}, true, QStringLiteral("选择"), &parent);
    QCOMPARE(button.text(), QStringLiteral("选择"));
    QCOMPARE(button.parentWidget(), &parent);
    // Passing {} still leaves the button with a group, an empty one, so callers can use extGroup
    // without a null check.
    QVERIFY(button.extGroup);
    QCOMPARE(button.extGroup->size(), 0);
    PathPushButton bare(DialogType::getOpenFileName, gba(), false, &parent);
    QCOMPARE(bare.parentWidget(), &parent);
    QCOMPARE(bare.text(), QString());
}

void TestPathPushButton::getAll() {
    PathPushButton button(DialogType::getOpenFileName, gba());
    QCOMPARE(button.get_all(), QStringList{GBA_FILTER});
    // The filters are worked out from the group's present content, so emptying it after
    // construction empties the result too.
    button.extGroup->clear();
    QCOMPARE(button.get_all(), QStringList());
}

void TestPathPushButton::sendFuncSignalsTheRequest() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    auto shared = gba();
    PathPushButton button(DialogType::getOpenFileName, shared, false);
    PathPushButton other(DialogType::getSaveFileName, shared, false);
    QSignalSpy spy(&button, &PathPushButton::select_signal);
    SETTINGS().setRecentDir(m_home.path());

    button.click();
    QCOMPARE(spy.count(), 1);
    // The signal carries one argument, a list holding the kind and the filter text. takeFirst()
    // also empties the spy, which is why the count after the second click is 1 again.
    const QVariantList values = spy.takeFirst().first().toList();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0).value<DialogType>(), DialogType::getOpenFileName);
    QCOMPARE(values.at(1).toString(), GBA_FILTER);

    // One group for both buttons: a change through one shows in the other's next request.
    other.extGroup->clear();
    button.click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().first().toList().at(1).toString(), QString());

    // With the last constructor argument false, a click neither opens a dialog nor touches the
    // recent directory.
    QVERIFY(dialogs.seen.isEmpty());
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
}

void TestPathPushButton::selectFile_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("title");
    // The part expected after the roms folder: a chosen file leaves its parent folder as recent,
    // so nothing is added, while a chosen directory becomes recent itself, giving "/sub".
    QTest::addColumn<QString>("recent");

    QTest::newRow("save") << DialogType::getSaveFileName << QStringList{QStringLiteral("new.gba")}
                          << QStringLiteral("保存") << QString();
    QTest::newRow("open") << DialogType::getOpenFileName << QStringList{QStringLiteral("a.gba")}
                          << QStringLiteral("打开") << QString();
    // The names are deliberately unsorted, so the row also shows that the paths arrive in the
    // order the dialog gave them.
    QTest::newRow("open several") << DialogType::getOpenFileNames
                                  << QStringList{QStringLiteral("b.gba"), QStringLiteral("c.gba"),
                                                 QStringLiteral("a.gba")}
                                  << QStringLiteral("打开") << QString();
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringList{QStringLiteral("sub")}
                               << QStringLiteral("打开") << QStringLiteral("/sub");
}

void TestPathPushButton::selectFile() {
    QFETCH(DialogType, type);
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    QFETCH(QString, recent);

    QStringList paths;
    for (const QString &name : names)
        paths << m_roms + QLatin1Char('/') + name;
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    dialogs.answers = {paths};

    PathPushButton button(type, gba());
    QList<QVariantList> signalled;
    QStringList recentWhenSignalled;
    // Runs inside click(), since sender and receiver share a thread, and so captures the setting
    // as it stands at the moment of the signal.
    connect(&button, &PathPushButton::select_signal, this, [&](const QVariantList &values) {
        signalled << values;
        recentWhenSignalled << SETTINGS().recentDir();
    });
    button.click();

    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.first().title, title);
    QCOMPARE(dialogs.seen.first().directory, m_roms);
    // A directory dialog is left out because the name filters are only expected for the kinds that
    // pick files.
    if (type != DialogType::getExistingDirectory)
        QCOMPARE(dialogs.seen.first().nameFilters, QStringList{GBA_FILTER});
    QCOMPARE(signalled.size(), 1);
    QCOMPARE(texts(signalled.first()), paths);
    // The receiver already finds the new directory.
    QCOMPARE(recentWhenSignalled, QStringList{m_roms + recent});
    QCOMPARE(SETTINGS().recentDir(), m_roms + recent);
}

void TestPathPushButton::cancelSignalsNothing() {
    fixtures::ModalCatcher catcher;
    fixtures::FileDialogAnswers dialogs(catcher);
    // Differs from the folder set in init(), so the final check compares against a value this case
    // chose itself.
    SETTINGS().setRecentDir(m_home.path());
    for (DialogType type : {DialogType::getSaveFileName, DialogType::getOpenFileName,
                            DialogType::getOpenFileNames, DialogType::getExistingDirectory}) {
        PathPushButton button(type, gba());
        QSignalSpy spy(&button, &PathPushButton::select_signal);
        button.click();
        QCOMPARE(spy.count(), 0);
    }
    // No answers were queued, so each of the four kinds opened its dialog once and was cancelled.
    QCOMPARE(dialogs.seen.size(), 4);
    QCOMPARE(SETTINGS().recentDir(), m_home.path());
}

void TestPathPushButton::undescribedExtension() {
    // Both modes must fail alike: "gba" has a description but "smc" has none, so the click ends in
    // one error box before any dialog or signal.
    for (bool at_once : {true, false}) {
        fixtures::ModalCatcher catcher;
        fixtures::FileDialogAnswers dialogs(catcher);
        // An answer is ready, so a dialog opened by mistake would return a file instead of looking
        // like a cancel.
        dialogs.answers = {{m_roms + QStringLiteral("/a.gba")}};
        SETTINGS().setRecentDir(m_home.path());
        PathPushButton button(
            DialogType::getOpenFileName,
            std::make_shared<ExtGroup>(QVariantList{QStringLiteral("gba"), QStringLiteral("smc")}), at_once);
        QSignalSpy spy(&button, &PathPushButton::select_signal);
        button.click();
        QCOMPARE(spy.count(), 0);
        QVERIFY(dialogs.seen.isEmpty());
        QCOMPARE(SETTINGS().recentDir(), m_home.path());
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes.first().title, QStringLiteral("错误"));
        QVERIFY(catcher.boxes.first().text.contains(QStringLiteral("smc")));
        // Called directly, the same lookup throws to the caller; only the click turns the failure
        // into a message box.
        QVERIFY_THROWS_EXCEPTION(LookupError, button.get_all());
    }
}

void TestPathPushButton::dirPath_data() {
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QString>("dir");
    QTest::newRow("save") << DialogType::getSaveFileName << QStringLiteral("/data/roms");
    QTest::newRow("open") << DialogType::getOpenFileName << QStringLiteral("/data/roms");
    QTest::newRow("open several") << DialogType::getOpenFileNames << QStringLiteral("/data/roms");
    // The directory kind returns the path unchanged, even one that looks like a file, while the
    // file kinds drop the last part: "/data/roms/game.gba" gives "/data/roms".
    QTest::newRow("directory") << DialogType::getExistingDirectory << QStringLiteral("/data/roms/game.gba");
}

void TestPathPushButton::dirPath() {
    QFETCH(DialogType, type);
    QFETCH(QString, dir);
    QCOMPARE(PathPushButton(type).dir_path(QStringLiteral("/data/roms/game.gba")), dir);
}

QTEST_MAIN(TestPathPushButton)
#include "tst_path_push_button.moc"
