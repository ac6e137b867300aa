#include <gtest/gtest.h>

#include <QApplication>

#include "selection/gui/OperatorWindowLook.h"

// The window tests run without a screen unless a display is asked for.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // As the wizard does: the windows look as the loaded settings say.
    rendo::gui::installOperatorWindowLook();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
