/*
 * Turns clicks into select_signal. Both constructors share build, which connects the click to one
 * of two slots: select_file runs the dialog and sends the chosen paths, while send_func sends only
 * the kind and the filter text. When either gets nothing back from file_dialog, no signal goes
 * out.
 */
#include "widgets/path_push_button.h"

#include "common/data.h"
#include "widgets/file_dialog.h"

PathPushButton::PathPushButton(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group,
                               bool at_once, const QString &text, QWidget *parent)
    : QPushButton(text, parent) {
    build(dialog_type, std::move(ext_group), at_once);
}

PathPushButton::PathPushButton(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group,
                               bool at_once, QWidget *parent)
    : QPushButton(parent) {
    build(dialog_type, std::move(ext_group), at_once);
}

void PathPushButton::build(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group,
                           bool at_once) {
    // Must come first: it rejects an empty optional, which the next line dereferences.
    file_dialog::check_kind(dialog_type);
    m_dialogType = *dialog_type;
    extGroup = ext_group ? std::move(ext_group) : std::make_shared<ExtGroup>();
    if (at_once)
        connect(this, &QPushButton::clicked, this, &PathPushButton::select_file);
    else
        connect(this, &QPushButton::clicked, this, &PathPushButton::send_func);
}

QStringList PathPushButton::get_all() const {
    return dialog_filters(*extGroup, m_dialogType);
}

QString PathPushButton::dir_path(const QString &path) const {
    return file_dialog::dir_path(m_dialogType, path);
}

void PathPushButton::select_file() {
    const QStringList chosen = file_dialog::choose(this, *extGroup, m_dialogType);
    if (chosen.isEmpty())
        return;
    // Several paths may come back; the last one decides the recent folder.
    SETTINGS().setRecentDir(dir_path(chosen.last()));
    QVariantList values;
    for (const QString &path : chosen)
        values.append(path);
    emit select_signal(values);
}

void PathPushButton::send_func() {
    const std::optional<QString> filter = file_dialog::filter_text(this, *extGroup, m_dialogType);
    if (!filter)
        return;
    // Always two values in this order, so a receiver reads the kind at index 0 and the filter at
    // index 1.
    emit select_signal({QVariant::fromValue(m_dialogType), *filter});
}
