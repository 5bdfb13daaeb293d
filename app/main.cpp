#include "runtime/qt_services.h"
#include "window/form1.h"

#include <QApplication>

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
    QApplication::setFont(ostrane::Form1::windowFont());
    ostrane::QtServices services;
    ostrane::Form1 form(services);
    form.show();
    return app.exec();
}
