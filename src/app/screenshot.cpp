// vantelle-screenshot OUT.png [ANIMATION] [WIDTHxHEIGHT]
// Builds the main window, loads an animation (the bundled sample by default) and saves the
// window's picture. Runs without a display on Qt's offscreen platform.
#include "app/main_window.h"
#include "app/qt_helpers.h"

#include <QApplication>
#include <QPixmap>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 4) {
        std::fputs("usage: vantelle-screenshot OUT.png [ANIMATION] [WIDTHxHEIGHT]\n", stderr);
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString animation = argc > 2 ? QString::fromLocal8Bit(argv[2]) : VANTELLE_SAMPLE_GIF;
    QSize size(1220, 820);
    if (argc > 3) {
        const auto match = QRegularExpression("^(\\d+)x(\\d+)$").match(argv[3]);
        if (!match.hasMatch()) {
            std::fputs("vantelle-screenshot: the size reads like 1600x900\n", stderr);
            return 2;
        }
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }

    vantelle::Vantelle window;
    if (!window.started())
        return 1;
    window.load_source(vantelle::path_from_qt(animation));
    // A picture of the window at a known size rather than whatever the screen allows.
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    if (!window.grab().save(out)) {
        std::fprintf(stderr, "vantelle-screenshot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
