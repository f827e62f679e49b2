#pragma once
// The app's QML modules are static plugins: a program that loads them
// writes ORVO_IMPORT_QML_MODULES() once, at file scope, to link and register
// them all.

#include <QQmlEngineExtensionPlugin>

#define ORVO_IMPORT_QML_MODULES()                \
    Q_IMPORT_QML_PLUGIN(Orvo_DesignSystemPlugin) \
    Q_IMPORT_QML_PLUGIN(Orvo_AppPlugin)          \
    Q_IMPORT_QML_PLUGIN(Orvo_ScreensPlugin)      \
    Q_IMPORT_QML_PLUGIN(Orvo_SheetsPlugin)       \
    Q_IMPORT_QML_PLUGIN(Orvo_SurfacesPlugin)     \
    Q_IMPORT_QML_PLUGIN(Orvo_SnapshotPlugin)
