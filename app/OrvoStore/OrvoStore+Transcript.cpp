/*
 * Numbers a batch of new lines after the meeting's highest stored seq, inserts them in the given
 * order and returns the matching records. The start is read once, so the caller's write
 * transaction must span the whole call to keep other writers from taking the same numbers.
 */
#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/TranscriptLine.h"

#include <fmt/format.h>

namespace OrvoStore {

std::vector<LineRecord> OrvoStore::insertLines(Connection& connection, const std::string& meetingID,
                                               const std::vector<NewLine>& lines) {
    std::vector<LineRecord> stored;
    if (lines.empty()) return stored;
    stored.reserve(lines.size());
    // Without rows max is NULL, and so is NULL + 1, hence 0; a highest seq of 41 gives 42.
    const std::int64_t first = connection.scalarInt(
        "SELECT coalesce(max(seq) + 1, 0) FROM transcript_lines WHERE meeting_id = ?", {meetingID});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const NewLine& line = lines[i];
        const std::int64_t seq = first + static_cast<std::int64_t>(i);
        // Seq 0 becomes L-0001; four digits are a minimum, so seq 9999 becomes L-10000.
        std::string id = line.id ? *line.id : fmt::format("L-{:04d}", seq + 1);
        connection.run(
            "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, end_ms, "
            "speaker_key, track, language, text, search_text, speaker_uid) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)",
            {meetingID, id, seq, line.startMs, line.endMs, line.speakerKey,
             std::string(rawValue(line.track)), std::string(rawValue(line.language)), line.text,
             OrvoUI::Model::plainTextOf(line.text, false), line.speakerUID});
        stored.push_back(LineRecord{std::move(id), meetingID, seq, line.startMs, line.endMs,
                                    line.speakerKey, line.track, line.language, line.text, false,
                                    line.speakerUID});
    }
    return stored;
}

}  // namespace OrvoStore
