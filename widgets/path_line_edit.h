#pragma once

#include "widgets/ext_group.h"

#include <QLineEdit>
#include <functional>
#include <memory>

class QHBoxLayout;
class QToolButton;
class QUrl;

// A read-only field holding one path, with open-folder, ".." (browse) and clear buttons inside its right
// edge, and one dropped local file. Its text is its value: textChanged announces every change.
class PathLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // TypeError unless the kind is getSaveFileName, getOpenFileName or getExistingDirectory.
    // Without a group the field makes an empty one of its own.
    explicit PathLineEdit(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group = {},
                          QWidget *parent = nullptr);
    PathLineEdit(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group, const QString &contents,
                 QWidget *parent = nullptr);

    // Run once, by the constructor.
    void init_ui();

    DialogType dialog_type() const { return m_dialogType; }
    // TypeError for getOpenFileNames; getExistingDirectory also empties the group in place.
    void set_dialog_type(DialogType dialog_type);
    // The directory of the path shown (the path itself for the directory kind).
    QString dir_path() const;
    // `ext_group` must not be null.
    void set_ext(std::shared_ptr<ExtGroup> ext_group);

    // These hide QLineEdit's and QWidget's own: call them through PathLineEdit.
    // The tool tip follows the text.
    void setText(const QString &a0);
    void clear();
    // Also sets the font of the ".." button.
    void setFont(const QFont &font);

    // How the open-folder button reaches the desktop; an empty function restores
    // QDesktopServices::openUrl. For tests, which have no file manager.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void set_url_opener(UrlOpener opener);

    QHBoxLayout *home = nullptr;
    QToolButton *exploreButton = nullptr;
    QToolButton *selectButton = nullptr;
    QToolButton *clearButton = nullptr;
    std::shared_ptr<ExtGroup> extGroup;

public slots:
    void hide_button(const QString &text);
    void hide_explore_button(const QString &text);
    void explore();
    void get_file();

protected:
    // Shows the tool tip as plain text: it is a file name, and markup in it must load nothing.
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group);

    DialogType m_dialogType = DialogType::getOpenFileName;
};
