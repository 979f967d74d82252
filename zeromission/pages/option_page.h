#pragma once

#include "zeromission/page_binding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// What every option page shares, so that a page's own code is only its tables: the page creates
// its group boxes and editors (with itself as parent, in its own order), then binds them with
// bind(), then lays them out with form() and Columns:
//
//     // init_data
//     option_page::bind(data, {{disableWallJump, zeromission_data::DisableWallJump},
//                              {energyTankE, zeromission_data::record(u"EnergyTankE")}});
//     // init_ui
//     option_page::Columns columns(2);
//     option_page::form(jumpGroup, {disableWallJump, {u"蹬墙跳X轴限制"_s, wallJumpXTime}});
//     columns.put_into(home);
//     columns.stack(0, {jumpGroup, ballGroup});
namespace option_page {

// One entry of a page's binding: the editor widget itself and the patch-table record it edits.
struct Binding {
    QWidget *editor;
    const PatchRecord &record;
};

// Appends the entries to `data`, in the order given.
void bind(PageBinding &data, std::initializer_list<Binding> bindings);

// One form row: a check box alone across the form (it shows its own text), or a field or list
// after its label text (the form makes the label).
class Row {
public:
    Row(QCheckBox *box);
    Row(const QString &label, QWidget *editor);

    const QString &label() const { return m_label; }
    QWidget *editor() const { return m_editor; }
    bool labelled() const { return m_labelled; }

private:
    QString m_label;
    QWidget *m_editor;
    bool m_labelled = false;
};

// Installs a new form layout on `group`, then adds `rows` to it top to bottom.
void form(QGroupBox *group, std::initializer_list<Row> rows);

// A page's columns, vertical box layouts created without a parent. put_into() hands them to the
// page's `home`, left to right; stack() puts group boxes into one of them, top to bottom.
class Columns {
public:
    explicit Columns(int count);
    ~Columns();
    Columns(const Columns &) = delete;
    Columns &operator=(const Columns &) = delete;

    void put_into(QHBoxLayout *home);
    // `column` counts from 0, the left one.
    void stack(int column, std::initializer_list<QGroupBox *> groups);

private:
    QList<QVBoxLayout *> m_columns;
};

// The items of a drop-down list for a byte choice: each allowed byte as lowercase hexadecimal
// text without prefix or leading zeros, in the record's order, so item i stands for byte i.
QStringList option_texts(const PatchRecord &record);

} // namespace option_page
