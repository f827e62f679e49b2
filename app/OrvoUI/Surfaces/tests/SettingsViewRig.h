/*
 * Loads a settings view over a model it builds itself, then lets a test drive it and look up
 * items. The constructor fixes the look, installs the bridge and loads the scene, so a finished
 * rig can be used at once. A test then opens a tab and reaches items through named() or find().
 * After input or a direct model write, settle() has to run before the outcome is read.
 */
#pragma once
// The settings view on screen over the bridge and the kit's fakes, on the
// settings screen, with static motion: what the row control tests share.
// Pictures go to $ORVO_SURFACE_PNGS when it is set.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces::SettingsTesting {

// The width is spliced into the QML text and the height stays 900. The view alias lets viewModel()
// reach the settings view from the root.
inline QByteArray settingsViewScene(double width) {
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.Surfaces
    Item {
        width: )") +
           QByteArray::number(width) + R"(; height: 900
        property alias view: view
        SettingsView {
            id: view
            anchors.fill: parent
            focus: true
            bridge: AppBridge
        }
    })";
}

inline void keepPicture(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("ORVO_SURFACE_PNGS"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Member order matters: the bridge is built from the model, and destruction runs in reverse, so
// the harness goes before the bridge and the model.
struct SettingsViewRig {
    Model::ContractKit::AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit SettingsViewRig(
        double width = 900, bool dark = false, bool contrast = false,
        const Model::ContractKit::AppModelTesting::Options& options = onSettings())
        : testing(options) {
        DesignSystem::EnvironmentOverrides env;
        env.colorScheme = dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
        env.increasedContrast = contrast;
        env.staticMotion = true;
        harness.setEnvironment(env);
        // The scene names AppBridge, so the bridge must be installed before loading.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(settingsViewScene(width));
        settle();
    }
    static Model::ContractKit::AppModelTesting::Options onSettings() {
        Model::ContractKit::AppModelTesting::Options o;
        o.screen.kind = Model::Screen::Kind::settings;
        return o;
    }
    // The first pass lets the scene queue work, the executor runs it, and the second pass brings
    // the results back into the scene.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    SettingsViewModel* viewModel() const {
        return root->property("view")
            .value<QQuickItem*>()
            ->property("viewModel")
            .value<SettingsViewModel*>();
    }
    void open(const char* tab) {
        viewModel()->selectTab(tab);
        settle();
    }
    // The first visible item that passes `test`, walking the item tree of
    // the window and its popups.
    QQuickItem* find(const std::function<bool(QQuickItem*)>& test) const {
        std::vector<QQuickItem*> pending{harness.window()->contentItem()};
        while (!pending.empty()) {
            auto* item = pending.back();
            pending.pop_back();
            // Skipping a hidden item skips its whole subtree.
            if (!item->isVisible()) continue;
            if (test(item)) return item;
            // The stack takes the last child first, so among several matches the later sibling's
            // branch wins.
            for (auto* child : item->childItems()) pending.push_back(child);
        }
        return nullptr;
    }
    QQuickItem* named(const QString& name) const {
        return find([&](QQuickItem* item) { return item->objectName() == name; });
    }
};

}  // namespace OrvoUI::Surfaces::SettingsTesting
