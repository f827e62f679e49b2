/*
 * Appends a batch of transcript lines to a meeting and hands back the stored records. Positions
 * continue after the highest seq already stored, and a line that comes without an id gets a
 * generated one. Before generating, the code collects ids that other tables still mention, so a
 * new line cannot take over a citation or edit meant for an earlier one. Everything runs on the
 * caller's connection, which lets the caller put its own checks in the same write.
 */
#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/JSONColumn.h"

#include "OrvoUI/Model/TranscriptLine.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace OrvoStore {
namespace {

// The line ids the meeting names outside its lines: summary citations,
// action items' source lines, paragraph translations and speaker edits.
std::unordered_set<std::string> referencedLineIDs(Connection& c, const std::string& meetingID) {
    std::unordered_set<std::string> ids;
    // Citations hang off summary items, which carry no meeting id in this query, so the join
    // through summaries limits them to this meeting.
    c.forEachRow(
        "SELECT i.citations FROM summary_items i JOIN summaries s ON s.id = i.summary_id WHERE "
        "s.meeting_id = ?",
        {meetingID}, [&](const Row& r) {
            for (auto& citation : JSONColumn::decode<std::vector<CitationRecord>>(r.text(0), {}))
                ids.insert(std::move(citation.lineID));
        });
    c.forEachRow(
        "SELECT source_line_id FROM action_items WHERE meeting_id = ? AND source_line_id IS NOT "
        "NULL",
        {meetingID}, [&](const Row& r) { ids.insert(r.text(0)); });
    c.forEachRow("SELECT first_line_id FROM paragraph_translations WHERE meeting_id = ?",
                 {meetingID}, [&](const Row& r) { ids.insert(r.text(0)); });
    c.forEachRow("SELECT line_ids FROM speaker_aliases WHERE meeting_id = ?", {meetingID},
                 [&](const Row& r) {
                     for (auto& id : JSONColumn::decode<std::vector<std::string>>(r.text(0), {}))
                         ids.insert(std::move(id));
                 });
    return ids;
}

}  // namespace

// Returns one record per input line, in input order. An empty batch returns before any query.
std::vector<LineRecord> OrvoStore::insertLines(Connection& connection, const std::string& meetingID,
                                               const std::vector<NewLine>& lines) {
    std::vector<LineRecord> stored;
    if (lines.empty()) return stored;
    stored.reserve(lines.size());
    // An empty meeting gives 0. If the highest stored seq is 4, the batch starts at 5, even when
    // earlier positions have gaps.
    const std::int64_t first = connection.scalarInt(
        "SELECT coalesce(max(seq) + 1, 0) FROM transcript_lines WHERE meeting_id = ?", {meetingID});

    // Only generated ids need the references; the batch's own ids count as
    // taken so a generated one never collides with a later line.
    std::unordered_set<std::string> taken;
    const bool generates =
        std::any_of(lines.begin(), lines.end(), [](const NewLine& l) { return !l.id; });
    if (generates) {
        taken = referencedLineIDs(connection, meetingID);
        for (const auto& line : lines)
            if (line.id) taken.insert(*line.id);
    }
    // Earlier lines of this batch are already inserted when this runs, so the table query finds
    // their generated ids too.
    const auto inUse = [&](const std::string& id) {
        return taken.contains(id) ||
               connection.scalarInt(
                   "SELECT count(*) FROM transcript_lines WHERE meeting_id = ? AND line_id = ?",
                   {meetingID, id}) > 0;
    };

    std::int64_t nextNumber = first + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const NewLine& line = lines[i];
        const std::int64_t seq = first + static_cast<std::int64_t>(i);
        std::string id;
        if (line.id) {
            id = *line.id;
        } else {
            // Keeps numbers in step with positions: seq 0 gives L-0001. Numbers skipped by a
            // collision are not tried again.
            nextNumber = std::max(nextNumber, seq + 1);
            // In an empty meeting, a batch of one line without id followed by one with L-0001
            // finds L-0001 taken, so the first line becomes L-0002. Four digits is a minimum
            // width: 10000 gives L-10000.
            id = fmt::format("L-{:04d}", nextNumber);
            while (inUse(id)) id = fmt::format("L-{:04d}", ++nextNumber);
            ++nextNumber;
        }
        connection.run(
            "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, end_ms, "
            "speaker_key, track, language, text, search_text, speaker_uid) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)",
            {meetingID, id, seq, line.startMs, line.endMs, line.speakerKey,
             std::string(rawValue(line.track)), std::string(rawValue(line.language)), line.text,
             OrvoUI::Model::plainTextOf(line.text, false), line.speakerUID});
        // The id is moved out only here, after the insert has used it.
        stored.push_back(LineRecord{std::move(id), meetingID, seq, line.startMs, line.endMs,
                                    line.speakerKey, line.track, line.language, line.text, false,
                                    line.speakerUID});
    }
    return stored;
}

}  // namespace OrvoStore
