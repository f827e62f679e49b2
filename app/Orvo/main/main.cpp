// The orvo program: one application and one QML engine showing the main
// window.

#include "OrvoUI/App/MainWindow.h"
#include "OrvoUI/DesignSystem/Fonts.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(Orvo_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_SheetsPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_SurfacesPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_SnapshotPlugin)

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
