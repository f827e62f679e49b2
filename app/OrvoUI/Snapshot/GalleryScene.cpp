/*
 * Builds a scene whose make closure captures nothing and creates the gallery's view only when it
 * is called.
 */
#include "OrvoUI/Snapshot/GalleryScene.h"

#include <QString>

namespace OrvoUI::Snapshot {

SnapshotScene galleryScene() {
    SnapshotScene scene;
    scene.name = "design-system";
    scene.fixedSize = gallerySize;
    scene.make = [] {
        return SnapshotView(QUrl(QStringLiteral("qrc:/Orvo/Snapshot/DesignSystemGallery.qml")));
    };
    return scene;
}

}  // namespace OrvoUI::Snapshot
