#pragma once
// Decides, once at the end of a recording, for every microphone line whether
// it is the user, another person in the room (a room speaker number) or a
// background voice: the loudest diarized speaker among those with enough
// speech is taken to be the user. Pure functions, no state.

#include "OrvoPipeline/MappedSpan.h"
#include "OrvoPipeline/MicSpeakersConfig.h"

#include "OrvoDomain/TimeSpan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoPipeline::MicSpeakers {

struct LineInfo {
    std::string id;  // unique among the lines given
    OrvoDomain::TimeSpan span;
    double levelDB = 0;  // the line's level on the microphone

    friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

// The user, a background voice, or another person in the room.
class Decision {
  public:
    enum class Kind { room, me, background };

    static Decision room(std::int64_t number) { return Decision(Kind::room, number); }
    static Decision me() { return Decision(Kind::me, 0); }
    static Decision background() { return Decision(Kind::background, 0); }

    Kind kind() const { return kind_; }
    // The room speaker number, from 1; 0 unless kind() is room.
    std::int64_t roomNumber() const { return room_; }

    friend bool operator==(const Decision&, const Decision&) = default;

  private:
    Decision(Kind kind, std::int64_t room) : kind_(kind), room_(room) {}

    Kind kind_;
    std::int64_t room_;
};

struct Assignment {
    std::unordered_map<std::string, Decision> decisions;  // one per given line
    std::optional<std::int64_t> meSpeaker;                // display number taken as the user
    std::optional<double> meLevelDB;                      // median level of the user's lines
    // The room speakers' spans, renumbered to room speaker numbers.
    std::vector<MappedSpan> roomDiarization;

    friend bool operator==(const Assignment&, const Assignment&) = default;
};

// diarization is the mapped microphone diarization.
Assignment assign(const std::vector<LineInfo>& lines, const std::vector<MappedSpan>& diarization,
                  const Config& config);

// The middle value, or the mean of the two middle values; absent when empty.
std::optional<double> median(std::vector<double> values);

}  // namespace OrvoPipeline::MicSpeakers
