/*
 * Inserts folders, meetings and transcript lines through the store's write(), returning the
 * builder each time so that calls can be chained. A meeting has to be added before its lines,
 * because the lines refer to it by id. Line numbers come from a counter the builder keeps for each
 * meeting, and lineID turns such a number into the id that tests expect in results.
 */
#pragma once
// Writes small fixture libraries row by row with plain SQL, so search and
// excerpt tests do not depend on the store's own write operations.

#include "OrvoStore/OrvoStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore::test {

// The defaults describe an unfiled cloud meeting, so a test names only what matters to it. tags
// holds JSON text, not a list.
struct MeetingRow {
    std::string id;
    std::string title;
    double startedAt = 0;
    std::string privacy = "cloud";
    std::optional<std::string> folderID{};
    std::string shortTitle{};
    std::string tags = "[]";
    std::string template_ = "General";
};

class LibraryBuilder {
  public:
    // Keeps a reference, so the store must outlive the builder.
    explicit LibraryBuilder(OrvoStore& store) : store_(store) {}

    LibraryBuilder& folder(const std::string& id) {
        store_.write([&](Connection& c) {
            c.run("INSERT INTO folders (id, name, created_at, updated_at) VALUES (?, ?, 1, 1)",
                  {id, "Folder " + id});
        });
        return *this;
    }

    LibraryBuilder& meeting(const MeetingRow& m) {
        store_.write([&](Connection& c) {
            c.run(
                "INSERT INTO meetings (id, title, short_title, started_at, template, privacy, "
                "tags, folder_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
                {m.id, m.title, m.shortTitle, m.startedAt, m.template_, m.privacy, m.tags,
                 m.folderID});
        });
        return *this;
    }

    // Appends lines with consecutive seq numbers, one second apart.
    LibraryBuilder& lines(const std::string& meetingID, const std::vector<std::string>& texts,
                          const std::string& speakerKey = "s1") {
        store_.write([&](Connection& c) {
            for (const auto& text : texts) {
                // A meeting not seen before starts at 0, and later calls carry on: after two lines
                // the next is L2, starting at 2000 ms.
                const auto seq = next_[meetingID]++;
                // The text is stored unchanged as the search text too, so any markup in it stays
                // searchable.
                c.run(
                    "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, "
                    "speaker_key, track, language, text, search_text) VALUES (?, ?, ?, ?, ?, "
                    "'others', 'EN', ?, ?)",
                    {meetingID, lineID(seq), seq, seq * 1000, speakerKey, text, text});
            }
        });
        return *this;
    }

    static std::string lineID(std::int64_t seq) { return "L" + std::to_string(seq); }

    static std::vector<std::string> ids(std::initializer_list<std::int64_t> seqs) {
        std::vector<std::string> out;
        for (auto s : seqs) out.push_back(lineID(s));
        return out;
    }

  private:
    OrvoStore& store_;
    // Held in memory and not read from the table, so a second builder on the same store would
    // start again at 0.
    std::map<std::string, std::int64_t> next_;
};

}  // namespace OrvoStore::test
