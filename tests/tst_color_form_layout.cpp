/*
 * Checks that a ColorFormLayout is ready for use as constructed: title and parent are set, its
 * public form is already the installed layout, and a grey shadow is attached. One test reads these
 * settings back; the other adds rows through form and checks their order and parent.
 */
#include "widgets/color_form_layout.h"

#include <QFormLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestColorFormLayout : public QObject {
    Q_OBJECT
private slots:
    void boxWithTitleAndParent();
    void rowsKeepTheirOrder();
};

void TestColorFormLayout::boxWithTitleAndParent() {
    QWidget parent;
    ColorFormLayout box(QStringLiteral("起始位置"), &parent);
    QCOMPARE(box.title(), QStringLiteral("起始位置"));
    QCOMPARE(box.parentWidget(), &parent);
    QCOMPARE(box.layout(), box.form);
    QCOMPARE(box.form->spacing(), 5);
    QCOMPARE(box.form->horizontalSpacing(), 5);
    QCOMPARE(box.form->verticalSpacing(), 5);
    // A default QMargins is zero on all four sides, so the 5 above is spacing between the cells,
    // not a border around them.
    QCOMPARE(box.contentsMargins(), QMargins());
    QCOMPARE(box.styleSheet(), QString());

    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(box.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->blurRadius(), 10.0);
    QCOMPARE(effect->offset(), QPointF(0, 0));
    QCOMPARE(effect->color(), QColor(220, 220, 220, 255));

    ColorFormLayout untitled(&parent);
    QCOMPARE(untitled.title(), QString());
    QCOMPARE(untitled.parentWidget(), &parent);
}

void TestColorFormLayout::rowsKeepTheirOrder() {
    ColorFormLayout box;
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    box.form->addRow(QStringLiteral("一"), first);
    box.form->addRow(QStringLiteral("二"), second);
    QCOMPARE(box.form->rowCount(), 2);
    QCOMPARE(box.form->itemAt(0, QFormLayout::FieldRole)->widget(), first);
    QCOMPARE(box.form->itemAt(1, QFormLayout::FieldRole)->widget(), second);
    // The fields are created without a parent; addRow on an installed layout hands them to the
    // box, which then deletes them.
    QCOMPARE(first->parentWidget(), &box);
    QCOMPARE(qobject_cast<QLabel *>(box.form->itemAt(1, QFormLayout::LabelRole)->widget())->text(),
             QStringLiteral("二"));
}

QTEST_MAIN(TestColorFormLayout)
#include "tst_color_form_layout.moc"
