#pragma once

#include "common/file_identity.h"
#include "zeromission/page_binding.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QFormLayout;
class QPushButton;
class QTabWidget;
class SamusWidget;
class EnemyWidget;
class WeaponWidget;
class ItemWidget;
class StatueWidget;
class HUDWidget;
class MusicWidget;
class MiscWidget;

// The Zero Mission editor: the eight pages as tabs above "HACK!". Sets every bound editor from a ROM
// image and writes the editors back into the image and the whole image into its file.
class ZeroMissionWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZeroMissionWidget(QWidget *parent = nullptr);

    void init_ui();
    // `rom` is kept as the very array the caller holds, never copied.
    void load_file(std::shared_ptr<QByteArray> rom, const QString &path);
    // `opened` tells which file the image was read from; "HACK!" writes that file and no other.
    void load_file(std::shared_ptr<QByteArray> rom, const QString &path, const FileIdentity &opened);

    std::shared_ptr<QByteArray> rom;
    PageBinding data;
    QString path;
    QFormLayout *home;
    QTabWidget *tab;
    SamusWidget *samusWidget;
    EnemyWidget *enemyWidget;
    WeaponWidget *weaponWidget;
    ItemWidget *itemWidget;
    StatueWidget *statueWidget;
    HUDWidget *hudWidget;
    MusicWidget *musicWidget;
    MiscWidget *miscWidget;
    QPushButton *hackButton;

public slots:
    void hack();

private:
    // The style sheet each editor takes once a write has succeeded.
    using Markings = std::vector<std::pair<QWidget *, QString>>;

    bool has_blank_field() const;
    void store_bindings(QByteArray &image, Markings &markings) const;
    void store_start_pos(QByteArray &image, Markings &markings) const;

    FileIdentity m_opened;
    QByteArray m_staging;
};
