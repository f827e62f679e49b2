// The cached waveform of each meeting, keyed by the files it was made from.

#include "OrvoStore/AudioPaths.h"
#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/WaveformExtractor.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

// Builds one id:size:mtime entry per audio row, in row order, joined by semicolons. Row 7 with
// 4096 bytes modified at second 100 and row 9 with 10 bytes modified at second 200 give
// "7:4096:100;9:10:200". A row whose path does not resolve or whose file cannot be statted adds
// nothing, so a file that appears or disappears changes the key too. An empty result means no file
// was found.
std::string sourceKeyOf(const fs::path& audioRoot, const std::vector<AudioFileRecord>& rows) {
    std::string key;
    for (const auto& row : rows) {
        const auto path = audio_paths::contained(audioRoot, row.relativePath);
        struct stat st {};
        if (!path || ::stat(path->c_str(), &st) != 0) continue;
        if (!key.empty()) key += ';';
        key += std::to_string(row.id) + ":" + std::to_string(st.st_size) + ":" +
               std::to_string(static_cast<std::int64_t>(st.st_mtim.tv_sec));
    }
    return key;
}

}  // namespace

std::string OrvoStore::waveformSourceKey(const std::string& meetingID) {
    return sourceKeyOf(audioRoot(), audioFiles(meetingID, false));
}

// The key is rebuilt from the files on disk at each call and matched in the WHERE clause, so a row
// made from files that have since changed is simply not found.
std::optional<OrvoUI::Model::MeetingWaveform> OrvoStore::cachedWaveform(
    const std::string& meetingID, std::int64_t bins) {
    const auto key = waveformSourceKey(meetingID);
    // Returning before the query keeps a stored waveform from being looked up once none of its
    // audio can be found.
    if (key.empty()) return std::nullopt;
    return read([&](Connection& c) -> std::optional<OrvoUI::Model::MeetingWaveform> {
        const auto rows = c.query(
            "SELECT duration_seconds, peaks FROM waveforms WHERE meeting_id = ? AND bins = ? AND "
            "source_key = ?",
            {meetingID, bins, key}, [](const Row& r) {
                return OrvoUI::Model::MeetingWaveform{
                    JSONColumn::decode<std::vector<double>>(r.text(1), {}), r.double_(0)};
            });
        if (rows.empty()) return std::nullopt;
        return rows.front();
    });
}

std::optional<OrvoUI::Model::MeetingWaveform> OrvoStore::waveform(const std::string& meetingID,
                                                                  std::int64_t bins) {
    if (auto cached = cachedWaveform(meetingID, bins)) return cached;
    const auto rows = audioFiles(meetingID, false);
    // Taken before decoding: if a file changes meanwhile, the row is stored under the old key and
    // the next lookup misses it.
    const auto key = sourceKeyOf(audioRoot(), rows);
    if (key.empty()) return std::nullopt;
    std::vector<fs::path> files;
    for (const auto& row : rows)
        if (auto path = audio_paths::contained(audioRoot(), row.relativePath))
            files.push_back(std::move(*path));
    auto computed = WaveformExtractor::compute(files, bins);
    if (!computed) return std::nullopt;
    // Rounded before both storing and returning, so a fresh result carries the same three-decimal
    // peaks that are encoded for the cache, such as 0.66667 as 0.667.
    for (auto& peak : computed->peaks) peak = WaveformExtractor::roundToThousandths(peak);
    const double t = now();
    write([&](Connection& c) {
        // A meeting deleted while its files were read keeps no waveform.
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {meetingID}) < 1) return;
        c.run(
            "INSERT OR REPLACE INTO waveforms (meeting_id, bins, source_key, duration_seconds, "
            "peaks, created_at) VALUES (?, ?, ?, ?, ?, ?)",
            {meetingID, bins, key, computed->durationSeconds, JSONColumn::encode(computed->peaks),
             t});
    });
    log().info("waveform computed: {} bins, {} file(s)", platform::pub(bins),
               platform::pub(static_cast<std::int64_t>(rows.size())));
    // Returned even when the meeting was gone and nothing was stored.
    return computed;
}

}  // namespace OrvoStore
