/*
 * Crosses a table of statues with a table of fields, giving each pair an editor and an attribute
 * name that also leads to its patch record. The constructor creates the editors, then init_data
 * pairs each with its record, and init_ui fills the lists from those pairs and lays out the tabs.
 * That order is required, since each step reads what the one before it stored. The position in
 * m_editors ties the steps together as well: layout finds an editor by statue and field index, not
 * by name.
 */
#include "zeromission/pages/statue_widget.h"

#include "widgets/hex_spin_box.h"
#include "zeromission/patch_engine.h"
#include "zeromission/zeromission_data.h"

#include <QComboBox>
#include <QFormLayout>
#include <algorithm>

namespace {

struct Statue {
    const char *prefix; // attribute prefix; the record prefix is the same with its first letter raised
    const char *title;
};

// clang-format off
constexpr Statue STATUES[] = {
    {"longBeam", "长光束"},
    {"bomb", "炸弹"},
    {"iceBeam", "冰冻光束"},
    {"speedBooster", "加速器"},
    {"highJump", "高跳"},
    {"varia", "强化服"},
    {"waveBeam", "波动光束"},
    {"screwAttack", "团身攻击"},
    {"kraid", "Kraid雕像"},
    {"ridley", "Ridley雕像"},
};
// clang-format on

struct Field {
    const char *suffix;
    const char *label;
    bool list; // a byte choice shown as a drop-down list, else a one-byte hexadecimal field
};

constexpr Field FIELDS[] = {
    {"StatueArea", "所在区域", true},
    {"StatueXStart", "地图X轴（开始）", false},
    {"StatueXEnd", "地图X轴（结束）", false},
    {"StatueYStart", "地图Y轴（开始）", false},
    {"StatueYEnd", "地图Y轴（结束）", false},
    {"StatueStartIcon", "开始图标", true},
    {"StatueTargetArea", "目标区域", true},
    {"StatueTargetX", "目标X轴", false},
    {"StatueTargetY", "目标Y轴", false},
    {"StatueEndIcon", "结束图标", true},
    {"CheckType", "检查类别", true},
    {"CheckValue", "检查数值", false},
    {"CheckEvent", "检查事件（完成则地图上显示）", false},
};

constexpr int FIELD_COUNT = int(std::size(FIELDS));

// Raises only the first letter, so "longBeamStatueArea" gives "LongBeamStatueArea".
QString record_name(const QString &attribute) {
    return attribute.left(1).toUpper() + attribute.mid(1);
}

} // namespace

StatueWidget::StatueWidget(QWidget *parent) : QTabWidget(parent) {
    for (const Statue &statue : STATUES) {
        for (const Field &field : FIELDS) {
            const QString name = QString::fromUtf8(statue.prefix) + QString::fromUtf8(field.suffix);
            QWidget *widget = field.list ? static_cast<QWidget *>(new QComboBox(this))
                                         : static_cast<QWidget *>(new HexSpinBox(1, this));
            m_editors.append({name, widget});
        }
    }
    for (const auto &[name, widget] : m_editors) {
        if (auto *list = qobject_cast<QComboBox *>(widget))
            comboBoxes.append(list);
    }
    data = {};
    init_data();
    init_ui();
}

QWidget *StatueWidget::editor(QStringView name) const {
    for (const auto &[attribute, widget] : m_editors) {
        if (attribute == name)
            return widget;
    }
    return nullptr;
}

void StatueWidget::init_data() {
    // Keeps the record's address, so the record must outlive this page.
    for (const auto &[attribute, widget] : m_editors)
        data.append({widget, &zeromission_data::record(record_name(attribute))});
}

void StatueWidget::init_ui() {
    // Item i of a list stands for allowed byte i of the list's own record.
    for (QComboBox *list : comboBoxes) {
        // The search succeeds because init_data has bound every editor, lists included; the result
        // is dereferenced without a test for the end.
        const auto bound =
            std::find_if(data.cbegin(), data.cend(), [&](const auto &entry) { return entry.first == list; });
        // A field marked as a list needs a record with options: value() throws if there are none,
        // and setting() throws for a toggle record.
        for (quint8 byte : bound->second->setting().options.value())
            list->addItem(patch_engine::hex_text(byte));
    }

    QList<QWidget *> tabs;
    for (int s = 0; s < int(std::size(STATUES)); ++s) {
        auto *tab = new QWidget(this);
        auto *layout = new QFormLayout(tab);
        // Editors lie statue after statue, so statue 1 and field 2 give 1 * 13 + 2 = 15, the
        // editor of "bombStatueXEnd". Creation order must therefore stay that of the two tables.
        for (int f = 0; f < FIELD_COUNT; ++f)
            layout->addRow(QString::fromUtf8(FIELDS[f].label), m_editors.at(s * FIELD_COUNT + f).second);
        tabs.append(tab);
    }
    for (int s = 0; s < tabs.size(); ++s)
        addTab(tabs.at(s), QString::fromUtf8(STATUES[s].title));
}
