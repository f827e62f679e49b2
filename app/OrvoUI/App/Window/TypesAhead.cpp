#include "OrvoUI/App/Window/TypesAhead.h"

#include "OrvoUI/App/Window/MainWindow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>

namespace OrvoUI::App {

TypesAhead::TypesAhead(QQmlEngine& engine, const QStringList& modules, const QList<QUrl>& files) {
    importOrvoModules(engine);
    if (!modules.isEmpty()) {
        QByteArray text = "import QtQml\n";
        for (const QString& module : modules) text += "import " + module.toUtf8() + '\n';
        text += "QtObject {}\n";
        QQmlComponent importer(&engine);
        importer.setData(text, QUrl());
        if (importer.isError()) importError_ = importer.errorString().trimmed();
    }
    for (const QUrl& file : files) {
        // Owned by the engine as well, so that an engine that goes first
        // takes them along.
        components_.emplace_back(
            new QQmlComponent(&engine, file, QQmlComponent::Asynchronous, &engine));
    }
}

TypesAhead::~TypesAhead() {
    release();
}

void TypesAhead::serve() {
    // The engine's loading thread hands its calls to this thread in posted
    // events of the user type, and waits for those it needs answered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

void TypesAhead::release() {
    for (const QPointer<QQmlComponent>& component : components_) delete component.data();
    components_.clear();
}

}  // namespace OrvoUI::App
