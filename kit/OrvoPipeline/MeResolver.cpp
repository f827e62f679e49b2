/*
 * Picks the registry speaker who is the user. An enrolled match is returned at once; otherwise
 * resolve() condenses the microphone lines with stats(), keeps the voices with enough speech,
 * ranks those far enough above the noise floor by level and time, and gives up when another
 * candidate comes too close. The decision also names other voices near the winner's level as
 * absorbed.
 */
#include "OrvoPipeline/MeResolver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace OrvoPipeline::MeResolver {

using OrvoDomain::MeEvidence;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::Track;

double median(std::vector<double> values) {
    if (values.empty()) return -120.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<MicStats> stats(const std::vector<SpeakerIdentity>& identities,
                            const std::vector<MicLine>& micLines) {
    std::unordered_map<std::int64_t, std::vector<const MicLine*>> bySpeaker;
    for (const auto& line : micLines) bySpeaker[line.speaker].push_back(&line);
    std::vector<MicStats> result;
    for (const auto& identity : identities) {
        auto it = bySpeaker.find(identity.id);
        if (it == bySpeaker.end()) continue;
        std::vector<double> levels, clarities;
        double seconds = 0;
        for (const MicLine* line : it->second) {
            levels.push_back(line->levelDB);
            clarities.push_back(line->clarityDB);
            seconds += line->seconds;
        }
        // The identity's own tally of microphone speech takes precedence; the sum of line
        // durations stands in only when there is no tally for that track.
        auto me = identity.speechSeconds.find(Track::me);
        result.push_back(MicStats{identity.id,
                                  me != identity.speechSeconds.end() ? me->second : seconds,
                                  median(std::move(levels)), median(std::move(clarities))});
    }
    return result;
}

std::optional<Decision> resolve(const std::vector<SpeakerIdentity>& identities,
                                const std::vector<MicLine>& micLines, std::optional<double> floorDB,
                                std::optional<EnrolledMatch> enrolled, const Config& config) {
    if (enrolled) return Decision{enrolled->id, MeEvidence::voiceprint(enrolled->similarity), {}};
    // The level tests below are relative to the floor, so without a measured floor no guess is
    // made.
    if (!config.heuristic || !floorDB) return std::nullopt;
    const double floor = *floorDB;

    std::map<std::int64_t, const SpeakerIdentity*> byId;
    for (const auto& identity : identities) byId.emplace(identity.id, &identity);
    // Speech on the system audio; a voice that spoke more there than into the
    // microphone is never the user.
    auto othersSeconds = [&](std::int64_t speaker) {
        auto it = byId.find(speaker);
        if (it == byId.end()) return 0.0;
        auto others = it->second->speechSeconds.find(Track::others);
        return others == it->second->speechSeconds.end() ? 0.0 : others->second;
    };

    // candidates and best point into this vector, and the later &s == best test compares
    // addresses, so it must not change before the function ends.
    const auto all = stats(identities, micLines);
    std::vector<const MicStats*> candidates;
    for (const auto& s : all) {
        if (s.micSeconds >= config.minSpeechSeconds && s.micSeconds >= othersSeconds(s.speaker)) {
            candidates.push_back(&s);
        }
    }
    auto score = [](const MicStats& s) {
        // Ten times the speaking time is worth 10 dB: -40 dB over 10 s scores -30 and beats -35 dB
        // over 2 s at about -32. The 0.1 s minimum keeps log10 away from zero.
        return s.levelDB + 10.0 * std::log10(std::max(s.micSeconds, 0.1));
    };
    const MicStats* best = nullptr;
    for (const MicStats* c : candidates) {
        if (c->levelDB - floor < config.aboveFloorDB) continue;
        if (!best || score(*c) > score(*best) ||
            (score(*c) == score(*best) && c->speaker < best->speaker)) {
            best = c;
        }
    }
    if (!best) return std::nullopt;

    for (const MicStats* c : candidates) {
        if (c == best) continue;
        // With the default settings, a best voice of 20 s at -30 dB is contested by a candidate
        // with at least 10 s that is louder than -36 dB. The rival need not pass the floor test
        // itself.
        if (c->micSeconds >= best->micSeconds * config.rivalShare &&
            c->levelDB > best->levelDB - config.levelMarginDB) {
            return std::nullopt;
        }
    }

    std::vector<std::int64_t> absorbed;
    if (config.absorbCloseVoices) {
        // Walks all entries rather than the candidates, so a voice with too little speech to
        // compete can still be absorbed.
        for (const auto& s : all) {
            if (&s == best) continue;
            if (s.micSeconds >= othersSeconds(s.speaker) &&
                s.levelDB - floor >= config.aboveFloorDB &&
                s.levelDB >= best->levelDB - config.levelMarginDB) {
                absorbed.push_back(s.speaker);
            }
        }
        std::sort(absorbed.begin(), absorbed.end());
    }
    return Decision{best->speaker, MeEvidence::nearField(best->levelDB - floor),
                    std::move(absorbed)};
}

}  // namespace OrvoPipeline::MeResolver
