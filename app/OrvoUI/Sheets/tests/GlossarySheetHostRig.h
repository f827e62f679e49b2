#pragma once
// The glossary's two sheets as the window's sheet host shows them, over a
// content area of a given size and the kit's fakes with three stored terms:
// the sheet made for the model's open sheet, and the frame that places it.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRectF>
#include <QString>

namespace OrvoUI::Sheets {

struct GlossarySheetHostRig {
    Model::ContractKit::AppModelTesting testing;
    Testing::QmlHarness harness;
    App::AppBridge bridge{testing.model};
    QObject* root = nullptr;

    GlossarySheetHostRig(double width, double height, Model::SheetKind sheet) {
        testing.store->setGlossary({{"Alpha", "Term", "a", "", "EN|VI", "2"},
                                    {"Beta", "Term", "b", "Second letter", "EN", "1"},
                                    {"Same", "Term", "s", "", "EN", "0"}});
        Model::Staging::set(navigationOf(*testing.model).sheet, sheet);
        App::AppBridge::install(harness.engine(), bridge);
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                readonly property Item sheet: host.view
                readonly property Item frame: host.frame
                SheetHost {
                    id: host
                    anchors.fill: parent
                    focus: true
                    routes: RootRoutes {
                        sheets: ({ "glossaryImport": importSheet, "glossaryTerm": termSheet })
                    }
                    sheet: AppBridge.navigation.sheet
                }
                Component {
                    id: importSheet
                    GlossaryImportSheet {
                        required property sheetKind sheet
                    }
                }
                Component {
                    id: termSheet
                    GlossaryTermSheet {
                        required property sheetKind sheet
                    }
                }
            })")
                                     .arg(width)
                                     .arg(height)
                                     .toUtf8();
        root = harness.loadInline(scene);
        harness.settle();
        harness.grab();
    }

    QQuickItem* sheet() const { return root->property("sheet").value<QQuickItem*>(); }
    QQuickItem* frame() const { return root->property("frame").value<QQuickItem*>(); }
    // Where `item` is drawn in the window, and what of the window the
    // frame shows.
    static QRectF boxOf(const QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    QRectF shown() const { return boxOf(frame()); }
    void turn() {
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
};

}  // namespace OrvoUI::Sheets
