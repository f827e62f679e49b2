#pragma once
// The design-system gallery as a snapshot scene: "design-system", drawn
// once light and once dark at its fixed size of 1100 x 2480 points, tall enough for the
// whole page. It
// holds no services and no model: the page reads only the kit and the demo
// data. The catalogue lists it first.

#include "OrvoUI/Snapshot/SnapshotScene.h"

namespace OrvoUI::Snapshot {

inline constexpr Model::LayoutSize gallerySize{1100, 2480};

SnapshotScene galleryScene();

}  // namespace OrvoUI::Snapshot
