/*
 * Ties the page editors to a ROM image in memory and, when the button is pressed, to the file
 * behind it. Loading reads the bytes behind each bound editor and sets its value, colour and
 * enabled state; an editor left disabled is skipped later, so bytes it could not show survive a
 * write. Writing runs the other way: the editors are checked, their values go into a staging copy,
 * the copy replaces the file, and only then do the image and the colours follow. Image, path and
 * file identity have to stay a matching set throughout.
 */
#include "zeromission/zero_mission_widget.h"

#include "common/message_box.h"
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
#include "zeromission/rom_file.h"
#include "zeromission/zeromission_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>

using patch_engine::ToggleState;

namespace {

// Red marks a byte that differs from its default or a patch that is on; black covers the rest,
// including bytes the editor could not interpret.
const QString RED = QStringLiteral("color:red");
const QString BLACK = QStringLiteral("color:black");

// Setting a style sheet re-polishes the widget, by far the dearest step of a load or a write: a
// marking that is already in place is left alone.
void set_marking(QWidget *editor, const QString &sheet) {
    if (editor->styleSheet() != sheet)
        editor->setStyleSheet(sheet);
}

QString marking(bool changed) {
    return changed ? RED : BLACK;
}

} // namespace

// The layout, the tabs, the pages and the button get this widget as parent, so Qt deletes them
// with it. The image starts as an empty array, not as a null pointer.
ZeroMissionWidget::ZeroMissionWidget(QWidget *parent)
    : QWidget(parent), rom(std::make_shared<QByteArray>()), home(new QFormLayout(this)),
      tab(new QTabWidget(this)), samusWidget(new SamusWidget(this)), enemyWidget(new EnemyWidget(this)),
      weaponWidget(new WeaponWidget(this)), itemWidget(new ItemWidget(this)),
      statueWidget(new StatueWidget(this)), hudWidget(new HUDWidget(this)),
      musicWidget(new MusicWidget(this)), miscWidget(new MiscWidget(this)),
      hackButton(new QPushButton(QStringLiteral("HACK!"), this)) {
    init_ui();
}

void ZeroMissionWidget::init_ui() {
    // Stays off until load_file has accepted an image.
    hackButton->setDisabled(true);
    home->addRow(tab);
    home->addRow(hackButton);

    tab->addTab(samusWidget, QStringLiteral("萨姆斯"));
    tab->addTab(enemyWidget, QStringLiteral("敌人"));
    tab->addTab(weaponWidget, QStringLiteral("武器"));
    tab->addTab(itemWidget, QStringLiteral("道具"));
    tab->addTab(statueWidget, QStringLiteral("鸟人雕像"));
    tab->addTab(hudWidget, QStringLiteral("HUD"));
    tab->addTab(musicWidget, QStringLiteral("音乐"));
    tab->addTab(miscWidget, QStringLiteral("杂项"));

    // Merge in tab order, each page's bindings in its own order.
    const PageBinding *pages[] = {&samusWidget->data, &enemyWidget->data,  &weaponWidget->data,
                                  &itemWidget->data,  &statueWidget->data, &hudWidget->data,
                                  &musicWidget->data, &miscWidget->data};
    for (const PageBinding *page : pages)
        merge_binding(data, *page);

    // Disabled is also the state that store_bindings skips, so an editor that was never set from
    // an image cannot write anything.
    for (const auto &[editor, record] : data)
        editor->setDisabled(true);

    connect(hackButton, &QPushButton::clicked, this, &ZeroMissionWidget::hack);
}

void ZeroMissionWidget::load_file(std::shared_ptr<QByteArray> rom, const QString &path) {
    // The identity is taken at this call, from whatever the path leads to now, not from the moment
    // the bytes were read. A caller that already holds the identity uses the other overload.
    load_file(std::move(rom), path, file_identity::of_path(path));
}

void ZeroMissionWidget::load_file(std::shared_ptr<QByteArray> rom, const QString &path,
                                  const FileIdentity &opened) {
    // An image too short for the table would leave the editors half set from it: change nothing,
    // so path, image and editors always come from one load.
    if (!rom || rom->size() < zeromission_data::MIN_ROM_SIZE)
        return;

    this->path = path;
    m_opened = opened;
    const QByteArray &image = *rom;

    // Each editor is set from the image alone; nothing is written here. The kind in the record
    // decides which widget class the editor is cast to, so a binding must pair a record with the
    // matching widget.
    for (const auto &[editor, record] : data) {
        switch (record->data_type) {
        case Toggle:
        case VariableToggle: {
            auto *box = static_cast<QCheckBox *>(editor);
            ToggleState state = patch_engine::toggle_state(image, record->patches());
            // A start area the list cannot show would be overwritten by an area the user never chose.
            if (record->data_type == VariableToggle && state == ToggleState::Patched &&
                !patch_engine::choice_index(image, zeromission_data::StartArea.setting()))
                state = ToggleState::Foreign;
            switch (state) {
            case ToggleState::Unpatched:
                box->setChecked(false);
                box->setEnabled(true);
                set_marking(box, BLACK);
                break;
            case ToggleState::Patched:
                box->setChecked(true);
                box->setEnabled(true);
                set_marking(box, RED);
                break;
            case ToggleState::Foreign:
                // The check mark stays as it was, perhaps from an earlier ROM, so it means nothing
                // while the box is disabled.
                set_marking(box, BLACK);
                box->setDisabled(true);
                break;
            }
            break;
        }
        case ByteValue: {
            auto *field = static_cast<HexSpinBox *>(editor);
            // A plain value field can show whatever byte it finds, so unlike the other kinds it is
            // enabled in every case. With a default of 0x40, a stored 0x40 is marked black and
            // 0x20 red.
            const quint8 value = patch_engine::byte_at(image, record->setting().addr);
            field->setText(patch_engine::hex_text(value));
            field->setEnabled(true);
            set_marking(field, marking(value != record->setting().default_value));
            break;
        }
        case ByteChoice: {
            auto *list = static_cast<QComboBox *>(editor);
            const ByteSetting &setting = record->setting();
            if (const auto index = patch_engine::choice_index(image, setting)) {
                list->setEnabled(true);
                list->setCurrentIndex(*index);
                set_marking(list,
                            marking(patch_engine::byte_at(image, setting.addr) != setting.default_value));
            } else {
                // The byte is not among the allowed choices. Disabling the list keeps a later
                // write from replacing that byte with the entry that happens to be selected.
                set_marking(list, BLACK);
                list->setDisabled(true);
            }
            break;
        }
        default:
            break;
        }
    }

    // The start position: a patched StartPos shows its variable bytes in the start-position editors.
    QCheckBox *startPos = samusWidget->startPos;
    // Both tests are needed: a disabled box may still carry the check mark of an earlier ROM.
    // Without the patch these addresses hold ordinary default bytes, so the three editors keep
    // what they showed before.
    if (startPos->isEnabled() && startPos->isChecked()) {
        const auto shown = [&](const PatchRecord &record) {
            return patch_engine::hex_text(patch_engine::byte_at(image, record.setting().addr));
        };
        samusWidget->startArea->setCurrentText(shown(zeromission_data::StartArea));
        samusWidget->startDoor->setText(shown(zeromission_data::StartDoor));
        samusWidget->startMusic->setText(shown(zeromission_data::StartMusic));
    }

    // Moved last, because the parameter hides the member and the image was read through it. The
    // array itself does not move, only the ownership of it.
    this->rom = std::move(rom);
    hackButton->setEnabled(true);
}

// Looks at the hex fields whether or not they are enabled. The cast gives null for other editor
// classes, which are passed over.
bool ZeroMissionWidget::has_blank_field() const {
    for (const auto &[editor, record] : data) {
        if (auto *field = qobject_cast<HexSpinBox *>(editor); field && field->text().isEmpty())
            return true;
    }
    // Asked separately from the bindings, and even when the start position patch is off.
    return samusWidget->startDoor->text().isEmpty() || samusWidget->startMusic->text().isEmpty();
}

namespace {

// Written shares the general text with Failed only to complete the switch; hack never asks for a
// message after success. It does use Failed for an image that is null or too short.
QString write_message(rom_file::WriteResult result) {
    switch (result) {
    case rom_file::WriteResult::Written:
        break;
    case rom_file::WriteResult::Refused:
        return QStringLiteral("无法写入ROM文件，请确认是否占用或确认权限！");
    case rom_file::WriteResult::Failed:
        break;
    case rom_file::WriteResult::Changed:
        return QStringLiteral("ROM文件在打开后已被更改，为免覆盖未写入。请关闭ROM后重新打开。");
    case rom_file::WriteResult::FolderGone:
        return QStringLiteral("ROM文件所在的文件夹已不存在，未能写入。");
    }
    return QStringLiteral("ROM文件未能写入，原文件保持不变。");
}

} // namespace

// Each early return leaves the image and the colours as they were, so the user can correct the
// cause and press again.
void ZeroMissionWidget::hack() {
    if (has_blank_field()) {
        message_box::warning(this, QStringLiteral("错误"), QStringLiteral("请填入数值"));
        return;
    }
    if (!rom || rom->size() < zeromission_data::MIN_ROM_SIZE) {
        message_box::warning(this, QStringLiteral("错误"), write_message(rom_file::WriteResult::Failed));
        return;
    }
    // Asked before any editing so that a blocked file is reported early. The file can still change
    // afterwards, which is why the result of write_whole is checked as well.
    if (const auto reach = rom_file::check_writable(path, m_opened);
        reach != rom_file::WriteResult::Written) {
        message_box::warning(this, QStringLiteral("错误"), write_message(reach));
        return;
    }

    // All or nothing: the edits go into a copy, and the image shown and the markings change only
    // once the file holds them. The copy's buffer is kept from one press to the next: a fresh 8 MiB
    // each time would cost more than the copy itself.
    QByteArray &image = m_staging;
    // Assigning the array would share its buffer and allocate a new one at the first edit;
    // resizing and copying reuse the buffer that the last swap left here.
    image.resize(rom->size());
    std::copy(rom->cbegin(), rom->cend(), image.begin());
    Markings markings;
    // The start position goes second, so its bytes win wherever both calls touch the same address.
    store_bindings(image, markings);
    store_start_pos(image, markings);

    // The unedited image serves as the known content, so it must not be altered before this call
    // returns.
    if (const auto written = rom_file::write_whole(path, m_opened, image, *rom);
        written != rom_file::WriteResult::Written) {
        message_box::warning(this, QStringLiteral("错误"), write_message(written));
        return;
    }
    // Swapping the contents instead of replacing the pointer lets other holders of the same array
    // see the new image. The old buffer becomes the next staging area.
    rom->swap(image);
    for (const auto &[editor, sheet] : markings)
        set_marking(editor, sheet);
}

// Works on the copy and only collects colours, so a failed write has nothing to undo in the
// widgets.
void ZeroMissionWidget::store_bindings(QByteArray &image, Markings &markings) const {
    for (const auto &[editor, record] : data) {
        // The copy already holds the bytes read from the ROM, so skipping an editor preserves
        // them.
        if (!editor->isEnabled())
            continue;
        switch (record->data_type) {
        case Toggle: {
            const bool on = static_cast<QCheckBox *>(editor)->isChecked();
            patch_engine::store_toggle(image, record->patches(), on);
            markings.emplace_back(editor, marking(on));
            break;
        }
        case ByteValue:
        case ByteChoice: {
            const QString text = record->data_type == ByteValue
                                     ? static_cast<HexSpinBox *>(editor)->text()
                                     : static_cast<QComboBox *>(editor)->currentText();
            // The blank check has run, and a list holds only texts of allowed bytes.
            const quint8 value = patch_engine::parse_hex_byte(text).value_or(record->setting().default_value);
            markings.emplace_back(editor, marking(value != record->setting().default_value));
            patch_engine::store_byte(image, record->setting().addr, value);
            break;
        }
        default: // the start position is stored after every binding
            break;
        }
    }
}

// Turns the box and its three editors into one patch whose variable bytes come from those editors.
void ZeroMissionWidget::store_start_pos(QByteArray &image, Markings &markings) const {
    QCheckBox *startPos = samusWidget->startPos;
    // The bytes were not recognised on load, so they stay untouched and the box stays black.
    if (!startPos->isEnabled()) {
        markings.emplace_back(startPos, BLACK);
        return;
    }
    const bool on = startPos->isChecked();
    std::vector<quint8> variables;
    if (on) {
        // The order area, door, music must match the order of the VARIABLE entries in StartPos:
        // 0x60F5E, 0x60F62, 0x60F70. Swapping two texts would put a valid byte at the wrong
        // address.
        for (const QString &text : {samusWidget->startArea->currentText(), samusWidget->startDoor->text(),
                                    samusWidget->startMusic->text()})
            variables.push_back(patch_engine::parse_hex_byte(text).value_or(0));
    }
    // When the patch is off the list of variables is empty, as the default bytes of StartPos need
    // none.
    patch_engine::store_toggle(image, zeromission_data::StartPos.patches(), on, variables);
    markings.emplace_back(startPos, marking(on));
}
