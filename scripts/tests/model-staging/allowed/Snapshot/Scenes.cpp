/*
 * Stages a layout with sidebarOverlay false for a wide scene.
 */
#include "OrvoUI/Model/Areas/AppModelLayout.h"

namespace OrvoUI::Snapshot {

void wideScene(Model::AppModelLayout& layout) {
    Model::Staging::set(layout.sidebarOverlay, false);
}

}  // namespace OrvoUI::Snapshot
