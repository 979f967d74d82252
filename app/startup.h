#pragma once

#include <QString>
#include <functional>

class QApplication;

namespace startup {

// The folder of plug-ins shipped beside the executable, made Qt's only plug-in search path.
QString plugin_dir(const QString &executableDir);
void configure_plugin_path(const QString &executableDir);

// The directory of the running executable, found without an application object.
QString executable_dir(const char *argv0);

// The whole program: settings, application object, main window, event loop; returns the exit status.
// `started` runs once the application object exists, before the main window is built.
int run(int &argc, char **argv, const std::function<void(QApplication &)> &started = {});

} // namespace startup
