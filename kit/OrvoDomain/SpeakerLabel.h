#pragma once
// The speaker of a pipeline line: the user, a numbered speaker, or unknown.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace OrvoDomain {

class SpeakerLabel {
  public:
    enum class Kind { me, speaker, unknown };

    static SpeakerLabel me() { return SpeakerLabel(Kind::me, 0); }
    static SpeakerLabel unknown() { return SpeakerLabel(Kind::unknown, 0); }
    static SpeakerLabel speaker(std::int64_t number) { return SpeakerLabel(Kind::speaker, number); }

    Kind kind() const { return kind_; }
    bool isSpeaker() const { return kind_ == Kind::speaker; }
    // The speaker's number; 0 for me and unknown.
    std::int64_t number() const { return number_; }

    // "me", "unknown" or "spk_<n>".
    std::string wireValue() const;

    friend bool operator==(const SpeakerLabel&, const SpeakerLabel&) = default;

  private:
    SpeakerLabel(Kind kind, std::int64_t number) : kind_(kind), number_(number) {}

    Kind kind_;
    std::int64_t number_;  // always 0 unless kind_ is speaker
};

}  // namespace OrvoDomain

template <>
struct std::hash<OrvoDomain::SpeakerLabel> {
    std::size_t operator()(const OrvoDomain::SpeakerLabel& l) const noexcept {
        return std::hash<std::int64_t>()(l.number()) * 3 + static_cast<std::size_t>(l.kind());
    }
};
