#ifdef QUOREL_WIDGET_TESTS
#include <QApplication>
using Test_Application = QApplication;
#else
#include <QCoreApplication>
using Test_Application = QCoreApplication;
#endif

#include <gtest/gtest.h>

// Core tests run under QCoreApplication: the core needs no widgets.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    Test_Application app(argc, argv);
    return RUN_ALL_TESTS();
}
