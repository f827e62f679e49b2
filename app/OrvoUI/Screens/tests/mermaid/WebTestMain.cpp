// The Mermaid renderer's tests share one widget application, made before
// the first test once the library's URL scheme is registered, as in the app.
// Listing the tests needs no display and makes no application; scripts/web-test
// gives the rest one.

#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    OrvoUI::Screens::MermaidWebRenderer::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int qtArgc = 1;
    static char name[] = "OrvoUI_Screens_mermaid_tests";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    std::printf("Qt WebEngine %s (Chromium %s)\n", qWebEngineVersion(),
                qWebEngineChromiumVersion());
    return RUN_ALL_TESTS();
}
