#pragma once
// The root view over the app's own routing table, in a 1300 by 800 window
// with still frames, on an application model of the kit's fakes; `settle`
// runs the model's work and the window's events and draws it.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QObject>
#include <QQmlApplicationEngine>

namespace OrvoUI::App {

struct MainRoutesWindow {
    explicit MainRoutesWindow(Model::ContractKit::AppModelTesting& testing)
        : testing(testing), bridge(testing.model) {
        DesignSystem::EnvironmentOverrides environment;
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        AppBridge::install(harness.engine(), bridge);
    }

    // Null (and the test failed) when the view cannot be made.
    QObject* load() {
        return harness.loadInline(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Screens
            RootView {
                width: 1300; height: 800
                routes: MainRoutes {}
            })");
    }

    void settle() {
        testing.executor.drain();
        harness.settle();
        harness.grab();
    }

    Model::ContractKit::AppModelTesting& testing;
    Testing::QmlHarness harness;
    AppBridge bridge;
};

}  // namespace OrvoUI::App
