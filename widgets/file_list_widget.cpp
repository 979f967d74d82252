/*
 * Shows an editable list of paths with a strip of tool buttons along its left edge. Paths come in
 * through the file dialog in add() or as URLs dropped on the list. The shared extGroup gives the
 * dialog its filter and drops their accepted suffixes. add() asks about duplicates, while drop()
 * checks suffixes only. Removing and reordering act on the current row.
 */
#include "widgets/file_list_widget.h"

#include "common/data.h"
#include "common/message_box.h"
#include "common/svgs.h"
#include "widgets/file_dialog.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Made without a parent; adding it to `home` later hands it to the list widget. The width of 24
// must match the left viewport margin set in init_ui().
FileListWidget::Back::Back(const QString &color) : QWidget(nullptr) {
    buttonBox = new QVBoxLayout(this);
    setContentsMargins(0, 0, 0, 0);
    buttonBox->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(24);
    m_color = color;
}

void FileListWidget::Back::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(m_color));
}

FileListWidget::FileListWidget(std::optional<DialogType> dialog_type, std::shared_ptr<ExtGroup> ext_group,
                               QWidget *parent)
    : QListWidget(parent) {
    // Must run before the optional is dereferenced below, since it throws when no kind is given.
    file_dialog::check_kind(dialog_type);
    // A null group becomes an empty one, which sets no limit on drops. Otherwise the object stays
    // shared with its creator, whose later changes apply here.
    extGroup = ext_group ? std::move(ext_group) : std::make_shared<ExtGroup>();
    m_dialogType = *dialog_type;
    home = new QHBoxLayout(this);
    back = new Back(QStringLiteral("#ffffff"));
    addButton = new QToolButton(this);
    removeButton = new QToolButton(this);
    clearButton = new QToolButton(this);
    topButton = new QToolButton(this);
    upButton = new QToolButton(this);
    downButton = new QToolButton(this);
    bottomButton = new QToolButton(this);
    init_ui();
}

void FileListWidget::init_ui() {
    // Keeps the rows clear of the button strip, which the layout places over the widget's left
    // edge.
    setViewportMargins(24, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);

    const QList<QToolButton *> buttons{addButton, removeButton, clearButton, topButton,
                                       upButton,  downButton,   bottomButton};
    for (QToolButton *button : buttons)
        back->buttonBox->addWidget(button, 1, Qt::AlignCenter);
    back->buttonBox->addStretch(1);
    back->setContentsMargins(0, 0, 0, 0);
    home->setContentsMargins(0, 0, 0, 0);
    home->addWidget(back, 1, Qt::AlignLeft);
    setStyleSheet(QStringLiteral("QToolButton{border:none;background-color:white;padding:0}"
                                 "QToolButton:hover{background-color:#f0f0f0}"));

    addButton->setIcon(set_icon(svgs::new_()));
    removeButton->setIcon(set_icon(svgs::remove()));
    clearButton->setIcon(set_icon(svgs::clear()));
    topButton->setIcon(set_icon(svgs::top()));
    upButton->setIcon(set_icon(svgs::up()));
    downButton->setIcon(set_icon(svgs::down()));
    bottomButton->setIcon(set_icon(svgs::bottom()));

    connect(addButton, &QToolButton::clicked, this, &FileListWidget::add);
    connect(removeButton, &QToolButton::clicked, this, &FileListWidget::remove);
    connect(clearButton, &QToolButton::clicked, this, &QListWidget::clear);
    connect(topButton, &QToolButton::clicked, this, &FileListWidget::top);
    connect(upButton, &QToolButton::clicked, this, &FileListWidget::up);
    connect(downButton, &QToolButton::clicked, this, &FileListWidget::down);
    connect(bottomButton, &QToolButton::clicked, this, &FileListWidget::bottom);
}

// The constructor doesn't call this, so the buttons have no tooltips until it is called.
void FileListWidget::init_language() {
    addButton->setToolTip(QStringLiteral("添加"));
    removeButton->setToolTip(QStringLiteral("删除"));
    clearButton->setToolTip(QStringLiteral("清空"));
    topButton->setToolTip(QStringLiteral("置顶"));
    upButton->setToolTip(QStringLiteral("上移"));
    downButton->setToolTip(QStringLiteral("下移"));
    bottomButton->setToolTip(QStringLiteral("置底"));
}

// Stores the pointer as given, without the constructor's substitute for null; add() and URL drops
// dereference it, so it must not be null.
void FileListWidget::set_ext(std::shared_ptr<ExtGroup> ext_group) {
    extGroup = std::move(ext_group);
}

QString FileListWidget::dir_path(const QString &path) const {
    return file_dialog::dir_path(m_dialogType, path);
}

void FileListWidget::add() {
    const std::optional<QString> filter = file_dialog::filter_text(this, *extGroup, m_dialogType);
    if (!filter)
        return;
    const QStringList paths = file_dialog::run(this, m_dialogType, *filter);
    for (const QString &path : paths) {
        bool shown = false;
        // Compares the exact text, case included. Paths added earlier in this loop count as well.
        for (int row = 0; row < count() && !shown; ++row)
            shown = item(row)->text() == path;
        if (!shown || message_box::question(this, QStringLiteral("错误"),
                                            QLatin1Char('"') + path + QStringLiteral("\"\n重复"),
                                            message_box::Default::No))
            addItem(path);
    }
    // Remembered even if the user refused every path as a duplicate; a cancelled dialog leaves the
    // directory as it was.
    if (!paths.isEmpty())
        SETTINGS().setRecentDir(dir_path(paths.last()));
    // Also reached after a cancel, so the last row becomes current then too. In an empty list this
    // is row -1, meaning no current row.
    setCurrentRow(count() - 1);
}

void FileListWidget::remove() {
    // takeItem() gives up ownership, hence the delete. With no current row it returns null, and
    // deleting that does nothing.
    delete takeItem(currentRow());
}

// `row` is the wanted position after the item has been taken out. Moving row 1 of 4 down passes 2:
// three rows remain, and inserting at 2 puts the item behind its old neighbour.
void FileListWidget::move_current(int row) {
    QListWidgetItem *current = takeItem(currentRow());
    // down() and bottom() get here without a current row when the list has items, because -1 is
    // below count() - 1.
    if (!current)
        return;
    insertItem(row, current);
    // Taking the item out made another row current; restoring it lets repeated clicks move the
    // same item.
    setCurrentItem(current);
}

void FileListWidget::top() {
    if (currentRow() > 0)
        move_current(0);
}

void FileListWidget::up() {
    if (currentRow() > 0)
        move_current(currentRow() - 1);
}

void FileListWidget::down() {
    if (currentRow() < count() - 1)
        move_current(currentRow() + 1);
}

void FileListWidget::bottom() {
    if (currentRow() < count() - 1)
        move_current(count() - 1);
}

void FileListWidget::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete)
        remove();
}

void FileListWidget::dragEnterEvent(QDragEnterEvent *event) {
    // Rows dragged within this list carry no URLs, so they are recognised by their source.
    if (event->source() == this || (event->mimeData() && event->mimeData()->hasUrls()))
        event->accept();
    else
        event->ignore();
}

void FileListWidget::dragMoveEvent(QDragMoveEvent *event) {
    // The base class goes first because it may ignore the event for data its model doesn't take;
    // accepting URLs afterwards overrides that.
    QListWidget::dragMoveEvent(event);
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->accept();
}

void FileListWidget::dropEvent(QDropEvent *event) {
    drop(event->mimeData(), event->position().toPoint(), event->source());
    // Never accepted: an accepted move would make the drag source delete the dragged row.
    event->ignore();
}

void FileListWidget::drop(const QMimeData *mime, const QPoint &position, const QObject *source) {
    int row = 0;
    if (count() > 0) {
        QListWidgetItem *target = itemAt(position);
        // A drop on a row uses that row's index; a drop on the blank area below uses count(), the
        // end.
        row = target ? this->row(target) : count();
    }
    if (source == this) {
        // `row` was worked out before this removal. In A B C D, dragging A onto C gives B C A D,
        // and dragging D onto B gives A D B C. After a drop on the blank area `row` is one past
        // the shortened list, and insertItem() then appends.
        QListWidgetItem *dragged = takeItem(currentRow());
        if (dragged)
            insertItem(row, dragged);
        return;
    }
    if (!mime || !mime->hasUrls())
        return;

    QStringList paths;
    for (const QUrl &url : mime->urls())
        paths.append(url.toLocalFile());
    // By code point, as UTF-16 order differs above U+FFFF.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });

    const QStringList &all_ext = extGroup->all_ext();
    QStringList has_error;
    for (int n = 0; n < paths.size(); ++n) {
        const QString &path = paths.at(n);
        // The suffix is the part after the last dot in lower case, so X.GBA matches gba, and
        // entries in the group must be lower case to match. An empty extension list accepts every
        // file.
        if (all_ext.isEmpty() || all_ext.contains(QFileInfo(path).suffix().toLower()))
            insertItem(row + n, path);
        else
            has_error.append(path);
    }
    // Rejected files are gathered into one warning after the loop; the accepted ones are already
    // in the list.
    if (!has_error.isEmpty())
        message_box::warning(this, QStringLiteral("拓展名错误"),
                             QStringLiteral("不支持以下文件\n") + has_error.join(QLatin1Char('\n')));
}
