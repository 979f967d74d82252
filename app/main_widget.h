#pragma once

#include <QWidget>
#include <memory>

class QFile;
class QFormLayout;
class QLabel;
class QStackedWidget;
class PathLineEdit;
class ZeroMissionWidget;

// The central widget: the ROM path row, the game row and the page stack. Recognises a chosen file by
// its header and opens it in the editor, shows the Fusion notice, or refuses it.
class MainWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    void init_ui();

    std::shared_ptr<QByteArray> rom;
    // None after every load: the file is released once its whole content is read.
    std::unique_ptr<QFile> file;
    QFormLayout *home;
    QWidget *blankWidget;
    QStackedWidget *stackWidget;
    ZeroMissionWidget *zeromissionWidget;
    QWidget *fusionWidget;
    PathLineEdit *pathLineEdit;
    QLabel *gameLabel;

public slots:
    void load_file(const QString &path);
    void close_file();

private:
    void refuse(const QString &message);
    void show_first_start_notice();
};
