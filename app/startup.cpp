#include "app/startup.h"

#include "app/main_window.h"
#include "common/settings.h"

#include <QApplication>
#include <QFileInfo>

namespace startup {

QString plugin_dir(const QString &executableDir) {
    return executableDir + QStringLiteral("/plugins");
}

void configure_plugin_path(const QString &executableDir) {
    QCoreApplication::setLibraryPaths({plugin_dir(executableDir)});
}

QString executable_dir(const char *argv0) {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return self.canonicalPath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

int run(int &argc, char **argv, const std::function<void(QApplication &)> &started) {
    // The settings file is read, and both keys written back, before anything else.
    SETTINGS();
    const QString exeDir = executable_dir(argc > 0 ? argv[0] : "");
    configure_plugin_path(exeDir);
    QApplication app(argc, argv);
    // The application object re-derives the search path; keep ours alone.
    configure_plugin_path(exeDir);
    if (started)
        started(app);
    MainWindow mainWidget(&app);
    return app.exec();
}

} // namespace startup
