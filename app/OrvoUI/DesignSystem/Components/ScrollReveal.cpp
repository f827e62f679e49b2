/*
 * Works out the smallest scroll that shows a padded span, then holds it within the content.
 */
#include "ScrollReveal.h"

#include <algorithm>

namespace OrvoUI::DesignSystem {

double revealOffset(double offset, double viewExtent, double contentExtent, double start,
                    double size, double before, double after) {
    const double most = std::max(0.0, contentExtent - viewExtent);
    const double first = start - before;
    const double last = start + size + after;
    double wanted = offset;
    if (first < offset) {
        wanted = first;
    } else if (last > offset + viewExtent) {
        // With offset 0, a view of 100 and a span from 150 to 190, this gives 90. A span from 150
        // to 360 gives 150, not 260, so its start stays visible.
        wanted = std::min(first, last - viewExtent);
    }
    return std::clamp(wanted, 0.0, most);
}

}  // namespace OrvoUI::DesignSystem
