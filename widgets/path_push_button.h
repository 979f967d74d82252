#pragma once

#include "widgets/ext_group.h"

#include <QPushButton>
#include <QVariantList>
#include <memory>
#include <optional>

// A push button tied to one kind of file dialog. A click runs the dialog and signals the chosen paths
// (at_once), or only signals the request: the kind and the filter text.
class PathPushButton : public QPushButton {
    Q_OBJECT
public:
    // TypeError unless one of the four kinds is given. Without a group the button makes an empty one.
    explicit PathPushButton(std::optional<DialogType> dialog_type = std::nullopt,
                            std::shared_ptr<ExtGroup> ext_group = {}, bool at_once = true,
                            const QString &text = QString(), QWidget *parent = nullptr);
    PathPushButton(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group, bool at_once,
                   QWidget *parent);

    // dialog_filters of the current group; LookupError as there.
    QStringList get_all() const;
    QString dir_path(const QString &path) const;

    std::shared_ptr<ExtGroup> extGroup;

signals:
    // The chosen paths (texts); or, from send_func, the kind (a DialogType) and the filter text.
    void select_signal(const QVariantList &values);

public slots:
    void select_file();
    void send_func();

private:
    void build(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group, bool at_once);

    DialogType m_dialogType = DialogType::getOpenFileName;
};
