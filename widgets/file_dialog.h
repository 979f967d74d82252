#pragma once

#include "widgets/ext_group.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// What the path field, the file list and the file-dialog button share about their file dialogs.
namespace file_dialog {

// TypeError unless `type` is one of the four kinds (no kind fails too).
void check_kind(std::optional<DialogType> type);

// dialog_filters joined with ";;". When a group's head has no description the user is warned
// (title "错误") and nothing is returned, so the caller's slot can end with nothing changed.
std::optional<QString> filter_text(QWidget *parent, const ExtGroup &group, DialogType type);

// Runs the standard dialog of `type`, modal, in SETTINGS().recentDir(), captioned "保存" for the save
// kind and "打开" otherwise. The chosen paths in the dialog's order; empty when cancelled.
// The directory dialog takes no filter.
QStringList run(QWidget *parent, DialogType type, const QString &filter);

// filter_text, then run, for callers to whom a failed filter and a cancel are the same:
// empty in both cases.
QStringList choose(QWidget *parent, const ExtGroup &group, DialogType type);

// The directory a chosen path stands for: the containing directory, absolute, for the file kinds;
// the path itself for getExistingDirectory.
QString dir_path(DialogType type, const QString &path);

} // namespace file_dialog
