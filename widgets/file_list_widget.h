#pragma once

#include "widgets/ext_group.h"

#include <QListWidget>
#include <memory>
#include <optional>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// A reorderable list of file paths, one per row, with a side bar of seven buttons inside its left edge.
// Paths come in through the file dialog of the list's kind or by being dropped onto it.
class FileListWidget : public QListWidget {
    Q_OBJECT
public:
    // The 24-pixel side bar, filled with its colour.
    class Back : public QWidget {
    public:
        explicit Back(const QString &color);

        QVBoxLayout *buttonBox = nullptr;

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QString m_color;
    };

    // TypeError unless one of the four kinds is given. Without a group the list makes an empty one.
    explicit FileListWidget(std::optional<DialogType> dialog_type = std::nullopt,
                            std::shared_ptr<ExtGroup> ext_group = {}, QWidget *parent = nullptr);

    // Run once, by the constructor.
    void init_ui();
    void init_language();
    // `ext_group` must not be null.
    void set_ext(std::shared_ptr<ExtGroup> ext_group);
    QString dir_path(const QString &path) const;

    // dropEvent's work, with the drag source given: a synthetic drop event has none.
    void drop(const QMimeData *mime, const QPoint &position, const QObject *source);

    std::shared_ptr<ExtGroup> extGroup;
    QHBoxLayout *home = nullptr;
    Back *back = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *removeButton = nullptr;
    QToolButton *clearButton = nullptr;
    QToolButton *topButton = nullptr;
    QToolButton *upButton = nullptr;
    QToolButton *downButton = nullptr;
    QToolButton *bottomButton = nullptr;

public slots:
    void add();
    void remove();
    void top();
    void up();
    void down();
    void bottom();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Takes the current row's item and puts it back at `row`, current again.
    void move_current(int row);

    DialogType m_dialogType = DialogType::getOpenFileName;
};
