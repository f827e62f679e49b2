#pragma once
// The web engine stands on a hundred-odd libraries (the engine itself, its
// network security and media stacks) that loading alone costs every start
// a few hundredths of a second, and that only web summary pages and
// diagrams need. So the program links none of them: Qt's QML import of the
// engine loads them when a web summary view is first made, and what the
// app's own C++ asks of the engine (locking a view down, the URL schemes,
// the diagram renderer) lives in the web engine module, which is opened
// then or when the first diagram is drawn, from "../lib" beside the
// program. Programs that link the engine themselves (its tests) hand the
// same table over with useLinkedWebEngine and never open the module.
//
// What the engine needs before the application object exists needs none of
// its code: shared GL contexts (Qt::AA_ShareOpenGLContexts), the OpenGL
// scene graph, and the shared context made ahead (SharedGLContext). Its URL
// schemes only need to come before its first profile.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Screens/Mermaid/MermaidRenderer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

namespace OrvoUI::Screens::WebEngine {

// The URL scheme the Mermaid renderer's page loads its library from.
inline constexpr std::string_view mermaidScheme = "orvo-mermaid";

// The module's one exported symbol returns this table. The version changes
// with every change of the table, so that a module of another build is
// refused rather than called.
struct Entry {
    int interfaceVersion;
    // The engine's own set-up, before the application object, for a program
    // that shows web pages from its start.
    void (*initializeBeforeApplication)();
    // Registers the app's URL schemes: before the engine's first profile.
    void (*registerSchemes)();
    // Locks the WebEngineView `view` down for a web summary page: its
    // profile refuses every request but the page's own data: URLs, `bridge`
    // is the one object on a web channel of the view's, and `script` runs
    // at document creation. What it makes belongs to `owner`.
    void (*lockDown)(QObject* view, QObject* bridge, const QString& script, QObject* owner);
    // Takes the view's profile back from the lock-down, before `owner` ends.
    void (*release)(QObject* view);
    // A diagram renderer on the engine whose outputs are posted on
    // `executor`; the executor outlives it. Main thread.
    std::shared_ptr<MermaidRenderer> (*makeMermaidRenderer)(OrvoRuntime::MainExecutor& executor);
};

inline constexpr int interfaceVersion = 2;
inline constexpr const char* entrySymbol = "orvo_web_engine_entry";
inline constexpr const char* fileName = "orvo-web-engine.so";

// Makes `entry` this process's web engine parts in place of the module.
void useLinkedWebEngine(const Entry* entry);

// This process's web engine parts: the linked ones, or the running
// program's module, opened (and its schemes registered) on the first call.
// None when the module cannot be opened; `failure()` then says why, and a
// later call does not try again. Main thread.
const Entry* parts();
// Why `parts()` gave none, in words for the user.
QString failure();

// The app's diagram renderers: each made on the engine, which the first one
// opens (`parts()`). Without the engine each draws nothing and fails every
// request with `failure()`.
MermaidRendererFactory mermaidRendererFactory(OrvoRuntime::MainExecutor& executor);

}  // namespace OrvoUI::Screens::WebEngine
