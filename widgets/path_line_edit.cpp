/*
 * Drives a read-only field whose text is a path. New paths arrive from the file dialog in get_file
 * or from dropEvent, and both end in setText, which keeps the tool tip in step and, through
 * textChanged, shows or hides the inner buttons. Both constructors go through build, which must
 * have made the buttons before init_ui wires them. The dialog kind steers the dialog, the drop
 * checks and the folder that explore opens, while the extension group filters the files.
 */
#include "widgets/path_line_edit.h"

#include "common/data.h"
#include "common/errors.h"
#include "common/message_box.h"
#include "common/svgs.h"
#include "widgets/file_dialog.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace {

const QString TRANSPARENT = QStringLiteral("background:transparent;border:none");

PathLineEdit::UrlOpener &url_opener() {
    static PathLineEdit::UrlOpener opener;
    return opener;
}

// An opener that is set replaces the desktop service completely; there is no second attempt when
// it returns false.
bool open_url(const QUrl &url) {
    const PathLineEdit::UrlOpener &opener = url_opener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// False for a local file whose path is not valid UTF-8: toLocalFile puts U+FFFD in place of the
// bytes, and the text then names another file, or none, that merely looks the same.
bool text_names_exactly(const QUrl &url) {
    if (!url.isLocalFile())
        return true;
    // The fully encoded path keeps the raw bytes as escapes, so they can be compared with what
    // survives a round trip through QString. With UTF-8 file names, %FF gives the byte FF, which
    // decodes to U+FFFD and encodes back as EF BF BD, so the result is false; an ASCII name comes
    // back unchanged.
    const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

} // namespace

PathLineEdit::PathLineEdit(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group, QWidget *parent)
    : QLineEdit(parent) {
    build(dialog_type, std::move(ext_group));
}

PathLineEdit::PathLineEdit(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group,
                           const QString &contents, QWidget *parent)
    : QLineEdit(contents, parent) {
    build(dialog_type, std::move(ext_group));
}

void PathLineEdit::build(DialogType dialog_type, std::shared_ptr<ExtGroup> ext_group) {
    if (dialog_type != DialogType::getSaveFileName && dialog_type != DialogType::getOpenFileName &&
        dialog_type != DialogType::getExistingDirectory)
        throw TypeError(
            QStringLiteral("dialog_type 必须是QFileDialog.getSaveFileName, QFileDialog.getOpenFileName, "
                           "QFileDialog.getExistingDirectory中的一种"));
    m_dialogType = dialog_type;
    home = new QHBoxLayout(this);
    exploreButton = new QToolButton(this);
    selectButton = new QToolButton(this);
    clearButton = new QToolButton(this);
    // A group passed in is shared with its other holders, so extensions they add or clear later
    // take effect here too.
    extGroup = ext_group ? std::move(ext_group) : std::make_shared<ExtGroup>();
    init_ui();
}

void PathLineEdit::init_ui() {
    setAcceptDrops(true);
    setTextMargins(0, 0, 50, 0);
    setContentsMargins(0, 0, 0, 0);
    setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, &PathLineEdit::hide_button);
    // Decided once, from the kind given to the constructor. With the save kind no signal is
    // connected that could show the open-folder button, so it stays hidden as the text changes.
    if (m_dialogType != DialogType::getSaveFileName)
        connect(this, &QLineEdit::textChanged, this, &PathLineEdit::hide_explore_button);

    exploreButton->setIcon(set_icon(svgs::folder()));
    exploreButton->setIconSize(QSize(16, 16));
    exploreButton->setStyleSheet(TRANSPARENT);
    exploreButton->setContentsMargins(0, 0, 0, 0);
    connect(exploreButton, &QToolButton::clicked, this, &PathLineEdit::explore);
    exploreButton->hide();
    exploreButton->setCursor(Qt::PointingHandCursor);

    clearButton->setIcon(set_icon(svgs::line_clear()));
    clearButton->setIconSize(QSize(16, 16));
    clearButton->setStyleSheet(TRANSPARENT);
    clearButton->setContentsMargins(0, 0, 0, 0);
    // Names this class's clear, not QLineEdit's, so the tool tip is emptied along with the text.
    connect(clearButton, &QToolButton::clicked, this, &PathLineEdit::clear);
    clearButton->setCursor(Qt::PointingHandCursor);
    clearButton->hide();

    connect(selectButton, &QToolButton::clicked, this, &PathLineEdit::get_file);
    selectButton->setContentsMargins(0, 0, 0, 0);
    selectButton->setText(QStringLiteral(".."));
    selectButton->setFixedWidth(16);
    selectButton->setCursor(Qt::PointingHandCursor);
    selectButton->setStyleSheet(TRANSPARENT);

    home->addStretch(1);
    home->addWidget(exploreButton, 0, Qt::AlignCenter);
    home->addWidget(selectButton, 0, Qt::AlignBottom);
    home->addWidget(clearButton, 0, Qt::AlignCenter);
    home->setContentsMargins(0, 0, 0, 0);
    home->setSpacing(0);
}

void PathLineEdit::set_dialog_type(DialogType dialog_type) {
    switch (dialog_type) {
    case DialogType::getOpenFileName:
    case DialogType::getSaveFileName:
        m_dialogType = dialog_type;
        return;
    case DialogType::getExistingDirectory:
        m_dialogType = dialog_type;
        // The group is shared, so other holders of the same object see it emptied too, and a later
        // switch back to a file kind does not restore the extensions.
        extGroup->clear();
        return;
    default:
        throw TypeError(QStringLiteral("dialog_type must be QFileDialog.getOpenFileName, "
                                       "QFileDialog.getSaveFileName, QFileDialog.getExistingDirectory"));
    }
}

QString PathLineEdit::dir_path() const {
    return file_dialog::dir_path(m_dialogType, text());
}

void PathLineEdit::set_ext(std::shared_ptr<ExtGroup> ext_group) {
    extGroup = std::move(ext_group);
}

void PathLineEdit::setText(const QString &a0) {
    // Emits textChanged, if the text differs, before the next line runs, so a slot on that signal
    // still sees the old tool tip.
    QLineEdit::setText(a0);
    setToolTip(a0);
}

void PathLineEdit::clear() {
    QLineEdit::clear();
    setToolTip(QString());
}

void PathLineEdit::setFont(const QFont &font) {
    QLineEdit::setFont(font);
    selectButton->setFont(font);
}

void PathLineEdit::set_url_opener(UrlOpener opener) {
    url_opener() = std::move(opener);
}

void PathLineEdit::hide_button(const QString &text) {
    clearButton->setVisible(!text.isEmpty());
}

void PathLineEdit::hide_explore_button(const QString &text) {
    exploreButton->setVisible(!text.isEmpty());
}

void PathLineEdit::explore() {
    // From the local path, so a folder named with "#", "?" or "%" opens itself.
    if (!open_url(QUrl::fromLocalFile(dir_path())))
        message_box::warning(this, QStringLiteral("错误"), QStringLiteral("无法打开"));
}

void PathLineEdit::get_file() {
    const QStringList chosen = file_dialog::choose(this, *extGroup, m_dialogType);
    if (chosen.isEmpty())
        return;
    setText(chosen.first());
    // Must follow setText: dir_path works from the text shown and would otherwise store the folder
    // of the previous path.
    SETTINGS().setRecentDir(dir_path());
}

bool PathLineEdit::event(QEvent *event) {
    const QString tip = toolTip();
    if (event->type() != QEvent::ToolTip || tip.isEmpty())
        return QLineEdit::event(event);
    // QToolTip draws text that looks like markup as rich text, which loads every image it names
    // (a FIFO there blocks for good). Escaped, the path has no markup left and shows as written.
    const QString escaped =
        QStringLiteral("<p style='white-space:pre'>") + tip.toHtmlEscaped() + QStringLiteral("</p>");
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), escaped, this, QRect(),
                       toolTipDuration());
    // Marks the event as handled, so QLineEdit does not show the raw tip in place of the escaped
    // one.
    return true;
}

void PathLineEdit::dragEnterEvent(QDragEnterEvent *event) {
    // Only the presence of URLs is tested here; their number, encoding and extension are judged in
    // dropEvent, which can tell the user why a file is refused.
    if (event->mimeData() && event->mimeData()->hasUrls()) {
        event->accept();
        return;
    }
    // For good: nothing switches drops on again.
    setAcceptDrops(false);
    event->ignore();
}

void PathLineEdit::dropEvent(QDropEvent *event) {
    // Left unaccepted in every case, so the drag source never takes the drop as done.
    event->ignore();
    // No mime data gives an empty list, which the test below turns away together with two or more
    // URLs.
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.size() != 1) {
        message_box::warning(this, QStringLiteral("错误"), QStringLiteral("选取过多文件"));
        return;
    }
    // Before anything else is checked or asked: no answer could make such a text name this file.
    if (!text_names_exactly(urls.first())) {
        message_box::warning(this, QStringLiteral("错误"),
                             QStringLiteral("文件名不是有效的UTF-8编码，无法准确表示，未打开该文件。"
                                            "请将文件改名后重试。"));
        return;
    }
    const QString path = urls.first().toLocalFile();
    // Takes what follows the last dot, in lower case: "Game.GBA" gives "gba" and "a.tar.gz" gives
    // "gz". The comparison below is case-sensitive, so group entries match only when written in
    // lower case without the dot. An empty group lets every file through.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QStringList &all_ext = extGroup->all_ext();
    if (!all_ext.isEmpty() && !all_ext.contains(suffix)) {
        message_box::warning(this, QStringLiteral("拓展名错误"),
                             QStringLiteral("不支持") + all_ext.join(QStringLiteral(", ")));
        return;
    }
    // For the save kind a dropped file is a target that is already there, hence the question;
    // answering no leaves the field unchanged.
    if (m_dialogType == DialogType::getSaveFileName) {
        if (message_box::question(this, QStringLiteral("保存"), path + QStringLiteral("已存在"),
                                  message_box::Default::Yes))
            setText(path);
        return;
    }
    setText(path);
}
