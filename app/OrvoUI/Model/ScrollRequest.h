#pragma once
// A request that the visible transcript scroll to one end. Each request
// carries a new token, so a view watching the value sees every request, also
// two in a row to the same edge.

#include <cstdint>

namespace OrvoUI::Model {

struct ScrollRequest {
    enum class Edge { top, bottom };

    Edge edge = Edge::bottom;
    std::int64_t token = 0;

    bool operator==(const ScrollRequest&) const = default;
};

}  // namespace OrvoUI::Model
