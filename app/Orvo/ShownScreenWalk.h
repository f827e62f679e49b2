#pragma once
// What a frame of the main window shows, as its log names it: the visible
// "screen." items and the notice of missing speech models.

#include <cstddef>
#include <string>
#include <vector>

class QQuickItem;

namespace Orvo {

struct ShownScreenWalk {
    // In the order of the walk, which is not the order on the screen.
    std::vector<std::string> names;
    // The items the walk looked at, hidden ones included.
    std::size_t itemsVisited = 0;
};

// The names under `root`. The screens and the notice sit in the window's
// fixed frame, never in what a view scrolls, so no flickable's content (a
// list's rows, a page's blocks) is read: the walk costs the same for a list
// of ten rows as for a window full of them. Read on the window's thread, or
// on the render thread while the window's thread waits for a sync.
ShownScreenWalk walkShownScreens(const QQuickItem& root);

}  // namespace Orvo
