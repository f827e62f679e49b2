#pragma once
// The pieces the live session builds its stored lines from: the speaker keys
// it gives pipeline lines, with their default names and persons; the cleaning
// of a line's text; and the speaker timeline of a recording.

#include "OrvoDomain/SpeakerLabel.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/TranscriptLine.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/TimelineSegment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoCapture {

namespace CaptureSpeaker {

const std::string& me();
// System-audio speech whose speaker is not told apart.
const std::string& others();
const std::string& pending();
const std::string& unknown();

std::string id(const OrvoDomain::SpeakerLabel& label);
// A room speaker's key wins over the label.
std::string id(const OrvoDomain::TranscriptLine& line);
std::string defaultName(std::string_view key);
std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name);
std::optional<std::int64_t> index(std::string_view key);
std::int64_t slot(std::string_view key);

}  // namespace CaptureSpeaker

namespace LineText {

// Brackets and braces become parentheses, so stored text never looks like
// the markup of the line's marks.
std::string sanitize(std::string_view text);

}  // namespace LineText

namespace Timeline {

// Who spoke when, as fractions of `total`; a speaker's stretches join when
// at most `joinGap` apart and no other speaker came between.
std::vector<OrvoUI::Model::TimelineSegment> segments(
    const std::vector<std::pair<std::string, OrvoDomain::TimeSpan>>& spans, double total,
    double joinGap);

}  // namespace Timeline

}  // namespace OrvoCapture
