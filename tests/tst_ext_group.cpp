/*
 * Exercises Ext, a list of file extensions that can't be empty, ExtGroup, a changeable list of
 * such lists, and dialog_filters, which turns a group into the filter texts of a file dialog. The
 * slots ending in _data supply rows that the slot of the same name fetches, so a column's name and
 * type must agree in both. Bad input shows up in two ways: the constructors throw, while extend
 * and set_ext leave the new elements out without an exception.
 */
#include "common/errors.h"
#include "fixtures/widget_helpers.h"
#include "widgets/ext_group.h"

#include <QtTest>

using fixtures::gba;
using fixtures::group;
using fixtures::thrown;

namespace {

const QString GBA = QStringLiteral("GameBoy Advanced文件");

// A QVariantList can mix texts and Ext values only when an Ext is wrapped as a variant, which this
// does for the rows below.
QVariant ext(std::initializer_list<QString> exts) {
    return QVariant::fromValue(Ext(exts));
}

} // namespace

class TestExtGroup : public QObject {
    Q_OBJECT
private slots:
    void extRefusesBadArguments_data();
    void extRefusesBadArguments();
    void extOfOneExtension();
    void extPositions();
    void extRepr_data();
    void extRepr();
    void emptyGroup();
    void groupOfOneText();
    void groupRefusesOtherKinds();
    void groupSharingAnExtension();
    void extendWithAnInvalidElementAddsNothing();
    void setExt();
    void allExtIsLive();
    void groupPositions();
    void filters_data();
    void filters();
    void filterLookupFails_data();
    void filterLookupFails();
};

void TestExtGroup::extRefusesBadArguments_data() {
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("typeError");
    QTest::addColumn<QString>("message");
    // Having no arguments is a ValueError, while an argument of the wrong kind is a TypeError; the
    // bool column tells the test which one to expect.
    QTest::newRow("nothing") << QVariantList() << false << QStringLiteral("缺少参数*all_ext");
    QTest::newRow("text and number") << QVariantList{QStringLiteral("gba"), 5} << true
                                     << QStringLiteral("*all_ext必须是字符串");
    // QVariant could convert a byte array to a QString, so this row shows that the check goes by
    // the stored type and not by what can be converted.
    QTest::newRow("byte array is no text")
        << QVariantList{QByteArray("gba")} << true << QStringLiteral("*all_ext必须是字符串");
    QTest::newRow("an Ext is no text")
        << QVariantList{ext({QStringLiteral("gba")})} << true << QStringLiteral("*all_ext必须是字符串");
}

void TestExtGroup::extRefusesBadArguments() {
    QFETCH(QVariantList, arguments);
    QFETCH(bool, typeError);
    QFETCH(QString, message);
    // Building happens inside the lambda so that thrown can catch what the constructor throws and
    // hand back its message.
    const auto build = [&] { Ext e(arguments); };
    if (typeError)
        QCOMPARE(thrown<TypeError>(build), message);
    else
        QCOMPARE(thrown<ValueError>(build), message);
}

void TestExtGroup::extOfOneExtension() {
    const Ext e(QVariantList{QStringLiteral("gba")});
    QCOMPARE(e.size(), 1);
    QStringList seen;
    for (const QString &x : e)
        seen << x;
    QCOMPARE(seen, QStringList{QStringLiteral("gba")});
    QCOMPARE(e.at(0), QStringLiteral("gba"));
    // Negative positions count from the end, so with one extension the valid range is -1 to 0, and
    // both 1 and -2 must throw.
    QCOMPARE(e.at(-1), QStringLiteral("gba"));
    QVERIFY_THROWS_EXCEPTION(IndexError, e.at(1));
    QVERIFY_THROWS_EXCEPTION(IndexError, e.at(-2));
    QCOMPARE(thrown<ValueError>([] { Ext e({}); }), QStringLiteral("缺少参数*all_ext"));
}

void TestExtGroup::extPositions() {
    // Stored as given: no dot removed, no case changed, duplicates kept.
    const Ext e{QStringLiteral(".GBA"), QStringLiteral("bin"), QStringLiteral("bin")};
    QCOMPARE(e.size(), 3);
    QCOMPARE(e[0], QStringLiteral(".GBA"));
    QCOMPARE(e[-1], QStringLiteral("bin"));
    QCOMPARE(e[-3], QStringLiteral(".GBA"));
    QVERIFY_THROWS_EXCEPTION(IndexError, e[3]);
}

void TestExtGroup::extRepr_data() {
    QTest::addColumn<QStringList>("exts");
    QTest::addColumn<QString>("repr");
    // The text follows Python's tuple form, where a single element keeps a trailing comma: one
    // gives ('gba',) and two give ('a', 'b').
    QTest::newRow("one") << QStringList{QStringLiteral("gba")} << QStringLiteral("Ext('gba',)");
    QTest::newRow("two") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                         << QStringLiteral("Ext('a', 'b')");
    QTest::newRow("quote and backslash")
        << QStringList{QStringLiteral("it's\\")} << QStringLiteral("Ext('it\\'s\\\\',)");
    QTest::newRow("control character")
        << QStringList{QStringLiteral("a\nb")} << QStringLiteral("Ext('a\\x0ab',)");
}

void TestExtGroup::extRepr() {
    QFETCH(QStringList, exts);
    QFETCH(QString, repr);
    QVariantList arguments;
    for (const QString &e : exts)
        arguments << e;
    QCOMPARE(Ext(arguments).repr(), repr);
}

void TestExtGroup::emptyGroup() {
    // A group may be empty, unlike an Ext, and both ways of building it empty must agree.
    const ExtGroup group;
    QCOMPARE(group.size(), 0);
    QVERIFY(group.all_ext().isEmpty());
    QCOMPARE(ExtGroup(QVariantList()).size(), 0);
}

void TestExtGroup::groupOfOneText() {
    const ExtGroup group(QVariantList{QStringLiteral("gba")});
    QCOMPARE(group.size(), 1);
    QCOMPARE(group.at(0).size(), 1);
    QCOMPARE(group.at(0).at(0), QStringLiteral("gba"));
    QCOMPARE(group.all_ext(), QStringList{QStringLiteral("gba")});
    const ExtGroup typed{QStringLiteral("gba")};
    QCOMPARE(typed.all_ext(), group.all_ext());
}

void TestExtGroup::groupRefusesOtherKinds() {
    QCOMPARE(thrown<TypeError>([] {
                 ExtGroup g(QVariantList{QStringLiteral("gba"), 3});
             }),
             QStringLiteral("*group必须为字符串或Ext"));
    // A string list counts as one element of a wrong kind; it isn't unpacked into its texts.
    QCOMPARE(thrown<TypeError>([] { ExtGroup g(QVariantList{QStringList{QStringLiteral("gba")}}); }),
             QStringLiteral("*group必须为字符串或Ext"));
}

void TestExtGroup::groupSharingAnExtension() {
    // An extension found in two members stays twice: the flat list reads gba, bin, gba, in member
    // order, while walking the group gives one Ext per member.
    const ExtGroup group(
        QVariantList{QStringLiteral("gba"), ext({QStringLiteral("bin"), QStringLiteral("gba")})});
    QCOMPARE(group.size(), 2);
    QCOMPARE(group.all_ext(),
             (QStringList{QStringLiteral("gba"), QStringLiteral("bin"), QStringLiteral("gba")}));
    QStringList heads;
    for (const Ext &e : group)
        heads << e.at(0);
    QCOMPARE(heads, (QStringList{QStringLiteral("gba"), QStringLiteral("bin")}));
}

void TestExtGroup::extendWithAnInvalidElementAddsNothing() {
    ExtGroup group(QVariantList{QStringLiteral("gba")});
    // The bad 5 comes after a valid text, yet neither is added, so the call is all or nothing. No
    // exception reaches the caller; the group just keeps its size of 1.
    group.extend({QStringLiteral("bin"), 5});
    QCOMPARE(group.size(), 1);
    QCOMPARE(group.all_ext(), QStringList{QStringLiteral("gba")});
    group.extend({QStringLiteral("bin"), ext({QStringLiteral("a"), QStringLiteral("b")})});
    QCOMPARE(group.size(), 3);
    QCOMPARE(group.all_ext(), (QStringList{QStringLiteral("gba"), QStringLiteral("bin"), QStringLiteral("a"),
                                           QStringLiteral("b")}));
}

void TestExtGroup::setExt() {
    ExtGroup group(QVariantList{QStringLiteral("gba"), QStringLiteral("bin")});
    group.set_ext({QStringLiteral("agb")});
    QCOMPARE(group.size(), 1);
    QCOMPARE(group.all_ext(), QStringList{QStringLiteral("agb")});
    // The old content is gone even when the new is refused: a bad element leaves the group empty
    // instead of keeping agb.
    group.set_ext({QStringLiteral("gba"), 1.5});
    QCOMPARE(group.size(), 0);
    QVERIFY(group.all_ext().isEmpty());
}

void TestExtGroup::allExtIsLive() {
    ExtGroup group(QVariantList{QStringLiteral("gba")});
    // A reference to the group's own list, not a copy, so it stays in step through clear and
    // extend without being fetched again, and it must not outlive the group.
    const QStringList &all = group.all_ext();
    group.clear();
    QVERIFY(all.isEmpty());
    QCOMPARE(group.size(), 0);
    group.extend({QStringLiteral("bin")});
    QCOMPARE(all, QStringList{QStringLiteral("bin")});
}

void TestExtGroup::groupPositions() {
    const ExtGroup group(QVariantList{QStringLiteral("gba"), QStringLiteral("bin")});
    QCOMPARE(group.at(-1).at(0), QStringLiteral("bin"));
    QCOMPARE(group[-2].at(0), QStringLiteral("gba"));
    QVERIFY_THROWS_EXCEPTION(IndexError, group.at(2));
    QVERIFY_THROWS_EXCEPTION(IndexError, group.at(-3));
    QVERIFY_THROWS_EXCEPTION(IndexError, ExtGroup().at(0));
}

void TestExtGroup::filters_data() {
    QTest::addColumn<QVariantList>("groups");
    QTest::addColumn<DialogType>("type");
    QTest::addColumn<QStringList>("entries");

    const QString shell = GBA + QStringLiteral(" (*.gba)");
    const QVariantList gba{QStringLiteral("gba")};
    QTest::newRow("shell, open") << gba << DialogType::getOpenFileName << QStringList{shell};
    QTest::newRow("shell, save") << gba << DialogType::getSaveFileName << QStringList{shell};
    QTest::newRow("shell, open several") << gba << DialogType::getOpenFileNames << QStringList{shell};
    QTest::newRow("shell, directory") << gba << DialogType::getExistingDirectory << QStringList{shell};

    for (DialogType type : {DialogType::getSaveFileName, DialogType::getOpenFileName,
                            DialogType::getOpenFileNames, DialogType::getExistingDirectory})
        QTest::addRow("empty group, kind %d", int(type)) << QVariantList() << type << QStringList();

    // Only the head needs a description.
    const QVariantList several{ext({QStringLiteral("gba"), QStringLiteral("agb"), QStringLiteral("bin")})};
    QTest::newRow("one group of several, open") << several << DialogType::getOpenFileName
                                                << QStringList{GBA + QStringLiteral(" (*.gba;*.agb;*.bin)")};
    QTest::newRow("one group of several, directory")
        << several << DialogType::getExistingDirectory
        << QStringList{GBA + QStringLiteral(" (*.gba;*.agb;*.bin)")};
    // For saving, only the head extension of a group is offered; agb and bin drop out.
    QTest::newRow("one group of several, save")
        << several << DialogType::getSaveFileName << QStringList{GBA + QStringLiteral(" (*.gba)")};

    // Traced for opening: the first entry joins the extensions of both members, gba, gba and bin,
    // without dropping the repeat, then one entry follows per member. Saving has no joined entry
    // and takes just the heads, both gba, so the same text appears twice.
    const QVariantList two{QStringLiteral("gba"), ext({QStringLiteral("gba"), QStringLiteral("bin")})};
    const QStringList twoOpen{QStringLiteral("所有可支持的拓展名 (*.gba;*.gba;*.bin)"), shell,
                              GBA + QStringLiteral(" (*.gba;*.bin)")};
    QTest::newRow("two groups, open") << two << DialogType::getOpenFileName << twoOpen;
    QTest::newRow("two groups, open several") << two << DialogType::getOpenFileNames << twoOpen;
    QTest::newRow("two groups, directory") << two << DialogType::getExistingDirectory << twoOpen;
    QTest::newRow("two groups, save") << two << DialogType::getSaveFileName << QStringList{shell, shell};
}

void TestExtGroup::filters() {
    QFETCH(QVariantList, groups);
    QFETCH(DialogType, type);
    QFETCH(QStringList, entries);
    const QStringList got = dialog_filters(ExtGroup(groups), type);
    QCOMPARE(got, entries);
    QVERIFY(!got.contains(QString()));
}

void TestExtGroup::filterLookupFails_data() {
    QTest::addColumn<QVariantList>("groups");
    QTest::addColumn<QString>("missing");
    QTest::newRow("only group") << QVariantList{QStringLiteral("xyz")} << QStringLiteral("xyz");
    QTest::newRow("second group") << QVariantList{QStringLiteral("gba"), QStringLiteral("rom")}
                                  << QStringLiteral("rom");
    QTest::newRow("upper case is another key")
        << QVariantList{QStringLiteral("GBA")} << QStringLiteral("GBA");
    // The description is looked up by the head alone, so bin fails here although gba, which has
    // one, stands second. The exception's message is the extension that was not found.
    QTest::newRow("head of several") << QVariantList{ext({QStringLiteral("bin"), QStringLiteral("gba")})}
                                     << QStringLiteral("bin");
}

void TestExtGroup::filterLookupFails() {
    QFETCH(QVariantList, groups);
    QFETCH(QString, missing);
    const ExtGroup group(groups);
    // The lookup runs for all four kinds, so even a directory dialog fails on an extension without
    // a description.
    for (DialogType type : {DialogType::getSaveFileName, DialogType::getOpenFileName,
                            DialogType::getOpenFileNames, DialogType::getExistingDirectory})
        QCOMPARE(thrown<LookupError>([&] { dialog_filters(group, type); }), missing);
}

QTEST_MAIN(TestExtGroup)
#include "tst_ext_group.moc"
