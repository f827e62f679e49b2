/*
 * Reads and writes RTTM speaker turns and scores a diarization against a reference. Scoring checks
 * the inputs, lays both sides on a shared grid of time frames, and compares the speaker ids frame
 * by frame. `computeDER` takes the ids as given. `computeDERWithOptimalMapping` first counts on
 * the grid how long each pair of speakers is active together, finds the best one-to-one pairing,
 * renames the hypothesis speakers and then scores the same way.
 */
#include "ZadidiRIR/DiarizationErrorRate.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <new>
#include <set>

#include <unistd.h>

namespace ZadidiRIR {

using AudioCommon::DiarizedSegment;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    // The carriage return of a CRLF line must go before the trailing blanks, because the blank
    // loop would stop at it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

// A run of blanks separates fields just as one does, so no field is empty. The views point into
// the memory of `line`.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t begin = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > begin) out.push_back(line.substr(begin, i - begin));
    }
    return out;
}

// Digits with an optional sign, point and exponent; "nan", "inf" and hex
// are not RTTM times.
std::optional<float> plainDecimal(std::string_view field) {
    if (field.empty()) return std::nullopt;
    // This filter is needed because `from_chars` itself accepts "inf" and "nan".
    for (char c : field) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' ||
              c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    // `from_chars` understands a leading minus but not a plus.
    if (field.front() == '+') field.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value,
                                              std::chars_format::general);
    // The whole field must be used up: "1.5.2" stops after "1.5" and is refused. So is a number
    // outside the float range, such as "1e99".
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::string threeDecimals(float value) {
    // Large enough for any finite float: the largest has 39 digits before the point, plus sign,
    // point and three decimals. 1.5 is written as "1.500".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

// Throws at the first bad segment and names its side and index. A segment of zero length passes.
void check(const std::vector<DiarizedSegment>& segments, const char* side) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const DiarizedSegment& s = segments[i];
        const std::string where = std::string(side) + " segment " + std::to_string(i) + ": ";
        // Must precede the comparisons below: with NaN they are false, and the segment would slip
        // through.
        if (!std::isfinite(s.startTime) || !std::isfinite(s.endTime)) {
            throw DiarizationScoringError(where + "time is not finite");
        }
        if (s.startTime < 0) throw DiarizationScoringError(where + "start is negative");
        if (s.endTime < s.startTime) throw DiarizationScoringError(where + "ends before it starts");
    }
}

// The frame grid both scorings share.
struct Grid {
    // Number of entries in the three vectors. Entry k stands for the time from k to k + 1
    // resolutions.
    std::int64_t frames = 0;
    // Frames near a reference boundary, left out of both the scoring and the overlap count.
    std::vector<bool> masked;
    std::vector<std::vector<std::int64_t>> reference, hypothesis;  // ids per frame
};

// Rounds down for times from 0 on: 1.25 s at a resolution of 0.5 s lies in frame 2.
std::int64_t frameOf(float time, float resolution) {
    return static_cast<std::int64_t>(std::trunc(time / resolution));
}

void addSpeakers(std::vector<std::vector<std::int64_t>>& perFrame,
                 const std::vector<DiarizedSegment>& segments, float resolution) {
    const auto frames = static_cast<std::int64_t>(perFrame.size());
    for (const DiarizedSegment& s : segments) {
        // The frames are half-open, first to last - 1: 0.5 s to 2 s at 0.5 s covers frames 1, 2
        // and 3. A segment that starts and ends within one frame covers none. Clamping keeps the
        // indices inside the grid.
        const std::int64_t first =
            std::clamp<std::int64_t>(frameOf(s.startTime, resolution), 0, frames);
        const std::int64_t last =
            std::clamp<std::int64_t>(frameOf(s.endTime, resolution), 0, frames);
        for (std::int64_t k = first; k < last; ++k) {
            auto& ids = perFrame[static_cast<std::size_t>(k)];
            // Overlapping segments of the same speaker count once per frame; different speakers
            // are listed side by side.
            if (std::find(ids.begin(), ids.end(), s.speakerId) == ids.end()) {
                ids.push_back(s.speakerId);
            }
        }
    }
}

void fillGrid(Grid& grid, const std::vector<DiarizedSegment>& reference,
              const std::vector<DiarizedSegment>& hypothesis, float collar, float resolution) {
    const auto size = static_cast<std::size_t>(grid.frames);
    grid.masked.assign(size, false);
    if (collar > 0) {
        // The collar is cut to whole frames on either side of a boundary. With a collar of 0.5 s
        // at 0.25 s, c is 2, and a boundary at 1 s (frame 4) masks frames 2 to 5. A collar shorter
        // than one frame masks nothing.
        const std::int64_t c = frameOf(collar, resolution);
        // Hypothesis boundaries get no collar, so the masked region does not depend on the output
        // being scored.
        for (const DiarizedSegment& s : reference) {
            for (std::int64_t boundary :
                 {frameOf(s.startTime, resolution), frameOf(s.endTime, resolution)}) {
                const std::int64_t from = std::max<std::int64_t>(0, boundary - c);
                const std::int64_t to = std::min(boundary + c, grid.frames);
                for (std::int64_t k = from; k < to; ++k)
                    grid.masked[static_cast<std::size_t>(k)] = true;
            }
        }
    }
    grid.reference.resize(size);
    grid.hypothesis.resize(size);
    addSpeakers(grid.reference, reference, resolution);
    addSpeakers(grid.hypothesis, hypothesis, resolution);
}

// What the grid costs a frame: the mask bit, the two per-frame id lists and,
// for a frame some segment covers, the heap block of its first id.
constexpr double gridBytesPerFrame =
    1.0 / 8 + 2 * (sizeof(std::vector<std::int64_t>) + 4 * sizeof(std::int64_t));

// The budget, or half of the memory the system reports where that is less,
// so a long recording at a fine resolution is refused before it exhausts the
// process, and the same input scores alike on every machine large enough.
double gridMemoryLimit() {
    const double budget = static_cast<double>(diarizationGridByteBudget);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // `sysconf` gives -1 for a value it cannot tell; the fixed budget then applies alone.
    if (pages <= 0 || pageSize <= 0) return budget;
    return std::min(budget, 0.5 * static_cast<double>(pages) * static_cast<double>(pageSize));
}

// Decimal gigabytes with one digit, for the error text: 2500000000 bytes read "2.5 GB".
std::string gigabytes(double bytes) {
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, bytes / 1e9, std::chars_format::fixed, 1);
    return std::string(text, written.ptr) + " GB";
}

// Nothing when the grid has no frame.
std::optional<Grid> buildGrid(const std::vector<DiarizedSegment>& reference,
                              const std::vector<DiarizedSegment>& hypothesis, float collar,
                              float resolution) {
    // Stays 0 when there are no segments or they all end at 0; the frame count is then 0 and no
    // grid is built.
    float maxEnd = 0;
    for (const auto* side : {&reference, &hypothesis}) {
        for (const DiarizedSegment& s : *side) maxEnd = std::max(maxEnd, s.endTime);
    }
    // Rounded up so that the last, partly covered frame has an entry: an end at 1.1 s with a
    // resolution of 0.5 s gives 3 frames.
    const float count = std::ceil(maxEnd / resolution);
    // Tested while still a float, since converting an infinite or oversized float to an integer is
    // undefined. A tiny resolution can make the quotient infinite, which also ends here.
    if (count > static_cast<float>(std::int64_t{1} << 31)) {
        throw DiarizationScoringError("the frame grid would have more than 2^31 frames");
    }
    // An estimate made before anything is allocated. Where a vector takes 24 bytes it comes to
    // 112.125 bytes a frame, about 112 MB for a million frames.
    const double needed = static_cast<double>(count) * gridBytesPerFrame;
    if (const double limit = gridMemoryLimit(); needed > limit) {
        throw DiarizationScoringError("the frame grid of " +
                                      std::to_string(static_cast<std::int64_t>(count)) +
                                      " frames would need about " + gigabytes(needed) +
                                      ", more than the " + gigabytes(limit) + " it may take");
    }
    Grid grid;
    grid.frames = static_cast<std::int64_t>(count);
    if (grid.frames <= 0) return std::nullopt;
    // The estimate can pass and the allocation still fail; callers then see the same error type as
    // for a refused grid.
    try {
        fillGrid(grid, reference, hypothesis, collar, resolution);
    } catch (const std::bad_alloc&) {
        throw DiarizationScoringError("the frame grid of " + std::to_string(grid.frames) +
                                      " frames does not fit in the memory left");
    }
    return grid;
}

void checkInputs(const std::vector<DiarizedSegment>& reference,
                 const std::vector<DiarizedSegment>& hypothesis, float collar, float resolution) {
    // The resolution is a divisor throughout, so zero must be kept out. A negative collar is
    // accepted and masks nothing.
    if (!std::isfinite(resolution) || !(resolution > 0)) {
        throw DiarizationScoringError("resolution must be finite and positive");
    }
    if (!std::isfinite(collar)) throw DiarizationScoringError("collar must be finite");
    check(reference, "reference");
    check(hypothesis, "hypothesis");
}

// Sums in double, rounded once: a float sum of a million frames of 1 ms is
// already 1 % off.
struct Sums {
    double totalSpeech = 0, falseAlarm = 0, missedSpeech = 0, confusion = 0;

    DERResult rounded() const {
        return {static_cast<float>(totalSpeech), static_cast<float>(falseAlarm),
                static_cast<float>(missedSpeech), static_cast<float>(confusion)};
    }
};

// Adds up the error times of the unmasked frames. Ids are compared for equality, so the hypothesis
// must already use the reference's speaker ids.
DERResult scored(const std::vector<DiarizedSegment>& reference,
                 const std::vector<DiarizedSegment>& hypothesis, float collar, float resolution) {
    Sums result;
    // Without a reference, all hypothesis speech is false alarm. It is summed from the segment
    // lengths without a grid, so overlapping segments count separately and the collar plays no
    // part.
    if (reference.empty()) {
        for (const DiarizedSegment& s : hypothesis) {
            result.falseAlarm += static_cast<double>(s.endTime) - s.startTime;
        }
        return result.rounded();
    }
    const std::optional<Grid> grid = buildGrid(reference, hypothesis, collar, resolution);
    if (!grid) return result.rounded();
    const double step = resolution;
    for (std::size_t k = 0; k < grid->masked.size(); ++k) {
        if (grid->masked[k]) continue;
        const auto& r = grid->reference[k];
        const auto& h = grid->hypothesis[k];
        if (!r.empty() && !h.empty()) {
            const auto matched =
                static_cast<std::int64_t>(std::count_if(r.begin(), r.end(), [&](std::int64_t id) {
                    return std::find(h.begin(), h.end(), id) != h.end();
                }));
            // Unmatched speakers of the two sides are paired off as confusion, and the surplus is
            // missed speech or false alarm. With reference {1, 2, 3} and hypothesis {1, 4}, one
            // speaker matches, two are left against one, so the frame adds one step of confusion
            // and one of missed speech.
            const auto missR = static_cast<std::int64_t>(r.size()) - matched;
            const auto extraH = static_cast<std::int64_t>(h.size()) - matched;
            const std::int64_t conf = std::min(missR, extraH);
            result.confusion += step * static_cast<double>(conf);
            result.missedSpeech += step * static_cast<double>(missR - conf);
            result.falseAlarm += step * static_cast<double>(extraH - conf);
        } else if (!r.empty()) {
            result.missedSpeech += step * static_cast<double>(r.size());
        } else if (!h.empty()) {
            result.falseAlarm += step * static_cast<double>(h.size());
        }
        // Counted per reference speaker, so a frame with two of them adds two steps. Masked frames
        // were skipped above and add to neither the errors nor the total.
        result.totalSpeech += step * static_cast<double>(r.size());
    }
    return result.rounded();
}

}  // namespace

// Ten fields separated by single spaces, with the channel fixed at 1. `parseRTTM` finds onset,
// duration and label by position, so neither the file name nor the label may contain blanks if the
// line is to be read back.
std::string RTTMSegment::rttmLine() const {
    return "SPEAKER " + filename + " 1 " + threeDecimals(startTime) + " " +
           threeDecimals(duration) + " <NA> <NA> " + speakerLabel + " <NA> <NA>";
}

// Can exceed 1, as false alarm is not bounded by the reference speech. Without reference speech
// the result is 0, whatever the false alarm.
float DERResult::der() const {
    return totalSpeech > 0 ? (falseAlarm + missedSpeech + confusion) / totalSpeech : 0.0f;
}

float DERResult::derPercent() const {
    return totalSpeech > 0 ? (falseAlarm + missedSpeech + confusion) / totalSpeech * 100.0f : 0.0f;
}

// Lines that are not usable SPEAKER entries are skipped without an error. Labels become ids 0, 1,
// 2 and so on in the order they first appear in the text, which need not be the order in time.
std::vector<DiarizedSegment> parseRTTM(std::string_view text) {
    std::vector<DiarizedSegment> segments;
    // `std::less<>` lets the map be searched with a view, without building a string for each line.
    std::map<std::string, std::int64_t, std::less<>> ids;
    std::size_t position = 0;
    // A text ending in a newline gives one more, empty line, which is skipped. After the last line
    // `position` is past the size and the loop ends.
    while (position <= text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(position, end - position));
        position = end + 1;
        if (!line.starts_with("SPEAKER")) continue;
        const std::vector<std::string_view> parts = fields(line);
        // The label is the eighth field, index 7; what follows it is not needed.
        if (parts.size() < 8) continue;
        const std::optional<float> onset = plainDecimal(parts[3]);
        const std::optional<float> duration = plainDecimal(parts[4]);
        // Comes before the label lookup, so a line with a bad time does not use up an id.
        if (!onset || !duration) continue;
        auto found = ids.find(parts[7]);
        if (found == ids.end()) {
            // The size is taken before the insertion, so the first label gets 0.
            found = ids.emplace(std::string(parts[7]), static_cast<std::int64_t>(ids.size())).first;
        }
        segments.push_back({*onset, *onset + *duration, found->second});
    }
    // Stable, so segments that start together keep their order in the text.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    return segments;
}

// Stores a duration in place of the end time. The label "speaker_3" is plain text to `parseRTTM`,
// which numbers speakers afresh, so ids may change on a round trip.
std::vector<RTTMSegment> toRTTM(const std::vector<DiarizedSegment>& segments,
                                const std::string& filename) {
    std::vector<RTTMSegment> out;
    for (const DiarizedSegment& s : segments) {
        out.push_back({filename, s.startTime, s.endTime - s.startTime,
                       "speaker_" + std::to_string(s.speakerId)});
    }
    return out;
}

// Newlines stand between lines, with none after the last; an empty list gives an empty string.
std::string formatRTTM(const std::vector<RTTMSegment>& segments) {
    std::string text;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) text += '\n';
        text += segments[i].rttmLine();
    }
    return text;
}

DERResult computeDER(const std::vector<DiarizedSegment>& reference,
                     const std::vector<DiarizedSegment>& hypothesis, float collar,
                     float resolution) {
    checkInputs(reference, hypothesis, collar, resolution);
    return scored(reference, hypothesis, collar, resolution);
}

DERResult computeDERWithOptimalMapping(const std::vector<DiarizedSegment>& reference,
                                       const std::vector<DiarizedSegment>& hypothesis, float collar,
                                       float resolution) {
    checkInputs(reference, hypothesis, collar, resolution);
    std::set<std::int64_t> referenceIds, hypothesisIds;
    for (const auto& s : reference) referenceIds.insert(s.speakerId);
    for (const auto& s : hypothesis) hypothesisIds.insert(s.speakerId);
    // With one side empty there is nobody to pair, and plain scoring covers the case.
    if (referenceIds.empty() || hypothesisIds.empty()) {
        return scored(reference, hypothesis, collar, resolution);
    }
    // A set iterates in ascending order, so these lists are sorted, which the binary search in
    // `indexOf` depends on. The id looked up must be in the list.
    const std::vector<std::int64_t> refSpeakers(referenceIds.begin(), referenceIds.end());
    const std::vector<std::int64_t> hypSpeakers(hypothesisIds.begin(), hypothesisIds.end());
    auto indexOf = [](const std::vector<std::int64_t>& ids, std::int64_t id) {
        return static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
    };
    // Rows are reference speakers, columns hypothesis speakers. The counts stay 0 when there is no
    // grid.
    std::vector<std::vector<std::int64_t>> overlap(refSpeakers.size(),
                                                   std::vector<std::int64_t>(hypSpeakers.size()));
    if (const std::optional<Grid> grid = buildGrid(reference, hypothesis, collar, resolution)) {
        for (std::size_t k = 0; k < grid->masked.size(); ++k) {
            if (grid->masked[k]) continue;
            for (std::int64_t r : grid->reference[k]) {
                for (std::int64_t h : grid->hypothesis[k]) {
                    // Counts the unmasked frames in which both speakers are active, the same
                    // frames that `scored` will look at. Whole numbers keep the sums exact.
                    ++overlap[indexOf(refSpeakers, r)][indexOf(hypSpeakers, h)];
                }
            }
        }
    }
    const auto assignment = maximumWeightAssignment(overlap);
    // New ids start above those of both sides, so an unpaired speaker cannot match a reference
    // speaker by accident. With reference ids 0, 1 and hypothesis ids 0, 1, 2 the base is 3 and
    // the list starts as 3, 4, 5; if reference 0 takes column 2 and reference 1 column 0, it ends
    // as 1, 4, 0.
    const std::int64_t base = std::max(refSpeakers.back(), hypSpeakers.back()) + 1;
    std::vector<std::int64_t> mapped(hypSpeakers.size());
    for (std::size_t k = 0; k < mapped.size(); ++k) mapped[k] = base + static_cast<std::int64_t>(k);
    for (std::size_t row = 0; row < assignment.size(); ++row) {
        // A pair without common frames may be assigned too; it changes no score, since the two do
        // not meet in a counted frame.
        if (assignment[row]) mapped[*assignment[row]] = refSpeakers[row];
    }
    std::vector<DiarizedSegment> relabelled = hypothesis;
    // The new ids are distinct, so two hypothesis speakers are not merged into one.
    for (DiarizedSegment& s : relabelled) s.speakerId = mapped[indexOf(hypSpeakers, s.speakerId)];
    return scored(reference, relabelled, collar, resolution);
}

// Gives for each row its column, or nothing, so that no column is used twice and the sum of
// weights is largest. It is the Hungarian method with potentials, about n cubed steps. For {{5,
// 4}, {4, 1}} the result is columns 1, 0 with sum 8, where taking the 5 first would reach just 6.
// All rows must be as long as the first.
std::vector<std::optional<std::size_t>> maximumWeightAssignment(
    const std::vector<std::vector<std::int64_t>>& weights) {
    const std::size_t rows = weights.size();
    if (rows == 0) return {};
    const std::size_t columns = weights[0].size();
    std::vector<std::optional<std::size_t>> result(rows);
    if (columns == 0) return result;
    std::int64_t largest = 0;
    for (const auto& row : weights) {
        for (std::int64_t w : row) largest = std::max(largest, w);
    }
    // The problem is padded to a square, so that every row can be given a column.
    const std::size_t n = std::max(rows, columns);
    // Rows and columns from 1; a dummy cell stands for weight 0.
    auto cost = [&](std::size_t i, std::size_t j) {
        // Subtracting from the largest weight turns the search for a maximum into one for a
        // minimum: the weights {{5, 4}, {4, 1}} become the costs {{0, 1}, {1, 4}}.
        return i <= rows && j <= columns ? largest - weights[i - 1][j - 1] : largest;
    };
    constexpr std::int64_t unreached = (std::int64_t{1} << 61) - 1;
    // Potentials of rows and columns. The cost of a cell minus both potentials does not go below 0
    // for the rows handled so far, and it is 0 for the matched cells.
    std::vector<std::int64_t> u(n + 1, 0), v(n + 1, 0);
    // `p[j]` is the row that holds column j, 0 while it is free. `way[j]` is the column before j
    // on the search path. Column 0 is an artificial start that holds the row being added.
    std::vector<std::size_t> p(n + 1, 0), way(n + 1, 0);
    for (std::size_t row = 1; row <= n; ++row) {
        p[0] = row;
        std::size_t j0 = 0;
        // Smallest reduced cost found so far for getting to each column from the columns already
        // visited.
        std::vector<std::int64_t> minv(n + 1, unreached);
        std::vector<bool> used(n + 1, false);
        do {
            used[j0] = true;
            // Following a taken column leads to the row that holds it, which might move to another
            // column.
            const std::size_t i0 = p[j0];
            std::int64_t delta = unreached;
            std::size_t j1 = 0;
            for (std::size_t j = 1; j <= n; ++j) {
                if (used[j]) continue;
                const std::int64_t reduced = cost(i0, j) - u[i0] - v[j];
                if (reduced < minv[j]) {
                    minv[j] = reduced;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            // Shifting the potentials by delta makes the cell leading to the nearest column cost 0
            // and leaves the matched cells at 0. The distances of the unvisited columns shrink by
            // the same amount.
            for (std::size_t j = 0; j <= n; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            // The search goes on from the nearest column until it reaches a free one.
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const std::size_t j1 = way[j0];
            // Walks the path back and moves each row one column along. The last step takes the new
            // row from column 0, so one more row is matched and none has lost its place.
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    // Dummy columns are outside the loop and dummy rows fail the test, so their partners stay
    // without an assignment. With one row and two columns, the column given to dummy row 2 does
    // not appear in the result.
    for (std::size_t j = 1; j <= columns; ++j) {
        if (p[j] >= 1 && p[j] <= rows) result[p[j] - 1] = j - 1;
    }
    return result;
}

}  // namespace ZadidiRIR
