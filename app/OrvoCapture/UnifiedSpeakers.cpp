/*
 * Maps voice ids to small speaker numbers and builds the keys of transcript lines and roster
 * entries from them. Both key() overloads assign a number when an id is first seen and reuse it
 * afterwards, while number() and apply() only look it up. The order of first calls therefore
 * decides the numbering.
 */
#include "OrvoCapture/UnifiedSpeakers.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>

namespace OrvoCapture {
namespace {

// Smallest number from 1 up that is neither assigned nor in avoiding: with 1 and 3 assigned and 2
// avoided, the result is 4.
std::int64_t freeNumber(const std::map<std::int64_t, std::int64_t>& numbers,
                        const std::set<std::int64_t>& avoiding) {
    std::set<std::int64_t> taken = avoiding;
    for (const auto& [id, number] : numbers) taken.insert(number);
    std::int64_t n = 1;
    while (taken.count(n)) ++n;
    return n;
}

double secondsOn(const OrvoDomain::SpeakerIdentity& identity, OrvoDomain::Track track) {
    const auto found = identity.speechSeconds.find(track);
    return found == identity.speechSeconds.end() ? 0 : found->second;
}

}  // namespace

std::optional<std::int64_t> UnifiedSpeakerLabels::number(std::int64_t id) const {
    const auto found = numbers.find(id);
    if (found == numbers.end()) return std::nullopt;
    return found->second;
}

std::string UnifiedSpeakerLabels::key(std::int64_t id, bool /*isMe*/) {
    auto found = numbers.find(id);
    if (found == numbers.end()) found = numbers.emplace(id, freeNumber(numbers, {})).first;
    return OrvoUI::Model::SpeakerKeys::speaker(found->second);
}

std::optional<std::string> UnifiedSpeakerLabels::key(const OrvoDomain::TranscriptLine& line) {
    if (line.speakerId) return key(*line.speakerId, false);
    // Without an id, the line's speaker number is itself looked up as an id, so the key may carry
    // a different number.
    if (line.speaker.isSpeaker()) return key(line.speaker.number(), false);
    return std::nullopt;
}

std::int64_t UnifiedSpeakerLabels::reserveNumber(const std::set<std::int64_t>& avoiding) {
    const std::int64_t n = freeNumber(numbers, avoiding);
    // The reservation is stored under a descending id of its own, so freeNumber counts n as taken
    // in later calls.
    --reserved;
    numbers[reserved] = n;
    return n;
}

std::vector<OrvoUI::Model::MeetingSpeakerInfo> UnifiedSpeakerLabels::apply(
    const std::vector<OrvoDomain::SpeakerIdentity>& identities) const {
    auto sorted = identities;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    std::vector<OrvoUI::Model::MeetingSpeakerInfo> roster;
    for (const auto& identity : sorted) {
        OrvoUI::Model::MeetingSpeakerInfo info;
        // An identity without an assigned number still enters the roster, with its key left as
        // constructed.
        if (const auto n = number(identity.id)) info.key = OrvoUI::Model::SpeakerKeys::speaker(*n);
        info.uid = identity.id;
        // The roster must say which voice is the user's: the end-of-meeting
        // rows and the "me" resolution read it.
        info.isMe = identity.isMe;
        info.micSeconds = secondsOn(identity, OrvoDomain::Track::me);
        info.systemSeconds = secondsOn(identity, OrvoDomain::Track::others);
        info.firstSeen = identity.firstSeen;
        info.isBackground = identity.isBackground;
        info.voice = identity.voice;
        roster.push_back(std::move(info));
    }
    return roster;
}

}  // namespace OrvoCapture
