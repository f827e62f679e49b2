/*
 * Reads each module's qmldir for the plugins it names and loads them on a background task, whose
 * future the object keeps. The destructor waits on that future, so the loading does not outlive
 * the object.
 */
#include "OrvoUI/App/Window/PluginsAhead.h"

#include "OrvoRuntime/BeginAhead.h"

#include <QFile>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTextStream>

#include <utility>

namespace OrvoUI::App {

namespace {

void load(const QStringList& modules) {
    for (const QString& module : modules) {
        for (const QString& plugin : PluginsAhead::pluginsOf(module)) {
            // Never unloaded: the engine loads the same file later.
            QLibrary library(plugin);
            // The result is ignored: a plugin that fails to load does not stop the ones after it.
            library.load();
        }
    }
}

}  // namespace

PluginsAhead::PluginsAhead(QStringList modules) {
    // Without a thread to spare the engine loads them when it imports them.
    loading_ = OrvoRuntime::beginAhead([modules = std::move(modules)] { load(modules); });
}

PluginsAhead::~PluginsAhead() {
    // The future is empty when no task was started, and waiting on it then would be undefined.
    if (loading_.valid()) loading_.wait();
}

QStringList PluginsAhead::pluginsOf(const QString& module) {
    // `QtQuick.Layouts` becomes the subfolder `QtQuick/Layouts`.
    const QString folder = QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') +
                           QString(module).replace(QLatin1Char('.'), QLatin1Char('/'));
    QFile qmldir(folder + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList plugins;
    QTextStream lines(&qmldir);
    while (!lines.atEnd()) {
        // "plugin <name> [<folder>]", or "optional plugin ...".
        QStringList words = lines.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.front() == QLatin1String("optional")) words.removeFirst();
        if (words.size() < 2 || words.front() != QLatin1String("plugin")) continue;
        // `optional plugin foo sub` gives `<folder>/sub/foo`, and `plugin foo` gives
        // `<folder>/foo`.
        const QString place = words.size() > 2 ? folder + QLatin1Char('/') + words[2] : folder;
        plugins.append(place + QLatin1Char('/') + words[1]);
    }
    return plugins;
}

}  // namespace OrvoUI::App
