/*
 * Sorts microphone lines into the user's, numbered room speakers' and background ones. assign()
 * matches each line to a diarized speaker, picks the user among the speakers with enough speech by
 * median line level, and then walks the remaining lines in time order to number the room speakers.
 * The same numbers are finally applied to the diarization spans.
 */
#include "OrvoPipeline/MicSpeakers.h"

#include "OrvoPipeline/NaNLastOrder.h"
#include "OrvoPipeline/SpeakerMatcher.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

namespace OrvoPipeline::MicSpeakers {

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    // With NaN sorted to the end, the result is a number as long as fewer than half of the values
    // are NaN.
    std::sort(values.begin(), values.end(), lessNaNLast);
    const std::size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return values[mid];
    return (values[mid - 1] + values[mid]) / 2;
}

Assignment assign(const std::vector<LineInfo>& lines, const std::vector<MappedSpan>& diarization,
                  const Config& config) {
    Assignment result;
    // Each line starts as the user's, so the early return below is already complete and a line
    // that matches no speaker keeps this decision.
    for (const auto& line : lines) result.decisions.insert_or_assign(line.id, Decision::me());
    if (config.mode == Mode::meOnly || diarization.empty()) return result;

    std::vector<std::optional<std::int64_t>> lineSpeaker;
    lineSpeaker.reserve(lines.size());
    for (const auto& line : lines) {
        const auto label = SpeakerMatcher::speaker(line.span, diarization, config.minLineOverlap);
        lineSpeaker.push_back(label.isSpeaker() ? std::optional(label.number()) : std::nullopt);
    }

    std::map<std::int64_t, double> speech;  // ascending display numbers
    for (const auto& m : diarization) speech[m.display] += m.span.duration();
    std::map<std::int64_t, std::vector<double>> levels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lineSpeaker[i]) levels[*lineSpeaker[i]].push_back(lines[i].levelDB);
    }

    double longest = 0;
    for (const auto& [display, seconds] : speech) longest = std::max(longest, seconds);

    // The loudest candidate; more speech, then the lower number, break ties.
    // Walking displays in ascending order and replacing only on a strict win
    // gives the lower number between full ties.
    std::optional<std::int64_t> meSpeaker;
    double bestLevel = 0;
    double bestSpeech = 0;
    for (const auto& [display, seconds] : speech) {
        // The share is taken of the longest speaker, not of the total: at the default 0.1, a
        // longest speaker of 60 s means 6 s are needed. Written as a negation, the test also skips
        // a NaN duration.
        if (!(seconds >= config.minMeShare * longest)) continue;
        auto it = levels.find(display);
        // A speaker without matched lines ranks below any finite level, but can still be chosen
        // when no candidate has lines.
        const double level =
            it == levels.end() ? -std::numeric_limits<double>::infinity() : *median(it->second);
        const bool wins =
            !meSpeaker || level > bestLevel || (level == bestLevel && seconds > bestSpeech);
        if (!wins) continue;
        meSpeaker = display;
        bestLevel = level;
        bestSpeech = seconds;
    }
    result.meSpeaker = meSpeaker;

    auto isMe = [&](std::size_t i) { return !lineSpeaker[i] || lineSpeaker[i] == meSpeaker; };
    std::vector<double> meLevels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isMe(i)) meLevels.push_back(lines[i].levelDB);
    }
    result.meLevelDB = median(std::move(meLevels));

    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Room numbers follow the order in which people are first heard, whatever order the lines were
    // given in. Equal starts keep the given order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lessNaNLast(lines[a].span.start, lines[b].span.start);
    });

    std::map<std::int64_t, std::int64_t> roomNumber;  // display -> room speaker
    for (std::size_t i : order) {
        if (isMe(i)) continue;
        const auto& line = lines[i];
        // With the default 12 dB and a user median of -30 dB, a line at -42 dB or lower is
        // background. This comes before the numbering, so a speaker with only background lines
        // uses up no room number and adds no spans to roomDiarization.
        if (config.mode == Mode::dropBackground && result.meLevelDB &&
            line.levelDB <= *result.meLevelDB - config.backgroundDropDB) {
            result.decisions.insert_or_assign(line.id, Decision::background());
            continue;
        }
        // The size is read before the insertion, so the first speaker gets 1; a speaker seen
        // before keeps the number already stored.
        const auto [it, inserted] = roomNumber.try_emplace(
            *lineSpeaker[i], static_cast<std::int64_t>(roomNumber.size()) + 1);
        result.decisions.insert_or_assign(line.id, Decision::room(it->second));
    }

    for (const auto& m : diarization) {
        if (m.display == meSpeaker) continue;
        auto it = roomNumber.find(m.display);
        if (it != roomNumber.end()) result.roomDiarization.push_back({m.span, it->second});
    }
    return result;
}

}  // namespace OrvoPipeline::MicSpeakers
