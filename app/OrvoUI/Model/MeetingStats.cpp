/*
 * Measures a transcript by walking its lines in time order and adding each line's seconds and
 * words to its speaker, and its words to its language. The totals then become shares, and both
 * lists are sorted into a fixed order. languagesLabel and operator== rely on that order, so the
 * lists should not be rearranged after compute.
 */
#include "OrvoUI/Model/MeetingStats.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace OrvoUI::Model {
namespace {

// Stable, so lines within the same second keep their given order; that order decides which of them
// is credited with the time up to the next second.
std::vector<TranscriptLine> sortedBySecond(const std::vector<TranscriptLine>& lines) {
    std::vector<TranscriptLine> sorted = lines;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TranscriptLine& a, const TranscriptLine& b) { return a.seconds() < b.seconds(); });
    return sorted;
}

}  // namespace

MeetingStats MeetingStats::compute(const std::vector<TranscriptLine>& lines,
                                   std::int64_t durationSeconds, std::int64_t maxLineSeconds) {
    std::vector<TranscriptLine> sorted = sortedBySecond(lines);
    std::vector<std::int64_t> seconds;
    seconds.reserve(sorted.size());
    for (const TranscriptLine& line : sorted) seconds.push_back(line.seconds());

    // Saturating: display times are the app's own, but stored text is outside input.
    std::int64_t end = 1;
    // Without lines the end stays 1, so the horizon is at least 1.
    if (!seconds.empty() && __builtin_add_overflow(seconds.back(), 1, &end)) end = INT64_MAX;
    const std::int64_t horizon = std::max(durationSeconds, end);

    std::vector<Talk> talk;  // first-appearance order
    std::unordered_map<std::string, std::size_t> talkIndex;
    std::map<LineLanguage, std::int64_t> languageWords;
    std::int64_t wordCount = 0;

    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const TranscriptLine& line = sorted[i];
        // With lines at 0, 5 and 5, a duration of 60 and a cap of 30, the gaps are 5, 0 and 55,
        // counted as 5, 1 and 30 seconds.
        const std::int64_t next = i + 1 < sorted.size() ? seconds[i + 1] : horizon;
        std::int64_t gap = 0;
        // The times are sorted and the horizon is not before the last of them, so the difference
        // can only overflow upwards; the cap below then brings it down.
        if (__builtin_sub_overflow(next, seconds[i], &gap)) gap = INT64_MAX;
        const std::int64_t lineSeconds = std::min(std::max(gap, std::int64_t{1}), maxLineSeconds);
        const auto words = static_cast<std::int64_t>(
            unicode::wordsSeparatedByWhiteSpace(line.plainText(false)).size());

        // A new speaker is mapped to the current size of talk, which is where the entry is pushed
        // next. Positions stay valid when the vector grows, as pointers would not.
        auto [it, isNew] = talkIndex.try_emplace(line.speakerID, talk.size());
        if (isNew) {
            talk.push_back(
                {.speakerID = line.speakerID, .order = static_cast<std::int64_t>(talk.size())});
        }
        Talk& entry = talk[it->second];
        entry.seconds += lineSeconds;
        entry.lines += 1;
        entry.words += words;
        languageWords[line.language] += words;
        wordCount += words;
    }

    std::int64_t totalTalk = 0;
    for (const Talk& entry : talk) totalTalk += entry.seconds;
    for (Talk& entry : talk) {
        // The floor of 1 keeps the division defined when maxLineSeconds is 0 and the total is
        // therefore 0.
        entry.share = static_cast<double>(entry.seconds) /
                      static_cast<double>(std::max(totalTalk, std::int64_t{1}));
    }
    // From here on the positions in talkIndex no longer match talk.
    std::stable_sort(talk.begin(), talk.end(), [](const Talk& a, const Talk& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.order < b.order;
    });

    std::vector<LanguageShare> languages;
    for (const auto& [language, words] : languageWords) {
        // A language whose lines hold only fillers or no words is left out instead of being shown
        // at 0%.
        if (words <= 0) continue;
        languages.push_back(
            {language, static_cast<double>(words) /
                           static_cast<double>(std::max(wordCount, std::int64_t{1}))});
    }
    std::sort(languages.begin(), languages.end(),
              [](const LanguageShare& a, const LanguageShare& b) {
                  // std::sort is not stable, so equal shares need the raw value to give the same
                  // order each time.
                  if (a.share != b.share) return a.share > b.share;
                  return rawValue(a.language) < rawValue(b.language);
              });

    return MeetingStats{.durationSeconds = durationSeconds,
                        .lineCount = static_cast<std::int64_t>(lines.size()),
                        .wordCount = wordCount,
                        .languages = std::move(languages),
                        .talk = std::move(talk)};
}

std::string MeetingStats::languagesLabel() const {
    if (languages.empty()) return "—";
    std::string label;
    // Each share is rounded by itself, so the figures need not add up to 100: 0.875 and 0.125 show
    // as 88% and 13%.
    for (const LanguageShare& entry : languages) {
        if (!label.empty()) label += " · ";
        // std::round takes halves away from zero.
        label += std::string(rawValue(entry.language)) + " " +
                 std::to_string(static_cast<long long>(std::round(entry.share * 100))) + "%";
    }
    return label;
}

bool MeetingStats::operator==(const MeetingStats& other) const {
    if (durationSeconds != other.durationSeconds || lineCount != other.lineCount ||
        wordCount != other.wordCount || talk != other.talk ||
        languages.size() != other.languages.size()) {
        return false;
    }
    // Only the language shares are passed over; talk was compared above in full, its shares
    // included.
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i].language != other.languages[i].language) return false;
    }
    return true;
}

}  // namespace OrvoUI::Model
