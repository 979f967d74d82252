/*
 * Tests the helpers that option pages are built from: they bind editors to records, lay editors
 * out in a form, fill columns of group boxes, and turn a choice record's allowed bytes into texts.
 * The widgets are put together by hand on a plain QWidget that owns them, and the results are read
 * back from the Qt layouts without showing a window. Records are local values with small made-up
 * addresses.
 */
#include "widgets/hex_spin_box.h"
#include "zeromission/pages/option_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestOptionPage : public QObject {
    Q_OBJECT
private slots:
    void bindKeepsTheOrderGiven();
    void formRows();
    void columnsGoIntoHomeLeftToRight();
    void optionTexts_data();
    void optionTexts();
};

void TestOptionPage::bindKeepsTheOrderGiven() {
    // The records are named locals because the bindings keep their addresses, so they have to
    // outlive data.
    const PatchRecord first{"First", ByteValue, ByteSetting{0x100, 1, std::nullopt}};
    const PatchRecord second{"Second", Toggle, PatchList{{0x200, 0, 1}}};
    QWidget page;
    auto *a = new QCheckBox(&page);
    auto *b = new HexSpinBox(1, &page);
    PageBinding data;
    option_page::bind(data, {{a, second}, {b, first}});
    // A second call appends to the same binding, and binding b again adds an entry instead of
    // replacing one: two entries plus one make three.
    option_page::bind(data, {{b, second}});
    // Entries point at the records themselves, never at copies.
    const PageBinding expected{{a, &second}, {b, &first}, {b, &second}};
    QCOMPARE(data, expected);
}

void TestOptionPage::formRows() {
    QWidget page;
    auto *group = new QGroupBox(u"组"_s, &page);
    // The editors start as children of page, so that the parent checks at the end can show the
    // move to the group box.
    auto *box = new QCheckBox(u"勾选"_s, &page);
    auto *field = new HexSpinBox(1, &page);
    auto *list = new QComboBox(&page);
    // A bare editor makes a row without a label, while a text and editor pair makes a labelled
    // one.
    option_page::form(group, {box, {u"字段"_s, field}, {u"列表"_s, list}});

    auto *form = qobject_cast<QFormLayout *>(group->layout());
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 3);
    // A check box spans the form alone; the others stand after a label the form made.
    QCOMPARE(form->itemAt(0, QFormLayout::SpanningRole)->widget(), box);
    QVERIFY(!form->itemAt(0, QFormLayout::LabelRole));
    auto *label = qobject_cast<QLabel *>(form->itemAt(1, QFormLayout::LabelRole)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), u"字段"_s);
    QCOMPARE(form->itemAt(1, QFormLayout::FieldRole)->widget(), field);
    QCOMPARE(qobject_cast<QLabel *>(form->itemAt(2, QFormLayout::LabelRole)->widget())->text(), u"列表"_s);
    QCOMPARE(form->itemAt(2, QFormLayout::FieldRole)->widget(), list);
    // The editors move under the group box.
    QCOMPARE(box->parentWidget(), group);
    QCOMPARE(field->parentWidget(), group);
    QCOMPARE(list->parentWidget(), group);
    QCOMPARE(box->text(), u"勾选"_s);
}

void TestOptionPage::columnsGoIntoHomeLeftToRight() {
    QWidget page;
    auto *home = new QHBoxLayout(&page);
    auto *a = new QGroupBox(u"A"_s, &page);
    auto *b = new QGroupBox(u"B"_s, &page);
    auto *c = new QGroupBox(u"C"_s, &page);
    {
        // The inner scope destroys columns before the layouts are read, which shows that home
        // keeps the column layouts after the helper is gone.
        option_page::Columns columns(2);
        columns.put_into(home);
        // Column 1 is filled before column 0, so the place in home must come from the index and
        // not from the order of the calls. Within a column the given order counts: b stands above
        // a.
        columns.stack(1, {c});
        columns.stack(0, {b, a});
    }
    QCOMPARE(home->count(), 2);
    auto *left = qobject_cast<QVBoxLayout *>(home->itemAt(0)->layout());
    auto *right = qobject_cast<QVBoxLayout *>(home->itemAt(1)->layout());
    QVERIFY(left && right);
    QCOMPARE(left->count(), 2);
    QCOMPARE(left->itemAt(0)->widget(), b);
    QCOMPARE(left->itemAt(1)->widget(), a);
    QCOMPARE(right->count(), 1);
    QCOMPARE(right->itemAt(0)->widget(), c);
    // Stacking leaves the group boxes as children of page, because the column layouts belong to
    // the layout installed on it.
    QCOMPARE(a->parentWidget(), &page);
}

void TestOptionPage::optionTexts_data() {
    QTest::addColumn<QList<quint8>>("options");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("areas") << QList<quint8>{0, 1, 2, 3, 4, 5, 6}
                           << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    QTest::newRow("icons: lowercase, no leading zero")
        << QList<quint8>{0x01, 0x02, 0x03, 0x08, 0x0A, 0x0C, 0x0E}
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"8"_s, u"a"_s, u"c"_s, u"e"_s};
    // 0x10 is the smallest value but stays last, since the texts are not sorted.
    QTest::newRow("record order kept")
        << QList<quint8>{0x80, 0xFF, 0x10} << QStringList{u"80"_s, u"ff"_s, u"10"_s};
    // The record then holds an empty vector, which is different from having no option list, and
    // yields an empty list of texts.
    QTest::newRow("no options") << QList<quint8>{} << QStringList{};
}

void TestOptionPage::optionTexts() {
    QFETCH(QList<quint8>, options);
    QFETCH(QStringList, texts);
    const PatchRecord record{"List", ByteChoice,
                             ByteSetting{0x100, 0, std::vector<quint8>(options.begin(), options.end())}};
    QCOMPARE(option_page::option_texts(record), texts);
}

QTEST_MAIN(TestOptionPage)
#include "tst_option_page.moc"
