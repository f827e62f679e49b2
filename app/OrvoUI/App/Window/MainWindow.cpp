#include "OrvoUI/App/Window/MainWindow.h"

#include "OrvoUI/DesignSystem/BrandImages.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace OrvoUI::App {

void importOrvoModules(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QUrl moduleFile(const char* file, const char* module) {
    return QUrl(QStringLiteral("qrc:/Orvo/") + QLatin1String(module) + QLatin1Char('/') +
                QLatin1String(file));
}

QUrl mainWindowFile() {
    return moduleFile("MainWindow.qml", "App/Window");
}

QQuickWindow* openMainWindow(QQmlApplicationEngine& engine, const QVariantMap& initial) {
    importOrvoModules(engine);
    // Every window of the app (the overlay too) shows the brand mark.
    QGuiApplication::setWindowIcon(DesignSystem::BrandImages::mark().icon());
    const int before = static_cast<int>(engine.rootObjects().size());
    engine.setInitialProperties(initial);
    engine.load(mainWindowFile());
    // The engine would hand them to whatever it loads next.
    engine.setInitialProperties({});
    const auto roots = engine.rootObjects();
    if (roots.size() <= before) return nullptr;
    return qobject_cast<QQuickWindow*>(roots.last());
}

}  // namespace OrvoUI::App
