#pragma once
// What the recogniser is told with every segment: the run's glossary text.
// An absent glossary and an empty one are different values.

#include <optional>
#include <string>

namespace OrvoPipeline {

struct TranscriptionContext {
    std::optional<std::string> glossary;

    friend bool operator==(const TranscriptionContext&, const TranscriptionContext&) = default;
};

}  // namespace OrvoPipeline
