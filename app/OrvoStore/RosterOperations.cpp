// The speaker roster of a meeting, its declined merge hints, and where a
// speaker was heard.

#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/JSONColumn.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

namespace OrvoStore {

using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::SpeakerPair;
using OrvoUI::Model::SpeakerPairSet;
using OrvoUI::Model::SpeakerPresence;

namespace {

// Tested on the bits so no floating-point mode can hide a NaN.
bool isFinite(float value) {
    // An exponent of all ones means infinity or NaN. 1.0f has the bits 0x3f800000 and passes;
    // infinity is 0x7f800000, equals the mask and fails.
    return (std::bit_cast<std::uint32_t>(value) & 0x7f80'0000u) != 0x7f80'0000u;
}

}  // namespace

// Writes the voice as a JSON array, so {0.5, -2} becomes "[0.5,-2]". An absent or empty voice, or
// one with a single infinity or NaN, gives nullopt, which writeRoster hands on as the row's voice
// value. JSON has no spelling for those numbers, so one bad value drops the whole voice rather
// than shifting the positions of the others.
std::optional<std::string> OrvoStore::encodeVoice(const std::optional<std::vector<float>>& voice) {
    if (!voice || voice->empty()) return std::nullopt;
    if (!std::all_of(voice->begin(), voice->end(), isFinite)) return std::nullopt;
    std::string out = "[";
    char buffer[32];
    for (std::size_t i = 0; i < voice->size(); ++i) {
        if (i) out += ',';
        // Shortest form that reads back as the same float.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, (*voice)[i]);
        if (error != std::errc()) return std::nullopt;
        out.append(buffer, end);
    }
    out += ']';
    return out;
}

// Reads back what encodeVoice wrote and also accepts white space between the parts. Any failure
// gives nullopt for the whole voice, never a shortened list. The text "[]" gives an empty list,
// not nullopt.
std::optional<std::vector<float>> OrvoStore::decodeVoice(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The JSON parser checks the shape; each number is then read straight
    // into a float, because going through a double could round twice.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    // With exceptions turned off, malformed text comes back as a discarded value, so a damaged
    // column does not make roster throw.
    if (j.is_discarded() || !json_column::hasShape<std::vector<double>>(j)) return std::nullopt;
    std::vector<float> out;
    out.reserve(j.size());
    std::string_view rest(*text);
    // Walks the original text beside the parsed array, whose size says how many numbers to expect.
    // For "[0.5, -2]" it drops "[", reads 0.5, skips past the comma and the space, reads -2 and
    // ends after "]". This works only because the shape check has already ruled out nested arrays
    // and strings.
    rest.remove_prefix(rest.find('[') + 1);
    for (std::size_t i = 0; i < j.size(); ++i) {
        // from_chars does not skip leading white space itself, so it has to be removed first.
        const auto start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        float value = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // A number such as 1e60 passes the JSON check as a double but is out of range for a float,
        // and is rejected here.
        if (error != std::errc() || !isFinite(value)) return std::nullopt;
        out.push_back(value);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        const auto next = rest.find_first_of(",]");
        if (next == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(next + 1);
    }
    return out;
}

void OrvoStore::writeRoster(Connection& c, const std::string& meetingID,
                            const std::vector<MeetingSpeakerInfo>& roster, SpeakerEngine engine,
                            double now) {
    // The given roster replaces the stored one completely, so an empty roster leaves the meeting
    // without rows. The delete and the inserts belong together; this method opens no transaction
    // itself and relies on its caller for that, as setRoster does by calling it inside write.
    c.run("DELETE FROM meeting_roster WHERE meeting_id = ?", {meetingID});
    for (const auto& info : roster)
        c.run(
            "INSERT OR REPLACE INTO meeting_roster (meeting_id, speaker_uid, speaker_key, "
            "is_me, me_evidence, mic_seconds, system_seconds, first_seen, is_background, "
            "voice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {meetingID, info.uid, info.key, info.isMe, info.meEvidence, info.micSeconds,
             info.systemSeconds, info.firstSeen, info.isBackground, encodeVoice(info.voice)});
    c.run("UPDATE meetings SET speaker_engine = ?, updated_at = ? WHERE id = ?",
          {std::string(rawValue(engine)), now, meetingID});
}

void OrvoStore::setRoster(const std::string& meetingID,
                          const std::vector<MeetingSpeakerInfo>& roster, SpeakerEngine engine) {
    const double t = now();
    // If write throws, notify below is not reached, so listeners hear only of a roster that was
    // stored.
    write([&](Connection& c) { writeRoster(c, meetingID, roster, engine, t); });
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID})});
}

std::vector<MeetingSpeakerInfo> OrvoStore::roster(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT speaker_key, speaker_uid, is_me, me_evidence, mic_seconds, system_seconds, "
            "first_seen, is_background, voice FROM meeting_roster WHERE meeting_id = ? ORDER BY "
            "speaker_uid",
            {meetingID}, [](const Row& r) {
                // The values are matched by position, so the SELECT's column order must follow the
                // field order of MeetingSpeakerInfo: key before uid, unlike the INSERT in
                // writeRoster. A voice that cannot be decoded becomes absent and its row is still
                // returned.
                return MeetingSpeakerInfo{
                    r.text(0),         r.int_(1),      r.int_(2) != 0,
                    r.optionalText(3), r.double_(4),   r.double_(5),
                    r.double_(6),      r.int_(7) != 0, decodeVoice(r.optionalText(8))};
            });
    });
}

SpeakerPairSet OrvoStore::declinedSpeakerHints(const std::string& meetingID) {
    return read([&](Connection& c) {
        SpeakerPairSet out;
        c.forEachRow("SELECT keep_uid, drop_uid FROM meeting_speaker_hints WHERE meeting_id = ?",
                     {meetingID}, [&](const Row& r) {
                         out.insert({r.int_(0), r.int_(1)});
                     });
        return out;
    });
}

void OrvoStore::declineSpeakerHint(const std::string& meetingID, SpeakerPair pair) {
    write([&](Connection& c) {
        // Said so, rather than left to the foreign key's bare constraint error.
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {meetingID}) == 0)
            throw StoreError::notFound("meeting");
        // Declining the same pair again is ignored, so callers need not check first.
        c.run(
            "INSERT OR IGNORE INTO meeting_speaker_hints (meeting_id, keep_uid, drop_uid) VALUES "
            "(?, ?, ?)",
            {meetingID, pair.keep, pair.drop});
    });
}

void OrvoStore::clearSpeakerHint(const std::string& meetingID, SpeakerPair pair) {
    write([&](Connection& c) {
        // The pair has a direction: clearing keep 3, drop 5 leaves a stored keep 5, drop 3 in
        // place. Clearing a pair that is not stored changes nothing.
        c.run(
            "DELETE FROM meeting_speaker_hints WHERE meeting_id = ? AND keep_uid = ? AND drop_uid "
            "= ?",
            {meetingID, pair.keep, pair.drop});
    });
}

std::optional<SpeakerPresence> OrvoStore::speakerPresence(const std::string& meetingID,
                                                          const std::string& speakerID) {
    if (speakerID == "me") return std::nullopt;
    return read([&](Connection& c) -> std::optional<SpeakerPresence> {
        // The argument may be a speaker key or a person's ID, so it is looked up as a key itself,
        // together with each key of this meeting assigned to that person.
        std::set<std::string> keys{speakerID};
        c.forEachRow(
            "SELECT speaker_key FROM meeting_speakers WHERE meeting_id = ? AND person_id = ?",
            {meetingID, speakerID}, [&](const Row& r) { keys.insert(r.text(0)); });
        keys.erase("me");
        if (keys.empty()) return std::nullopt;
        // Two keys give "?, ?" and three values, the meeting ID first. Both queries below share
        // this list and these values, so the meeting must stay the first parameter in each.
        std::string placeholders;
        std::vector<SQLValue> values{meetingID};
        for (const auto& key : keys) {  // ascending, as std::set keeps them
            placeholders += placeholders.empty() ? "?" : ", ?";
            values.emplace_back(key);
        }
        struct Sums {
            double mic = 0, system = 0;
            std::int64_t rows = 0;
        };
        const auto sums = c.query(
            "SELECT coalesce(sum(mic_seconds), 0), coalesce(sum(system_seconds), 0), count(*) "
            "FROM meeting_roster WHERE meeting_id = ? AND speaker_key IN (" +
                placeholders + ")",
            values, [](const Row& r) {
                return Sums{r.double_(0), r.double_(1), r.int_(2)};
            });
        // The sums are 0 both for silent speakers and for no rows at all, so the row count
        // decides. Roster rows win even with zero seconds; the transcript's tracks are used only
        // when the roster has none of these keys.
        if (!sums.empty() && sums.front().rows > 0)
            return OrvoUI::Model::presenceFromSeconds(sums.front().mic, sums.front().system);
        std::set<Track> tracks;
        c.forEachRow(
            "SELECT DISTINCT track FROM transcript_lines WHERE meeting_id = ? AND "
            "speaker_key IN (" +
                placeholders + ")",
            values, [&](const Row& r) {
                // A stored track text that matches no known value is skipped rather than failing
                // the lookup.
                if (auto track = fromRawValue<Track>(r.text(0))) tracks.insert(*track);
            });
        return OrvoUI::Model::presenceFromTracks(tracks);
    });
}

}  // namespace OrvoStore
