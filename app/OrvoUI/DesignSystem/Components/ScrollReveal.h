#pragma once
// The least scroll that brings a span of a scrolled view's content into
// sight, on either axis: what keeps the item the keys reach on a long page
// or strip in view, so Return never acts on one out of sight.

namespace OrvoUI::DesignSystem {

// The view's new offset into its content, from `offset`, for a view
// `viewExtent` long over content `contentExtent` long: unchanged while the
// span from `start`, `size` long, shows whole with `before` and `after`
// of room around it; else the least move that shows it so, its start first
// when it is longer than the view. Always within the content's bounds.
double revealOffset(double offset, double viewExtent, double contentExtent, double start,
                    double size, double before = 0, double after = 0);

}  // namespace OrvoUI::DesignSystem
