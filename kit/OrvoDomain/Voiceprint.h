#pragma once
// The user's enrolled voice: a unit-length embedding with the model that made
// it and the amount and steadiness of the speech it was built from. Stored as
// compact JSON with sorted keys.

#include "Error/Error.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OrvoDomain {

class VoiceprintError : public platform::Error {
  public:
    enum class Kind {
        unusableVector,  // empty, all zero, or holding a non-finite value
        malformed,       // not JSON, a key missing, or a value of the wrong type
        notEncodable,    // a number field is not finite
    };

    VoiceprintError(Kind kind, const std::string& detail);

    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

struct Voiceprint {
    static constexpr int currentVersion = 1;

    std::vector<float> vector;
    std::string model;
    std::int64_t version = currentVersion;
    double speechSeconds = 0;
    // Speech-weighted mean cosine of the enrollment windows to `vector`.
    double consistency = 0;

    // Stores `vector` normalised to unit length. Throws
    // VoiceprintError::unusableVector when it cannot be normalised, rather
    // than keeping a voiceprint that could never match.
    static Voiceprint make(std::span<const float> vector, std::string model, std::int64_t version,
                           double speechSeconds, double consistency);

    // Keys in the order "consistency", "model", "speechSeconds", "vector",
    // "version"; throws notEncodable for a non-finite number.
    std::string encoded() const;

    // Requires all five keys with their types and ignores others. The vector
    // is kept exactly as read (not normalised) but must be normalisable.
    static Voiceprint decode(std::string_view data);

    double similarity(std::span<const float> other) const;

    friend bool operator==(const Voiceprint&, const Voiceprint&) = default;
};

}  // namespace OrvoDomain
