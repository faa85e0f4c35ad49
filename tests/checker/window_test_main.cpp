// GoogleTest with one QApplication for the whole run. The offscreen
// platform is the default, so no display is needed; QT_QPA_PLATFORM=xcb
// runs the same tests on a real X server.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
