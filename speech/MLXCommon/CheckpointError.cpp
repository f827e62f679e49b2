/*
 * Turns the kind of checkpoint failure into the two texts an error carries, one with the full path
 * and one for the user with the file name alone.
 */
#include "MLXCommon/CheckpointError.h"

namespace MLXCommon {

namespace {

// The clause is worded to fit inside both texts. The return after the switch covers a value that
// matches no enumerator.
std::string checkpointCause(CheckpointError::Kind kind) {
    using Kind = CheckpointError::Kind;
    switch (kind) {
        case Kind::unreadable:
            return "it cannot be read";
        case Kind::truncated:
            return "it is truncated";
        case Kind::malformed:
            return "it is damaged";
        case Kind::forbidden:
            return "it asks for code to be run";
        case Kind::outOfBounds:
            return "it points outside its own data";
        case Kind::tooLarge:
            return "it declares sizes no model has";
        case Kind::unsupported:
            return "it uses a form Orvo does not read";
    }
    return "it is unusable";
}

}  // namespace

// For a truncated a.pt with detail "header", the user text ends "cannot be used: it is truncated
// (header)."
CheckpointError::CheckpointError(Kind kind, const std::filesystem::path& file,
                                 const std::string& detail)
    : platform::Error("checkpoint " + file.string() + ": " + checkpointCause(kind) + ": " + detail,
                      "The model file " + file.filename().string() +
                          " cannot be used: " + checkpointCause(kind) + " (" + detail + ")."),
      kind_(kind) {}

}  // namespace MLXCommon
