#pragma once
// A request to bring one transcript line into view. The token makes each
// request new, so the pair has no equality: every assignment is announced.

#include <cstdint>
#include <string>

namespace OrvoUI::Model {

struct TranscriptReveal {
    std::string lineID{};
    std::int64_t token = 0;
};

}  // namespace OrvoUI::Model
