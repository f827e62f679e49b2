#pragma once
// Context attached to a meeting for AI requests: typed notes and files read
// as text.

#include "OrvoUI/Model/EnumTable.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

struct AttachedContext {
    enum class Kind { note, file };

    struct Item {
        std::string id{};
        Kind kind = Kind::note;
        std::string name{};
        std::optional<std::string> origin{};  // where a file came from
        std::string text{};
        bool included = true;  // sent with the meeting's AI requests
        double addedAt = 0;    // seconds since 1970

        bool operator==(const Item&) const = default;
    };
};

template <>
struct RawValueTable<AttachedContext::Kind> {
    static constexpr std::array<RawValueEntry<AttachedContext::Kind>, 2> entries{{
        {AttachedContext::Kind::note, "note"},
        {AttachedContext::Kind::file, "file"},
    }};
};
ORVO_RAW_VALUE_LOOKUP(AttachedContext::Kind)

}  // namespace OrvoUI::Model
