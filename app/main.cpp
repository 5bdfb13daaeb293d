#include "runtime/qt_services.h"
#include "runtime/termination_signals.h"
#include "window/main_window.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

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
    // Every file and folder Ostrane creates (the list file, the backup, the settings, the lock,
    // a settings folder) is for its user alone, whatever umask it was started with.
    ::umask(077);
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
    // A request to end the program from outside (`kill`, a closed terminal, Ctrl+C) closes the
    // window the way its close command does, so that everything is saved.
    ostrane::TerminationSignals termination;
    QObject::connect(&termination, &ostrane::TerminationSignals::requested, &window, &QWidget::close);
    // The desktop session's manager asks for a save before a logout or a checkpoint (which of the
    // two requests comes depends on the kind of save it asks for): everything is stored before it
    // hears back. When it then ends the program, the window closes.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, &ostrane::MainWindow::saveForSession);
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &window, &ostrane::MainWindow::saveForSession);
    window.show();
    return app.exec();
}
