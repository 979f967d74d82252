#include "app/main_widget.h"

#include "common/data.h"
#include "common/file_identity.h"
#include "common/message_box.h"
#include "common/settings.h"
#include "widgets/ext_group.h"
#include "widgets/path_line_edit.h"
#include "zeromission/zero_mission_widget.h"
#include "zeromission/zeromission_data.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QStackedWidget>
#include <iostream>

namespace {

constexpr qsizetype IDENTIFIER_OFFSET = 160;
constexpr qsizetype IDENTIFIER_SIZE = 16;
// The largest Game Boy Advance cartridge: anything bigger is no ROM, and is never read whole.
constexpr qint64 MAX_ROM_SIZE = 32 * 1024 * 1024;

const QStringList GAME_NAMES = {QStringLiteral("密特罗德：零点任务"), QStringLiteral("密特罗德：融合")};

QString first_start_text() {
    return QStringList{
        QStringLiteral("欢迎使用Velmora，本工具为<测试版>，使用前务必备份你的ROM文件，以免造成ROM损毁。"),
        QStringLiteral("本程序只支持美版零点任务，若使用其他版本，程序将无法识别"),
        QStringLiteral("若选项无法更改，表示你的ROM文件已使用其他补丁，禁用以避免造成错误。"),
        QStringLiteral("作者未对选项效果做测试，不能保证每个选项是否工作"),
        QStringLiteral("如发现问题，请在本项目的问题跟踪页面提交报告，感谢你的支持与反馈！"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent), rom(std::make_shared<QByteArray>()), home(new QFormLayout(this)),
      blankWidget(new QWidget(this)), stackWidget(new QStackedWidget(this)),
      zeromissionWidget(new ZeroMissionWidget(this)), fusionWidget(new QWidget(this)),
      pathLineEdit(new PathLineEdit(DialogType::getOpenFileName,
                                    std::make_shared<ExtGroup>(QVariantList{QStringLiteral("gba")}), this)),
      gameLabel(new QLabel(this)) {
    init_ui();
}

MainWidget::~MainWidget() = default;

void MainWidget::init_ui() {
    connect(pathLineEdit, &QLineEdit::textChanged, this, &MainWidget::load_file);
    stackWidget->addWidget(blankWidget);
    stackWidget->addWidget(zeromissionWidget);
    stackWidget->addWidget(fusionWidget);
    stackWidget->setCurrentWidget(blankWidget);
    home->addRow(QStringLiteral("ROM路径"), pathLineEdit);
    home->addRow(QStringLiteral("ROM类型"), gameLabel);
    home->addRow(stackWidget);
    show_first_start_notice();
}

void MainWidget::show_first_start_notice() {
    if (SETTINGS().firstStart() == 0)
        return;
    message_box::warning(this, QStringLiteral("首次运行"), first_start_text());
    SETTINGS().setFirstStart(0);
}

void MainWidget::load_file(const QString &path) {
    if (path.isEmpty()) {
        close_file();
        return;
    }
    const QString cannotRead = QStringLiteral("无法读取该文件，请确认它是存在且可读取的ROM文件！");

    // Only a regular file of a cartridge's size is kept, as the opened handle shows it: a FIFO or
    // device could block or never end, and the path may name something else a moment later.
    FileIdentity identity;
    auto opened = file_identity::open_regular(path, MAX_ROM_SIZE, &identity);
    if (!opened) {
        refuse(cannotRead);
        return;
    }

    // The header first: an unknown file is never read whole.
    const QByteArray header = opened->read(IDENTIFIER_OFFSET + IDENTIFIER_SIZE);
    if (opened->error() != QFileDevice::NoError) {
        opened.reset();
        refuse(cannotRead);
        return;
    }
    const QByteArray identifier = header.mid(IDENTIFIER_OFFSET, IDENTIFIER_SIZE);
    const qsizetype index = GAME_VERSIONS.indexOf(identifier);
    if (index < 0) {
        std::cout << "无法识别的ROM标识: " << identifier.toHex(' ').toStdString() << std::endl;
        stackWidget->setCurrentWidget(fusionWidget);
        gameLabel->clear();
        opened.reset();
        message_box::warning(this, QStringLiteral("错误"),
                             QStringLiteral("无法识别该ROM，目前软件仅支持美版零点任务和美版融合！"));
        return;
    }

    // Exactly the size the handle showed; a file still growing while it is read is refused.
    auto image = std::make_shared<QByteArray>();
    if (opened->seek(0))
        *image = opened->read(identity.size);
    const bool whole = image->size() == identity.size && opened->read(1).isEmpty() &&
                       opened->error() == QFileDevice::NoError;
    // Let go as soon as it is read: a held file keeps its space in use after "HACK!" replaces it.
    opened.reset();
    if (!whole) {
        refuse(cannotRead);
        return;
    }
    if (index == 0 && image->size() < zeromission_data::MIN_ROM_SIZE) {
        refuse(QStringLiteral("该ROM文件过短，不是完整的美版零点任务ROM！"));
        return;
    }

    rom = image;
    gameLabel->setText(GAME_NAMES.at(index));
    if (index == 0) {
        stackWidget->setCurrentWidget(zeromissionWidget);
        zeromissionWidget->load_file(rom, path, identity);
    } else {
        stackWidget->setCurrentWidget(blankWidget);
        message_box::information(this, QStringLiteral("敬请期待"),
                                 QStringLiteral("作者没做过融合hack，若有兴趣可以和作者交流。"));
    }
}

// A file that cannot be used: the editor left behind must never be taken for the new file.
void MainWidget::refuse(const QString &message) {
    stackWidget->setCurrentWidget(fusionWidget);
    gameLabel->clear();
    message_box::warning(this, QStringLiteral("错误"), message);
}

void MainWidget::close_file() {
    if (!pathLineEdit->text().isEmpty()) {
        // Emptying the text comes back here through load_file, which finishes the close.
        pathLineEdit->clear();
        return;
    }
    rom->clear();
    gameLabel->clear();
    stackWidget->setCurrentWidget(blankWidget);
}
