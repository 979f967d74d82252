/*
 * Turns a page's tables of editors into bindings and layouts. bind() fills the page's data, form()
 * fills one group box, and Columns arranges the boxes. Ownership moves to Qt's parent tree along
 * the way, so Columns frees only what no page took.
 */
#include "zeromission/pages/option_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace option_page {

void bind(PageBinding &data, std::initializer_list<Binding> bindings) {
    for (const Binding &binding : bindings)
        data.append({binding.editor, &binding.record});
}

Row::Row(QCheckBox *box) : m_editor(box) {}

Row::Row(const QString &label, QWidget *editor) : m_label(label), m_editor(editor), m_labelled(true) {}

void form(QGroupBox *group, std::initializer_list<Row> rows) {
    auto *layout = new QFormLayout;
    // Installed before the rows go in, so that each addRow() makes the group box the parent of its
    // editor.
    group->setLayout(layout);
    for (const Row &row : rows) {
        // Tests the flag and not the text, so a field with an empty label still gets a labelled
        // row.
        if (row.labelled())
            layout->addRow(row.label(), row.editor());
        else
            layout->addRow(row.editor());
    }
}

Columns::Columns(int count) {
    for (int i = 0; i < count; ++i)
        m_columns.append(new QVBoxLayout);
}

Columns::~Columns() {
    // A column never put into a page has no owner.
    for (QVBoxLayout *column : m_columns) {
        // An adopted column belongs to `home`; deleting it here would tear it out of the page.
        if (!column->parent())
            delete column;
    }
}

void Columns::put_into(QHBoxLayout *home) {
    for (QVBoxLayout *column : m_columns)
        home->addLayout(column);
}

void Columns::stack(int column, std::initializer_list<QGroupBox *> groups) {
    // `column` must be below the count given to the constructor.
    for (QGroupBox *group : groups)
        m_columns.at(column)->addWidget(group);
}

QStringList option_texts(const PatchRecord &record) {
    QStringList texts;
    const auto &options = record.setting().options;
    // A record without options gives an empty list.
    if (options) {
        // Byte 0x0A becomes "a" and 0x10 becomes "10".
        for (quint8 byte : *options)
            texts.append(QString::number(byte, 16));
    }
    return texts;
}

} // namespace option_page
