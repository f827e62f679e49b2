#include "OrvoUI/App/Window/MainWindow.h"

#include "OrvoUI/DesignSystem/BrandImages.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace OrvoUI::App {

QQuickWindow* openMainWindow(QQmlApplicationEngine& engine, QSize size) {
    // The modules' qmldir files are resources at qrc:/Orvo/<module>/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Every window of the app (the overlay too) shows the brand mark.
    QGuiApplication::setWindowIcon(DesignSystem::BrandImages::mark().icon());
    const int before = static_cast<int>(engine.rootObjects().size());
    // Sized as it is made: a window resized once its views exist lays out
    // its first screen at the first-launch size's class and then again at
    // its own, and a row layout that lost items to the class change while
    // it was being arranged crashed.
    if (size.isValid())
        engine.setInitialProperties(
            {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
    engine.load(QUrl(QStringLiteral("qrc:/Orvo/App/Window/MainWindow.qml")));
    // The engine would hand the same properties to every later root.
    engine.setInitialProperties({});
    const auto roots = engine.rootObjects();
    if (roots.size() <= before) return nullptr;
    return qobject_cast<QQuickWindow*>(roots.last());
}

}  // namespace OrvoUI::App
