#pragma once
// The sheets' tests: an application model over the kit's fakes with two
// workspaces and three meetings, its bridge installed on a QML harness, and
// the scene a test loads.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <optional>
#include <string>

namespace OrvoUI::Sheets {

struct SheetRig {
    // "f1" Q1 with m1 and m2, "f2" Plan with m3; u1 unfiled.
    explicit SheetRig(bool seeded = true) {
        if (seeded) {
            testing.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
            testing.store->addFolder({"f2", "Plan", std::nullopt, std::nullopt, 1});
            for (const auto& [id, folder] : {std::pair<const char*, const char*>{"m1", "f1"},
                                             {"m2", "f1"},
                                             {"m3", "f2"},
                                             {"u1", nullptr}}) {
                Model::Meeting meeting;
                meeting.id = id;
                meeting.title = std::string("Meeting ") + id;
                if (folder) meeting.folderID = folder;
                testing.store->addMeeting(meeting);
            }
        }
        App::AppBridge::install(harness.engine(), bridge);
    }

    // Loads `body` (QML placed inside a 480 by 360 item of the scene),
    // opens the sheet in it (objectName "popup" or the name sheet), and returns the
    // scene's root.
    QObject* load(const QString& body) {
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Item {
                width: 480; height: 360
                %1
            })")
                                     .arg(body)
                                     .toUtf8();
        QObject* root = harness.loadInline(scene);
        // A sheet opens once it is in the window.
        for (const char* name : {"popup", "folderSheet"})
            if (QObject* popup = harness.find(QString::fromLatin1(name)))
                QMetaObject::invokeMethod(popup, "open");
        draw();
        return root;
    }

    // Lays the window out (positioners and lists place their items when the
    // window is drawn), as the user would see it.
    void draw() { harness.grab(); }

    // Runs the window's events, the model's queued work and its timers in
    // turn (virtual time moving to each) until nothing is left.
    void runAll() {
        for (int turn = 0; turn < 20; ++turn) {
            harness.settle();
            testing.executor.runQueued();
            if (!testing.executor.advanceToNextTimer()) break;
        }
        testing.executor.runQueued();
        harness.settle();
    }

    QString textOf(const char* objectName) const {
        QObject* item = harness.find(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
    bool shows(const char* objectName) const {
        QQuickItem* item = harness.findItem(QString::fromLatin1(objectName));
        return item && item->isVisible();
    }

    Model::ContractKit::AppModelTesting testing;
    Testing::QmlHarness harness;
    App::AppBridge bridge{testing.model};
};

}  // namespace OrvoUI::Sheets
