// Shared main for the test programs: a QApplication on the platform the environment names.
#include "packfiles/pictures.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the game does, before any thread starts.
    dustmire::limitPictureMemory();
#ifdef DUSTMIRE_TEST_SOURCE_DIR
    if (!qEnvironmentVariableIsSet("DUSTMIRE_SOURCE_DIR"))
        qputenv("DUSTMIRE_SOURCE_DIR", DUSTMIRE_TEST_SOURCE_DIR);
    if (!qEnvironmentVariableIsSet("DUSTMIRE_BIN_DIR"))
        qputenv("DUSTMIRE_BIN_DIR", DUSTMIRE_TEST_BIN_DIR);
#endif
    // Window tests run headless unless the caller names a platform (listing tests too).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
