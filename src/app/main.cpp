#include "app/main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// On a Linux machine without a desktop session Qt would abort with a plugin error; say what is
// wrong and where to go instead.
bool display_available()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

// The program takes no arguments; Qt's own, such as -platform, still work.
int main(int argc, char* argv[])
{
    if (!display_available()) {
        std::fputs("vantelle: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "The window needs a desktop session. Without one, convert with the command "
                   "line tool instead, for example:\n"
                   "    vantelle-cli convert animation.gif -o folder\n"
                   "(vantelle-cli --help lists its commands), or run the window under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    vantelle::Vantelle window;
    if (!window.started())
        return 0;
    return app.exec();
}
