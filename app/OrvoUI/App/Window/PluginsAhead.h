#pragma once
// QML plugins loaded ahead: the engine's loading thread loads the plugin of
// each module it imports, and the dynamic loader maps and binds each one
// (and the Qt library behind it) there, on the path to the first frame.
// Loaded first on a thread of their own while the main thread makes the
// application, they are found loaded. A module with no plugin here is
// passed over; the engine's own import reports what is missing.

#include <QString>
#include <QStringList>

#include <future>

namespace OrvoUI::App {

class PluginsAhead {
  public:
    // Begins loading the plugins of `modules` (URIs such as
    // "QtQuick.Layouts"), in their order.
    explicit PluginsAhead(QStringList modules);
    // Waits for the loading still under way; the plugins stay loaded.
    ~PluginsAhead();
    PluginsAhead(const PluginsAhead&) = delete;
    PluginsAhead& operator=(const PluginsAhead&) = delete;

    // The plugins `module`'s qmldir names in Qt's QML import folder, as
    // paths without the platform's prefix and suffix; none for a module
    // that is not installed or has none.
    static QStringList pluginsOf(const QString& module);

  private:
    std::future<void> loading_;
};

}  // namespace OrvoUI::App
