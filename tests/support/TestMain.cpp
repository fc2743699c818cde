// Test entry: every test binary has an application object, so that widgets,
// timers and queued calls work. The platform is "offscreen" (set by CTest).
#include "TestDictionaries.h"
#include "app/DralApplication.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The desktop's list of recently used files, which opening and saving
    // write, is the run's own, never the user's.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // The program's own application object, with its general error report.
    TDralApplication app(argc, argv);
    SetUpApplication(); // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    UseTestSystemDictionaries(); // only en_US, whatever the machine has
    return RUN_ALL_TESTS();
}
