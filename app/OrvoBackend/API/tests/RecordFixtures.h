#pragma once
// Small request pieces the check and operation tests build on.

#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/SharedRecords.h"

#include <cstdint>
#include <string>

namespace OrvoBackend::API::fixtures {

inline const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

inline std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

inline APITranscriptLine line(std::string text, std::string id = "l1",
                              std::string speaker = "Ann") {
    return APITranscriptLine{std::move(id), 0, 1, std::move(speaker), std::move(text)};
}

// An outline whose compact JSON has exactly `units` UTF-16 code units.
inline LiveOutline outlineOfSize(std::int64_t units) {
    LiveOutline outline;
    outline.schemaVersion = "1";
    outline.topics = {CitedPoint{"", {}}};
    const auto gap = units - RequestLimits::previousOutlineChars(outline);
    // Astral characters count 2 each, so an odd gap takes one ASCII letter.
    outline.topics[0].text = repeated(emoji, static_cast<std::size_t>(gap / 2)) +
                             std::string(static_cast<std::size_t>(gap % 2), 'x');
    return outline;
}

}  // namespace OrvoBackend::API::fixtures
