#pragma once
// Opens the main window on an engine: the one start path of the orvo
// program and of the tests that start it.

#include <QUrl>
#include <QVariantMap>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace OrvoUI::App {

// Makes the Orvo QML modules importable on `engine`: they are compiled into
// the program, their qmldir files resources at qrc:/Orvo/<module>/.
void importOrvoModules(QQmlEngine& engine);

// A file of one of the Orvo QML modules, by the module's folder under
// qrc:/Orvo/ ("App/Window", "Screens").
QUrl moduleFile(const char* file, const char* module);

// The main window's QML file.
QUrl mainWindowFile();

// Makes the Orvo QML modules importable on `engine`, gives the application
// the brand mark as its windows' icon and loads the main window, its
// properties set from `initial` before anything in it is made (its size and
// routes, so that its first screen is made once, at its class and for its
// routes); null after the engine has reported why it could not.
QQuickWindow* openMainWindow(QQmlApplicationEngine& engine, const QVariantMap& initial = {});

}  // namespace OrvoUI::App
