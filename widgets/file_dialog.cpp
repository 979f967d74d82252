/*
 * Wraps QFileDialog's static functions so that callers deal with one result type, a list of paths.
 * choose() builds the filter text first and runs the dialog only if that worked. An unknown
 * extension surfaces as a warning box, not as an exception.
 */
#include "widgets/file_dialog.h"

#include "common/data.h"
#include "common/errors.h"
#include "common/message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace file_dialog {

// An enum value outside the four cases falls out of the switch and reaches the same throw as an
// empty optional.
void check_kind(std::optional<DialogType> type) {
    if (type) {
        switch (*type) {
        case DialogType::getSaveFileName:
        case DialogType::getOpenFileName:
        case DialogType::getOpenFileNames:
        case DialogType::getExistingDirectory:
            return;
        }
    }
    throw TypeError(
        QStringLiteral("dialog_type 必须是QFileDialog.getSaveFileName, QFileDialog.getOpenFileName, "
                       "QFileDialog.getOpenFileNames, QFileDialog.getExistingDirectory中的一种"));
}

std::optional<QString> filter_text(QWidget *parent, const ExtGroup &group, DialogType type) {
    try {
        return dialog_filters(group, type).join(QStringLiteral(";;"));
    } catch (const LookupError &error) {
        message_box::warning(parent, QStringLiteral("错误"),
                             QStringLiteral("未知拓展名：") + error.message());
        return std::nullopt;
    }
}

QStringList run(QWidget *parent, DialogType type, const QString &filter) {
    const QString dir = SETTINGS().recentDir();
    const QString open = QStringLiteral("打开");
    QString chosen;
    switch (type) {
    case DialogType::getSaveFileName:
        chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("保存"), dir, filter);
        break;
    case DialogType::getOpenFileName:
        chosen = QFileDialog::getOpenFileName(parent, open, dir, filter);
        break;
    case DialogType::getOpenFileNames:
        return QFileDialog::getOpenFileNames(parent, open, dir, filter);
    case DialogType::getExistingDirectory:
        chosen = QFileDialog::getExistingDirectory(parent, open, dir);
        break;
    }
    // The single-path dialogs return an empty string on cancel; it becomes an empty list, so
    // callers never see an empty path as a choice.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

QStringList choose(QWidget *parent, const ExtGroup &group, DialogType type) {
    const std::optional<QString> filter = filter_text(parent, group, type);
    // Tests whether a filter exists, not whether it has text: an ExtGroup without groups gives an
    // empty filter, and the dialog still runs.
    return filter ? run(parent, type, *filter) : QStringList();
}

QString dir_path(DialogType type, const QString &path) {
    if (type == DialogType::getExistingDirectory)
        return path;
    // For /a/b.gba this gives /a.
    return QFileInfo(path).absoluteDir().path();
}

} // namespace file_dialog
