// The widget tests need one QApplication for the whole run; without a display they use Qt's
// offscreen platform, also when ctest lists the tests.
#include "app/main_window.h"
#include "gate_driving.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char* argv[])
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and writes its recent-files list in the home folder: a home of the
    // tests' own keeps the user's list out of reach.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("USERPROFILE", home.path().toUtf8());
    QApplication app(argc, argv);
    // Every window a test makes starts as if the user accepted the terms; the gate's own tests
    // answer it otherwise.
    vantelle::Vantelle::set_startup_gate_driver(vantelle::accept_startup_gate);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
