// The web engine's tests share one widget application, made before the
// first test once the library's URL scheme is registered, as in the app.
// Listing the tests needs no display and makes no application.

#include "OrvoUI/Screens/MermaidRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // The engine's sandbox cannot start as root; these machines run tests
    // as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    OrvoUI::Screens::MermaidRenderer::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int qtArgc = 1;
    static char name[] = "OrvoUI_Screens_web_tests";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    std::printf("Qt WebEngine %s (Chromium %s)\n", qWebEngineVersion(),
                qWebEngineChromiumVersion());
    return RUN_ALL_TESTS();
}
