/*
 * Builds the spool error's message from the failed action, the path and the system's error text,
 * and keeps the parts for callers.
 */
#include "OrvoPipeline/AudioSpoolError.h"

#include <fmt/format.h>

#include <cstring>

namespace OrvoPipeline {

namespace {

std::string_view verb(AudioSpoolError::Kind kind) {
    switch (kind) {
        case AudioSpoolError::Kind::create:
            return "create";
        case AudioSpoolError::Kind::write:
            return "write";
        case AudioSpoolError::Kind::read:
            return "read";
    }
    // Reached only by a value outside the enumerators.
    return "use";
}

}  // namespace

// The base is initialised before the members, so the message has read the path before it is moved
// into path_.
AudioSpoolError::AudioSpoolError(Kind kind, std::filesystem::path path, int errnoValue)
    : platform::Error(fmt::format("cannot {} audio spool {}: {}", verb(kind), path.string(),
                                  std::strerror(errnoValue)),
                      "The audio kept for speaker detection could not be stored."),
      kind_(kind),
      path_(std::move(path)),
      errno_(errnoValue) {}

}  // namespace OrvoPipeline
