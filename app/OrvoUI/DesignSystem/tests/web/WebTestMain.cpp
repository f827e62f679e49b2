// The page script tests' program: one application and one web engine for
// all tests, which print the engine's version first.

#include <QtWebEngineCore/qtwebenginecoreversion.h>
#include "WebPageHarness.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::cout << "Qt WebEngine " << QTWEBENGINECORE_VERSION_STR << std::endl;
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    OrvoUI::DesignSystem::testing::WebPageHarness::shutdown();
    return status;
}
