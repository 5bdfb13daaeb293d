#include "runtime/qt_services.h"
#include "runtime/termination_signals.h"
#include "window/main_window.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would abort with a core dump; say plainly what is missing instead.
bool hasDisplay()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fputs("ostrane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start Ostrane from a desktop session.\n",
                   stderr);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QApplication::setFont(ostrane::MainWindow::windowFont());
    ostrane::QtServices services;
    ostrane::MainWindow window(services);
    if (window.startRefused())
        return EXIT_FAILURE;
    // A request to end the program from outside (a logout, `kill`, Ctrl+C) or the end of the
    // desktop session closes the window the way its close command does, so that everything is
    // saved.
    ostrane::TerminationSignals termination;
    QObject::connect(&termination, &ostrane::TerminationSignals::requested, &window, &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager &manager) {
        if (!window.close())
            manager.cancel();
    });
    window.show();
    return app.exec();
}
