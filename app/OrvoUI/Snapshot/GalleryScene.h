#pragma once
// The design-system gallery as a snapshot scene: "design-system", drawn
// once light and once dark at its fixed size of 1100 x 2080 points. It
// holds no services and no model: the page reads only the kit and the demo
// data. The catalogue lists it first.

#include "OrvoUI/Snapshot/SnapshotScene.h"

namespace OrvoUI::Snapshot {

inline constexpr Model::LayoutSize gallerySize{1100, 2080};

SnapshotScene galleryScene();

}  // namespace OrvoUI::Snapshot
