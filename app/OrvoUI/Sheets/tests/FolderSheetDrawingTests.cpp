// The name sheet in its four forms and the delete alert for an empty and a
// one-meeting workspace, drawn in light and dark: each card is drawn in the
// scheme's popover colour over the dimmed window, at its width.

#include "SheetRig.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

// Compares the three colour channels one by one and allows each to be off by 2, so (250, 250, 250)
// matches (252, 249, 250) but not (253, 250, 250). Alpha is left out.
bool nearColor(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST(FolderSheetDrawing, EveryFormDrawsItsCardInTheSchemesPopoverColour) {
    struct Scene {
        const char* what;
        const char* card;
        double width;
    };
    // Each card's text goes into the scene unchanged. The alerts name themselves "popup", which
    // the lookup further down relies on, and the last one is given an ID meant to match no folder.
    const std::vector<Scene> scenes = {
        {"new", R"(FolderNameSheet { kind: AppEnums.Sheet.NewFolder })", 360},
        {"move", R"(FolderNameSheet { kind: AppEnums.Sheet.NewFolder; targetID: "m1" })", 360},
        {"rename", R"(FolderNameSheet { kind: AppEnums.Sheet.RenameFolder; targetID: "f1" })", 360},
        {"recording", R"(FolderNameSheet { kind: AppEnums.Sheet.NewRecordingFolder })", 360},
        {"delete 1", R"(DeleteFolderAlert { objectName: "popup"; folderID: "f2" })", 280},
        {"delete 0", R"(DeleteFolderAlert { objectName: "popup"; folderID: "gone" })", 280},
    };
    for (const DesignSystem::ColorScheme scheme :
         {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        for (const Scene& scene : scenes) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::string(scene.what) + (dark ? " dark" : " light"));
            SheetRig rig;
            DesignSystem::EnvironmentOverrides overrides;
            overrides.colorScheme = scheme;
            // The scheme has to be in place before the scene is loaded, because the card and the
            // two colours read below come from the same tokens.
            rig.harness.setEnvironment(overrides);
            // The root repeats two tokens as properties so that the test compares pixels with the
            // colours of the scheme in use instead of fixed values. The rectangle covers the
            // window in the undimmed colour, which gives the dimming something to show on.
            QObject* root = rig.load(QStringLiteral("property color pop: Tok.pop\n"
                                                    "property color win: Tok.win\n"
                                                    "Rectangle { anchors.fill: parent; color: "
                                                    "Tok.win }\n%1")
                                         .arg(QString::fromLatin1(scene.card)));
            ASSERT_NE(root, nullptr);
            // An alert scene is found by the name it sets itself. A name sheet sets none in its
            // scene and is found by "folderSheet" instead.
            QObject* popup = rig.harness.find(QStringLiteral("popup"));
            if (!popup) popup = rig.harness.find(QStringLiteral("folderSheet"));
            ASSERT_NE(popup, nullptr);
            auto* card = popup->property("background").value<QQuickItem*>();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->width(), scene.width);

            const QImage image = rig.harness.grab();
            // Below the last row, inside the card's bottom margin.
            const QPoint inside =
                card->mapToScene(QPointF(card->width() / 2, card->height() - 5)).toPoint();
            const QColor pop = root->property("pop").value<QColor>();
            EXPECT_TRUE(nearColor(image.pixelColor(inside), pop))
                << image.pixelColor(inside).name().toStdString() << " is not "
                << pop.name().toStdString();
            // The window around the card is dimmed.
            const QColor around = image.pixelColor(4, 4);
            // The window's own colour would be here if nothing lay over it, so a pixel within 2 of
            // it on all three channels means the dimming was not drawn.
            EXPECT_FALSE(nearColor(around, root->property("win").value<QColor>()))
                << around.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
