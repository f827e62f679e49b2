// The orvo program: one application and one QML engine showing the main
// window.

#include "OrvoUI/App/MainWindow.h"
#include "OrvoUI/App/QmlModules.h"
#include "OrvoUI/DesignSystem/Fonts.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

ORVO_IMPORT_QML_MODULES()

int main(int argc, char** argv) {
    // Our design system draws every control; the Basic style is the one
    // that brings no look of its own.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvo"));
    QApplication::setOrganizationName(QStringLiteral("Orvo"));
    OrvoUI::DesignSystem::Fonts::install();
    QQmlApplicationEngine engine;
    if (!OrvoUI::App::openMainWindow(engine)) return 1;
    return QApplication::exec();
}
