/*
 * Tests a StatueWidget on its own, with no image loaded: its tabs, its form rows, and the pairs of
 * editor and PatchRecord in its data list. The tables PREFIXES, TITLES and FIELDS describe the
 * expected page, and joining a prefix to a suffix gives an editor's name. Their order counts as
 * much as their content, since tests turn table positions into tab indexes, form rows and
 * positions in data. Each test gets a new page from init(), so edits made in one cannot reach the
 * next.
 */
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/statue_widget.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

namespace {

// The position here is also the tab index and the statue's place in data, so a reordered page
// needs the same reordering here.
const QStringList PREFIXES = {"longBeam", "bomb",     "iceBeam",     "speedBooster", "highJump",
                              "varia",    "waveBeam", "screwAttack", "kraid",        "ridley"};
// Paired with PREFIXES by index: title 1 belongs to the prefix "bomb".
const QStringList TITLES = {"长光束", "炸弹",     "冰冻光束", "加速器",    "高跳",
                            "强化服", "波动光束", "团身攻击", "Kraid雕像", "Ridley雕像"};

// One form row. The kind is compared with the record's data_type: 2 expects a QComboBox, 1 a
// HexSpinBox.
struct Field {
    QString suffix;
    QString label;
    int kind;
};

// Listed in form row order. Five entries have kind 2 and eight have kind 1, which over ten statues
// gives the 50 lists, 80 hex fields and 130 bindings the tests expect.
const QList<Field> FIELDS = {
    {"StatueArea", "所在区域", 2},
    {"StatueXStart", "地图X轴（开始）", 1},
    {"StatueXEnd", "地图X轴（结束）", 1},
    {"StatueYStart", "地图Y轴（开始）", 1},
    {"StatueYEnd", "地图Y轴（结束）", 1},
    {"StatueStartIcon", "开始图标", 2},
    {"StatueTargetArea", "目标区域", 2},
    {"StatueTargetX", "目标X轴", 1},
    {"StatueTargetY", "目标Y轴", 1},
    {"StatueEndIcon", "结束图标", 2},
    {"CheckType", "检查类别", 2},
    {"CheckValue", "检查数值", 1},
    {"CheckEvent", "检查事件（完成则地图上显示）", 1},
};

// Turns an editor name into its record name, as the two differ only in the case of the first
// letter: "bombCheckType" becomes "BombCheckType".
QString raised(const QString &name) {
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

class TestStatueWidget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void countsAndKinds();
    void firstAndLastBindings();
    void statue_data();
    void statue();
    void comboBoxesInCreationOrder();
    void listItems_data();
    void listItems();
    void defaultsBeforeAnyLoad();
    void tabsAfterConstruction();
    void unknownNameHasNoEditor();
    void parentIsKept();

private:
    QWidget *m_parent = nullptr;
    StatueWidget *m_page = nullptr;
};

// Qt Test calls this before every test function and again for each data row, so statue() gets a
// new page for each of its ten rows.
void TestStatueWidget::init() {
    m_parent = new QWidget;
    m_page = new StatueWidget(m_parent);
}

// The page is a child of m_parent and is deleted with it. Deleting m_page as well would free it
// twice.
void TestStatueWidget::cleanup() {
    delete m_parent;
    m_parent = nullptr;
    m_page = nullptr;
}

void TestStatueWidget::countsAndKinds() {
    QCOMPARE(m_page->data.size(), 130);
    QCOMPARE(m_page->comboBoxes.size(), 50);
    int lists = 0;
    int fields = 0;
    // Sets drop duplicates, so sizes of 130 further down prove that no editor and no record is
    // bound twice.
    QSet<QWidget *> editors;
    QSet<const PatchRecord *> records;
    for (const auto &[editor, record] : m_page->data) {
        editors.insert(editor);
        records.insert(record);
        if (record->data_type == 2) {
            ++lists;
            QVERIFY(qobject_cast<QComboBox *>(editor));
            QVERIFY(!qobject_cast<QComboBox *>(editor)->isEditable());
        } else {
            QCOMPARE(record->data_type, 1);
            ++fields;
            QVERIFY(qobject_cast<HexSpinBox *>(editor));
        }
    }
    QCOMPARE(lists, 50);
    QCOMPARE(fields, 80);
    QCOMPARE(editors.size(), 130);
    QCOMPARE(records.size(), 130);
    // The page has no other editors, and nothing but editors is bound.
    QCOMPARE(m_page->findChildren<QComboBox *>().size(), 50);
    QCOMPARE(m_page->findChildren<HexSpinBox *>().size(), 80);
    QVERIFY(m_page->findChildren<QCheckBox *>().isEmpty());
    QVERIFY(m_page->findChildren<QGroupBox *>().isEmpty());
}

void TestStatueWidget::firstAndLastBindings() {
    // Editor names begin in lower case and record names in upper case. The record is compared by
    // address, so the page must hold the very object the lookup returns, not a copy.
    QCOMPARE(m_page->data.first().first, m_page->editor(u"longBeamStatueArea"));
    QCOMPARE(m_page->data.first().second, &zeromission_data::record(u"LongBeamStatueArea"));
    QCOMPARE(m_page->data.first().second->data_type, 2);
    QCOMPARE(m_page->data.last().first, m_page->editor(u"ridleyCheckEvent"));
    QCOMPARE(m_page->data.last().second, &zeromission_data::record(u"RidleyCheckEvent"));
    QCOMPARE(m_page->data.last().second->data_type, 1);
}

void TestStatueWidget::statue_data() {
    QTest::addColumn<int>("index");
    for (int s = 0; s < PREFIXES.size(); ++s)
        QTest::newRow(qPrintable(PREFIXES.at(s))) << s;
}

// Tab, rows, labels, editors and bindings of one statue, against the tables above.
void TestStatueWidget::statue() {
    QFETCH(int, index);
    const QString prefix = PREFIXES.at(index);
    QCOMPARE(m_page->count(), 10);
    QCOMPARE(m_page->tabText(index), TITLES.at(index));

    QWidget *tab = m_page->widget(index);
    // QVERIFY leaves the test function on failure, which keeps the next line from dereferencing a
    // null tab.
    QVERIFY(tab);
    auto *form = qobject_cast<QFormLayout *>(tab->layout());
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 13);

    for (int f = 0; f < FIELDS.size(); ++f) {
        const Field &field = FIELDS.at(f);
        const QString attribute = prefix + field.suffix;
        QWidget *editor = m_page->editor(attribute);
        QVERIFY2(editor, qPrintable(attribute));
        QCOMPARE(editor->parentWidget(), tab);

        // The row count checked above makes row f exist before its items are dereferenced.
        auto *label = qobject_cast<QLabel *>(form->itemAt(f, QFormLayout::LabelRole)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), field.label);
        QCOMPARE(form->itemAt(f, QFormLayout::FieldRole)->widget(), editor);

        // Each statue fills 13 consecutive entries of data. For "bomb" (index 1) and
        // StatueTargetArea (f = 6) the entry is 1 * 13 + 6 = 19.
        const auto &[boundEditor, record] = m_page->data.at(index * 13 + f);
        QCOMPARE(boundEditor, editor);
        QCOMPARE(record, &zeromission_data::record(raised(attribute)));
        // The name is checked apart from the address, because a lookup that returned a wrong
        // record to both page and test would still pass the line above.
        QCOMPARE(QString::fromUtf8(record->name), raised(attribute));
        QCOMPARE(record->data_type, field.kind);
        if (field.kind == 2) {
            QVERIFY(qobject_cast<QComboBox *>(editor));
        } else {
            auto *hex = qobject_cast<HexSpinBox *>(editor);
            QVERIFY(hex);
            // Two hexadecimal digits cover one byte, 00 to ff.
            QCOMPARE(hex->maxLength(), 2);
        }
    }
}

void TestStatueWidget::comboBoxesInCreationOrder() {
    // Hex fields are skipped in this order, so the sixth list already belongs to the second
    // statue.
    const QStringList expectedHead = {"longBeamStatueArea",       "longBeamStatueStartIcon",
                                      "longBeamStatueTargetArea", "longBeamStatueEndIcon",
                                      "longBeamCheckType",        "bombStatueArea"};
    for (int i = 0; i < expectedHead.size(); ++i)
        QCOMPARE(static_cast<QWidget *>(m_page->comboBoxes.at(i)), m_page->editor(expectedHead.at(i)));
    QCOMPARE(static_cast<QWidget *>(m_page->comboBoxes.last()), m_page->editor(u"ridleyCheckType"));

    // Rebuilds the whole order from the tables, statue by statue, keeping the fields of kind 2.
    QList<QWidget *> lists;
    for (const QString &prefix : PREFIXES)
        for (const Field &field : FIELDS)
            if (field.kind == 2)
                lists.append(m_page->editor(prefix + field.suffix));
    QList<QWidget *> actual;
    for (QComboBox *box : m_page->comboBoxes)
        actual.append(box);
    QCOMPARE(actual, lists);
}

void TestStatueWidget::listItems_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("items");
    // Item texts are hexadecimal digits without a prefix, and their order is part of the
    // expectation.
    const QStringList areas = {"0", "1", "2", "3", "4", "5", "6"};
    QTest::newRow("area") << "StatueArea" << areas;
    QTest::newRow("target area") << "StatueTargetArea" << areas;
    QTest::newRow("start icon") << "StatueStartIcon" << QStringList{"1", "2", "3", "8", "a", "c", "e"};
    QTest::newRow("end icon") << "StatueEndIcon" << QStringList{"1", "2", "3", "8", "a", "c", "e"};
    QTest::newRow("check type") << "CheckType" << QStringList{"0", "1", "2"};
}

// Each data row names one suffix and is checked on all ten statues, so they must offer identical
// lists.
void TestStatueWidget::listItems() {
    QFETCH(QString, suffix);
    QFETCH(QStringList, items);
    for (const QString &prefix : PREFIXES) {
        auto *box = qobject_cast<QComboBox *>(m_page->editor(prefix + suffix));
        QVERIFY(box);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        QCOMPARE(texts, items);
    }
}

void TestStatueWidget::defaultsBeforeAnyLoad() {
    for (const auto &[editor, record] : m_page->data) {
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->styleSheet(), QString());
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            QCOMPARE(box->currentIndex(), 0);
        } else {
            auto *hex = qobject_cast<HexSpinBox *>(editor);
            // A hex field starts out empty, not at "0".
            QCOMPARE(hex->text(), QString());
        }
    }
    // Index 0 is a position, not a value: the first icon item reads "1".
    auto *icon = qobject_cast<QComboBox *>(m_page->editor(u"kraidStatueStartIcon"));
    QCOMPARE(icon->currentText(), QString("1"));

    // At most two hexadecimal digits.
    auto *hex = qobject_cast<HexSpinBox *>(m_page->editor(u"bombCheckValue"));
    // The 7 is a valid digit, so only the length limit can keep it out. The typed case is kept,
    // giving "fA".
    QTest::keyClicks(hex, "fA7g");
    QCOMPARE(hex->text(), QString("fA"));
}

void TestStatueWidget::tabsAfterConstruction() {
    QCOMPARE(m_page->count(), 10);
    QStringList titles;
    for (int i = 0; i < m_page->count(); ++i)
        titles.append(m_page->tabText(i));
    QCOMPARE(titles, TITLES);
    QCOMPARE(m_page->currentIndex(), 0);
}

void TestStatueWidget::unknownNameHasNoEditor() {
    // Lookup is case sensitive: the record's spelling finds no editor, and neither does a bare
    // prefix.
    QCOMPARE(m_page->editor(u"LongBeamStatueArea"), nullptr);
    QCOMPARE(m_page->editor(u"longBeam"), nullptr);
    QCOMPARE(m_page->editor(u""), nullptr);
}

void TestStatueWidget::parentIsKept() {
    QCOMPARE(m_page->parentWidget(), m_parent);
    // A page without a parent must still build all its bindings. It lives on the stack and is
    // destroyed when the test returns.
    StatueWidget alone;
    QCOMPARE(alone.parentWidget(), nullptr);
    QCOMPARE(alone.data.size(), 130);
}

// The moc file has to be included below because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(TestStatueWidget)
#include "tst_statue_widget.moc"
