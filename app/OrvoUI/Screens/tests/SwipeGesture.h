#pragma once
// A whole two-finger swipe to the right over a row, as the trackpad reports
// it: it begins, moves 200 points in ten steps over a second and ends, past
// the distance that deletes.

#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteTracker.h"

#include <QQuickItem>
#include <QVariant>

namespace OrvoUI::Screens::SwipeGesture {

// The swipe a row shows through its `swipe` (a SwipeToDelete), or null.
inline DesignSystem::SwipeDeleteRow* rowOf(QQuickItem* row) {
    auto* area = row ? row->property("swipe").value<QQuickItem*>() : nullptr;
    return area ? area->property("swipe").value<DesignSystem::SwipeDeleteRow*>() : nullptr;
}

inline void across(DesignSystem::SwipeDeleteRow& row) {
    DesignSystem::SwipeScrollEvent event;
    event.hasPhase = true;
    event.began = true;
    event.time = 10;
    row.handle(event);
    event.began = false;
    for (int i = 1; i <= 10; ++i) {
        event.dx = 20;
        event.time = 10 + i * 0.1;
        row.handle(event);
    }
    event.dx = 0;
    event.ended = true;
    row.handle(event);
}

}  // namespace OrvoUI::Screens::SwipeGesture
