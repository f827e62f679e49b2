#include "Orvo/Process.h"

#include "Orvo/UITestWindowPlacement.h"
#include "OrvoRuntime/QtMainExecutor.h"
#include "OrvoUI/App/MainWindow.h"
#include "OrvoUI/App/QmlModules.h"
#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Screens/MermaidWebRenderer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <iostream>

ORVO_IMPORT_QML_MODULES()

namespace Orvo {

int runApplication(int& argc, char** argv, const LaunchOptions& options) {
    // Our design system draws every control; the Basic style is the one
    // that brings no look of its own.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvo"));
    QApplication::setOrganizationName(QStringLiteral("Orvo"));
    OrvoUI::DesignSystem::Fonts::install();
    OrvoRuntime::QtMainExecutor executor;
    OrvoUI::DesignSystem::QtWindowActions windowActions;
    QQmlApplicationEngine engine;
    OrvoUI::DesignSystem::attachViewExecutor(engine, executor);
    OrvoUI::DesignSystem::attachWindowActions(engine, windowActions);
    QQuickWindow* window = OrvoUI::App::openMainWindow(engine);
    if (!window) return 1;
    windowActions.registerMainWindow(window);
    if (options.uiTesting && options.windowOrigin)
        UITestWindowPlacement::install(window, *options.windowOrigin);
    return QApplication::exec();
}

namespace {

// Before any application object: the web engine shares its GL contexts
// with Qt Quick's, and custom URL schemes exist only when registered first.
void prepareWebEngine(EntryMode) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    OrvoUI::Screens::MermaidWebRenderer::registerScheme();
}

}  // namespace

int runProcess(int argc, char** argv, EntryRenderers renderers) {
    static int qtArgc = 0;
    qtArgc = argc;
    if (!renderers.beforeApplication) renderers.beforeApplication = prepareWebEngine;
    if (!renderers.renderApplication) {
        renderers.renderApplication = [argv](EntryMode) {
            return std::shared_ptr<void>(std::make_shared<QGuiApplication>(qtArgc, argv));
        };
    }
    if (!renderers.application) {
        renderers.application = [argv](const LaunchOptions& options) {
            return runApplication(qtArgc, argv, options);
        };
    }
    const std::vector<std::string> args(argv, argv + argc);
    return runEntry(args, renderers, std::cout, std::cerr);
}

}  // namespace Orvo
