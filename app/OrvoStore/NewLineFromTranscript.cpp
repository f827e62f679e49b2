#include "OrvoStore/Records.h"

#include "OrvoUI/Model/TranscriptLine.h"

#include <cmath>

namespace OrvoStore {

namespace {

// Seconds to whole milliseconds, halves away from zero; nothing for a time
// that has no such value (a non-finite number, or one beyond 64 bits).
std::optional<std::int64_t> milliseconds(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
    const double ms = std::round(*seconds * 1000.0);
    if (!(std::fabs(ms) < 9.2e18)) return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

}  // namespace

NewLine NewLine::from(const OrvoUI::Model::TranscriptLine& line) {
    const std::int64_t start = milliseconds(line.startSeconds).value_or(line.seconds() * 1000);
    return make(line.id, start, milliseconds(line.endSeconds), line.speakerID, line.source,
                line.language, line.text, line.speakerUID);
}

}  // namespace OrvoStore
