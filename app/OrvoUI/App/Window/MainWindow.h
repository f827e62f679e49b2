#pragma once
// Opens the main window on an engine: the one start path of the orvo
// program and of the tests that start it.

#include <QSize>

class QQmlApplicationEngine;
class QQuickWindow;

namespace OrvoUI::App {

// Makes the Orvo QML modules importable on `engine` (they are compiled into
// the program), gives the application the brand mark as its windows' icon
// and loads the main window, of `size` from its first moment when that is
// valid (else of its first-launch size); null after the engine has reported
// why it could not.
QQuickWindow* openMainWindow(QQmlApplicationEngine& engine, QSize size = {});

}  // namespace OrvoUI::App
