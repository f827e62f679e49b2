/*
 * Checks that plugin paths are found from QML module names and that constructing PluginsAhead
 * loads those libraries into the process, while an unknown module is passed over.
 */
#include "OrvoUI/App/Window/PluginsAhead.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace OrvoUI::App {
namespace {

// Whether the process has loaded `file`, without loading it.
bool loaded(const QString& file) {
    // RTLD_NOLOAD gives a handle only for a library already loaded, and that handle adds a
    // reference, which dlclose gives back.
    void* handle = ::dlopen(file.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

TEST(PluginsAhead, LoadsThePluginsTheModulesNameAndPassesOverTheRest) {
    EXPECT_TRUE(PluginsAhead::pluginsOf(QStringLiteral("Orvo.NoSuchModule")).isEmpty());
    // Shapes names one, optional, in its own folder.
    const QStringList shapes = PluginsAhead::pluginsOf(QStringLiteral("QtQuick.Shapes"));
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_TRUE(shapes.front().endsWith(QStringLiteral("/QtQuick/Shapes/qmlshapesplugin")))
        << shapes.front().toStdString();
    const QFileInfo plugin(shapes.front());
    // The listed path has neither the "lib" prefix nor the ".so" suffix, so both are added here.
    const QString file = plugin.path() + QStringLiteral("/lib") + plugin.fileName() + ".so";
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    if (loaded(file)) GTEST_SKIP() << "another test of this process loaded it first";
    { PluginsAhead ahead({QStringLiteral("Orvo.NoSuchModule"), QStringLiteral("QtQuick.Shapes")}); }
    // `ahead` is already destroyed here, so the library has to outlast it.
    EXPECT_TRUE(loaded(file)) << file.toStdString();
}

}  // namespace
}  // namespace OrvoUI::App
