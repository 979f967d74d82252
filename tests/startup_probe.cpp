// The real start-up, with every modal box answered and the main window closed once it is shown,
// so a test can run the program as a user starts it and read what it did. A shell command in
// VELMORA_PROBE_BEFORE_WINDOW runs once the settings are read and written, before the window (and
// its first-start notice) is built: what another program does while Velmora runs.
#include "app/main_window.h"
#include "app/startup.h"
#include "common/data.h"
#include "common/svgs.h"
#include "fixtures/modal_catcher.h"

#include <QApplication>
#include <QImageReader>
#include <QProcess>
#include <QTimer>
#include <iostream>

int main(int argc, char *argv[]) {
    fixtures::ModalCatcher *catcher = nullptr;
    const int status = startup::run(argc, argv, [&](QApplication &app) {
        std::cout << "plugins: " << QCoreApplication::libraryPaths().join(QLatin1Char(';')).toStdString()
                  << '\n';
        std::cout << "svg: " << QImageReader::supportedImageFormats().contains("svg") << '\n';
        std::cout << "icon: " << !set_icon(svgs::folder()).isNull() << '\n';
        const QString command = qEnvironmentVariable("VELMORA_PROBE_BEFORE_WINDOW");
        if (!command.isEmpty())
            std::cout << "command: "
                      << QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command})
                      << '\n';
        catcher = new fixtures::ModalCatcher(&app);
        auto *closer = new QTimer(&app);
        QObject::connect(closer, &QTimer::timeout, &app, [closer, catcher] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *main = qobject_cast<MainWindow *>(window);
                if (main && main->isVisible()) {
                    for (const auto &box : catcher->boxes)
                        std::cout << "box: " << box.title.toStdString() << " | "
                                  << box.text.count(QLatin1Char('\n')) << '\n';
                    std::cout << "window: " << main->windowTitle().toStdString() << '\n';
                    closer->stop();
                    main->close();
                }
            }
        });
        closer->start(20);
    });
    std::cout << "status: " << status << std::endl;
    return status;
}
