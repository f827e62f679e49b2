/*
 * Runs Schema::migrate over real files and compares the result with what a library must have at a
 * given version. A test opens a file with openWriter, migrates it to some version, adds rows,
 * often migrates further, and then reads the catalogue, the row counts or the full-text indexes.
 * The expected objects and columns are pinned at version 14; separate tests check what versions
 * 15, 18 and 19 add. fixturesFor ties these together: it knows the version in which each table
 * arrives, so a row can be written at one version and looked for at another.
 */
#include "OrvoStore/SQLite/Connection.h"
#include "OrvoStore/SQLite/Schema.h"

#include "TestDirs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace OrvoStore::SQLite;

namespace {

fs::path freshFile(const std::string& name) {
    return test::freshDir("schema", name) / "orvo.sqlite";
}

std::unique_ptr<Connection> openWriter(const fs::path& path) {
    auto c = std::make_unique<Connection>(path.string(), false);
    // foreign_keys belongs to the connection, not the file, and SQLite leaves it off by default,
    // so each new connection has to set it; without it the cascades and the missing-parent checks
    // below would do nothing. It is also ignored inside a transaction, so it must come before the
    // migration begins one.
    c->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    return c;
}

// The table and the condition are pasted into the SQL as they are, which lets a condition be an
// expression but means that callers pass fixed text. An empty condition counts the whole table.
std::int64_t count(Connection& c, const std::string& table, const std::string& where = "") {
    return c.scalarInt("SELECT count(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

// One row per table, in the version that created the table; every row hangs
// off meeting m1 so the cascade can be checked against it.
struct Fixture {
    // The lowest schema version at which sql can run; insertFixtures leaves the row out below it.
    std::int64_t version;
    std::string table;
    std::string sql;
};

// clang-format off
std::vector<Fixture> fixturesFor(const std::string& m) {
    // The id is put between quotes without escaping, so it must hold no quote itself. It also goes
    // into ids such as a-m1 and k-m1, which keeps the rows of two meetings apart.
    const std::string q = "'" + m + "'";
    // The order matters with foreign keys on: a meeting comes before the rows that name it, and a
    // summary before its items. People, glossary terms, templates and folders are shared by the
    // meetings, so INSERT OR IGNORE lets a second call pass and still leaves one row. Statements
    // without a column list need the exact number of columns, so they stop working if a later
    // version adds one to that table.
    return {
        {1, "people", "INSERT OR IGNORE INTO people (id, name, initials, created_at, updated_at) VALUES ('p1', 'Ada Byron', 'AB', 1, 1)"},
        {1, "meetings", "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (" + q + ", 'Budget review', 100, 1, 1)"},
        {1, "meeting_participants", "INSERT INTO meeting_participants VALUES (" + q + ", 'p1', 0)"},
        {1, "meeting_speakers", "INSERT INTO meeting_speakers VALUES (" + q + ", 's1', 'p1', 'Ada')"},
        {1, "transcript_lines", "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, track, language, text, search_text) VALUES (" + q + ", 'L-0001', 0, 0, 's1', 'others', 'EN', 'the budget forecast', 'the budget forecast')"},
        {1, "summaries", "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES (" + q + ", 1, 'General', 1)"},
        {1, "summary_items", "INSERT INTO summary_items (summary_id, section_index, section_title, item_index, text) VALUES ((SELECT id FROM summaries WHERE meeting_id = " + q + "), 0, 'Decisions', 0, 'Approve the revenue forecast')"},
        {1, "action_items", "INSERT INTO action_items (id, meeting_id, task, created_at, updated_at) VALUES ('a-" + m + "', " + q + ", 'Send deck', 1, 1)"},
        {1, "glossary_terms", "INSERT OR IGNORE INTO glossary_terms (term, type, updated_at) VALUES ('Kubernetes', 'product', 1)"},
        {1, "templates", "INSERT OR IGNORE INTO templates (name, icon, kind, updated_at) VALUES ('General', 'notes', 'builtin', 1)"},
        {1, "audio_files", "INSERT INTO audio_files (meeting_id, track, relative_path, created_at) VALUES (" + q + ", 'me', '" + m + "/mic-me.m4a', 1)"},
        {2, "line_marks", "INSERT INTO line_marks VALUES (" + q + ", 'L-0001', 'bookmark', 1)"},
        {3, "cloud_requests", "INSERT INTO cloud_requests (meeting_id, kind, sent_at) VALUES (" + q + ", 'ask', 1)"},
        {3, "waveforms", "INSERT INTO waveforms VALUES (" + q + ", 100, 'k', 3.5, '[0.5]', 1)"},
        {4, "folders", "INSERT OR IGNORE INTO folders (id, name, created_at, updated_at) VALUES ('f1', 'Work', 1, 1)"},
        {6, "meeting_roster", "INSERT INTO meeting_roster (meeting_id, speaker_uid, speaker_key) VALUES (" + q + ", 1, 's1')"},
        {7, "speaker_aliases", "INSERT INTO speaker_aliases (meeting_id, kind, to_key, undo, created_at) VALUES (" + q + ", 'merge', 's1', '{}', 1)"},
        {8, "line_translations", "INSERT INTO line_translations VALUES (" + q + ", 'L-0001', 'VI', 'EN', 'key', 'ngân sách', 'm2m', 1)"},
        {8, "paragraph_translations", "INSERT INTO paragraph_translations VALUES (" + q + ", 'L-0001', 'VI', 'span', 'ngân sách', 'm2m', 1)"},
        {9, "summary_documents", "INSERT INTO summary_documents VALUES ((SELECT id FROM summaries WHERE meeting_id = " + q + "), '# Notes', 1)"},
        {9, "summary_upload_proofs", "INSERT INTO summary_upload_proofs VALUES (" + q + ", 'hash', 1)"},
        {10, "knowledge", "INSERT INTO knowledge (id, meeting_id, question, answer, created_at, updated_at) VALUES ('k-" + m + "', " + q + ", 'Who owns hiring?', 'Linh owns hiring', 1, 1)"},
        {11, "meeting_context", "INSERT INTO meeting_context (id, meeting_id, kind, name, body, added_at) VALUES ('c-" + m + "', " + q + ", 'note', 'Agenda', 'body', 1)"},
        {12, "meeting_speaker_hints", "INSERT INTO meeting_speaker_hints VALUES (" + q + ", 1, 2)"},
        {13, "summary_web", "INSERT INTO summary_web (meeting_id, layout, html, created_at, updated_at) VALUES (" + q + ", 'brief', '<p>x</p>', 1, 1)"},
    };
}
// clang-format on

void insertFixtures(Connection& c, const std::string& meeting, std::int64_t upTo) {
    // Going through the list in order keeps parents before children. With upTo 8 the translations
    // go in and summary_documents, which arrives in 9, does not.
    for (const auto& f : fixturesFor(meeting))
        if (f.version <= upTo) c.execute(f.sql);
}

std::int64_t ftsHits(Connection& c, const std::string& table, const std::string& match) {
    // Naming the table itself before MATCH searches all its indexed columns. Several bare words
    // must all occur in a row, in whatever order; text inside double quotes is one phrase.
    return c.scalarInt("SELECT count(*) FROM " + table + " WHERE " + table + " MATCH ?", {match});
}

// Writes a table's columns as one line, so a whole declaration compares as a string. A NOT NULL
// integer with default 0 becomes "position INTEGER nn =0", and the second column of a composite
// key ends in pk2. A table that does not exist gives an empty string, not an error.
std::string columnsOf(Connection& c, const std::string& table) {
    std::string out;
    c.forEachRow("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
                 {table}, [&](const Row& r) {
                     if (!out.empty()) out += "; ";
                     out += r.text(0) + " " + r.text(1);
                     if (r.int_(2)) out += " nn";
                     if (auto d = r.optionalText(3)) out += " =" + *d;
                     if (r.int_(4)) out += " pk" + std::to_string(r.int_(4));
                 });
    return out;
}

}  // namespace

TEST(Schema, NewFileHasTheFullVersion14Objects) {
    auto c = openWriter(freshFile("objects"));
    Schema::migrate(*c, 14);
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 14);

    std::set<std::tuple<std::string, std::string, std::string>> actual;
    c->forEachRow("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'",
                  {}, [&](const Row& r) { actual.emplace(r.text(0), r.text(1), r.text(2)); });

    std::set<std::tuple<std::string, std::string, std::string>> expected;
    for (const char* t : {"people",
                          "meetings",
                          "meeting_participants",
                          "meeting_speakers",
                          "transcript_lines",
                          "summaries",
                          "summary_items",
                          "action_items",
                          "glossary_terms",
                          "templates",
                          "audio_files",
                          "line_marks",
                          "cloud_requests",
                          "waveforms",
                          "folders",
                          "meeting_roster",
                          "speaker_aliases",
                          "line_translations",
                          "paragraph_translations",
                          "summary_documents",
                          "summary_upload_proofs",
                          "knowledge",
                          "meeting_context",
                          "meeting_speaker_hints",
                          "summary_web"})
        expected.emplace("table", t, t);
    ASSERT_EQ(expected.size(), 25u);
    for (const char* fts : {"transcript_fts", "summary_fts", "knowledge_fts"}) {
        expected.emplace("table", fts, fts);
        // fts5 keeps each index in shadow tables of its own. With external content there is no
        // _content table among them, so its appearance would mean that the text is stored twice.
        // Each index thus adds 5 entries, the three together 15.
        for (const char* shadow : {"_data", "_idx", "_docsize", "_config"}) {
            const std::string name = std::string(fts) + shadow;
            expected.emplace("table", name, name);
        }
    }
    const std::vector<std::pair<const char*, const char*>> indexes = {
        {"meetings_by_start", "meetings"},
        {"participants_by_person", "meeting_participants"},
        {"lines_by_meeting", "transcript_lines"},
        {"summary_items_by_summary", "summary_items"},
        {"action_items_by_meeting", "action_items"},
        {"audio_by_meeting", "audio_files"},
        {"cloud_requests_by_meeting", "cloud_requests"},
        {"folders_by_position", "folders"},
        {"meetings_by_folder", "meetings"},
        {"speaker_aliases_by_meeting", "speaker_aliases"},
        {"line_translations_by_key", "line_translations"},
        {"knowledge_by_meeting", "knowledge"},
        {"meeting_context_by_meeting", "meeting_context"},
        {"summary_web_by_meeting", "summary_web"},
    };
    ASSERT_EQ(indexes.size(), 14u);
    for (const auto& [name, table] : indexes) expected.emplace("index", name, table);
    // Each of the three indexes is kept in step by an insert, a delete and an update trigger, 9 in
    // all; the tenth removes the translations of a deleted line.
    const std::vector<std::pair<const char*, const char*>> triggers = {
        {"transcript_lines_ai", "transcript_lines"},
        {"transcript_lines_ad", "transcript_lines"},
        {"transcript_lines_au", "transcript_lines"},
        {"summary_items_ai", "summary_items"},
        {"summary_items_ad", "summary_items"},
        {"summary_items_au", "summary_items"},
        {"transcript_lines_translation_ad", "transcript_lines"},
        {"knowledge_ai", "knowledge"},
        {"knowledge_ad", "knowledge"},
        {"knowledge_au", "knowledge"},
    };
    for (const auto& [name, table] : triggers) expected.emplace("trigger", name, table);
    // Sets compare both ways: an object too many fails as well as a missing one. The expected
    // total is 25 plain tables, 15 for full text, 14 indexes and 10 triggers, 64 in all.
    EXPECT_EQ(actual, expected);

    for (const char* fts : {"transcript_fts", "summary_fts", "knowledge_fts"}) {
        const auto sql = c->query("SELECT sql FROM sqlite_master WHERE name = ?", {fts},
                                  [](const Row& r) { return r.text(0); });
        ASSERT_EQ(sql.size(), 1u);
        EXPECT_NE(sql[0].find("tokenize = 'unicode61 remove_diacritics 2'"), std::string::npos);
        EXPECT_NE(sql[0].find("content = '"), std::string::npos) << "external content";
    }
}

TEST(Schema, ColumnDeclarationsOfEveryTable) {
    auto c = openWriter(freshFile("columns"));
    Schema::migrate(*c, 14);
    // clang-format off
    const std::map<std::string, std::string> expected = {
        {"people", "id TEXT pk1; name TEXT nn; initials TEXT nn; role TEXT nn =''; slot INTEGER nn =1; voice_profile TEXT nn ='No profile'; created_at REAL nn; updated_at REAL nn"},
        {"meetings", "id TEXT pk1; title TEXT nn; short_title TEXT nn =''; started_at REAL nn; duration_seconds INTEGER nn =0; template TEXT nn ='General'; lifecycle TEXT nn ='recording'; privacy TEXT nn ='local'; ai_state TEXT nn ='off'; starred INTEGER nn =0; tags TEXT nn ='[]'; created_at REAL nn; updated_at REAL nn; folder_id TEXT; room_voices TEXT; background_lines INTEGER nn =0; speaker_engine TEXT; speakers_changed_at REAL"},
        {"meeting_participants", "meeting_id TEXT nn pk1; person_id TEXT nn pk2; position INTEGER nn"},
        {"meeting_speakers", "meeting_id TEXT nn pk1; speaker_key TEXT nn pk2; person_id TEXT; display_name TEXT"},
        {"transcript_lines", "rowid INTEGER pk1; meeting_id TEXT nn; line_id TEXT nn; seq INTEGER nn; start_ms INTEGER nn; end_ms INTEGER; speaker_key TEXT nn; track TEXT nn; language TEXT nn; text TEXT nn; search_text TEXT nn; edited INTEGER nn =0; speaker_uid INTEGER"},
        {"summaries", "id INTEGER pk1; meeting_id TEXT nn; version INTEGER nn; template TEXT nn; created_at REAL nn; is_current INTEGER nn =1"},
        {"summary_items", "rowid INTEGER pk1; summary_id INTEGER nn; section_index INTEGER nn; section_title TEXT nn; item_index INTEGER nn; number TEXT; bullet INTEGER nn =0; owner TEXT; text TEXT nn; priority TEXT; edited INTEGER nn =0; citations TEXT nn ='[]'"},
        {"action_items", "id TEXT pk1; meeting_id TEXT nn; task TEXT nn; owner_id TEXT; due_label TEXT nn =''; due_date REAL; priority TEXT nn ='Medium'; status TEXT nn ='To do'; source_line_id TEXT; source_time TEXT nn =''; sync TEXT nn ='Not sent'; external_key TEXT; suggestion TEXT nn ='none'; position INTEGER nn =0; created_at REAL nn; updated_at REAL nn"},
        {"glossary_terms", "term TEXT pk1; type TEXT nn; aliases TEXT nn =''; definition TEXT nn =''; language TEXT nn ='EN'; seen_count INTEGER nn =0; source TEXT nn ='local'; position INTEGER nn =0; updated_at REAL nn"},
        {"templates", "name TEXT pk1; icon TEXT nn; kind TEXT nn; description TEXT nn =''; sections TEXT nn ='[]'; rule TEXT nn =''; position INTEGER nn =0; updated_at REAL nn"},
        {"audio_files", "id INTEGER pk1; meeting_id TEXT nn; track TEXT nn; relative_path TEXT nn; byte_size INTEGER nn =0; duration_seconds REAL nn =0; created_at REAL nn; deleted_at REAL; trash_path TEXT"},
        {"line_marks", "meeting_id TEXT nn pk1; line_id TEXT nn pk2; kind TEXT nn pk3; created_at REAL nn"},
        {"cloud_requests", "id INTEGER pk1; meeting_id TEXT; kind TEXT nn; sent_at REAL nn; line_count INTEGER nn =0; char_count INTEGER nn =0; redactions INTEGER nn =0; meeting_count INTEGER nn =1; model TEXT; input_tokens INTEGER; output_tokens INTEGER; cost_usd REAL; succeeded INTEGER nn =1"},
        {"waveforms", "meeting_id TEXT nn pk1; bins INTEGER nn pk2; source_key TEXT nn; duration_seconds REAL nn; peaks TEXT nn; created_at REAL nn"},
        {"folders", "id TEXT pk1; name TEXT nn; color TEXT; icon TEXT; position INTEGER nn =0; created_at REAL nn; updated_at REAL nn"},
        {"meeting_roster", "meeting_id TEXT nn pk1; speaker_uid INTEGER nn pk2; speaker_key TEXT nn; is_me INTEGER nn =0; me_evidence TEXT; mic_seconds REAL nn =0; system_seconds REAL nn =0; first_seen REAL nn =0; is_background INTEGER nn =0; voice TEXT"},
        {"speaker_aliases", "id INTEGER pk1; meeting_id TEXT nn; kind TEXT nn; from_keys TEXT nn ='[]'; to_key TEXT nn; speaker_uids TEXT nn ='[]'; line_ids TEXT nn ='[]'; undo TEXT nn; created_at REAL nn"},
        {"line_translations", "meeting_id TEXT nn pk1; line_id TEXT nn pk2; target TEXT nn pk3; source_lang TEXT nn; source_key TEXT nn; text TEXT nn; engine TEXT nn; created_at REAL nn"},
        {"paragraph_translations", "meeting_id TEXT nn pk1; first_line_id TEXT nn pk2; target TEXT nn pk3; span_key TEXT nn; text TEXT nn; engine TEXT nn; created_at REAL nn"},
        {"summary_documents", "summary_id INTEGER pk1; markdown TEXT nn; updated_at REAL nn"},
        {"summary_upload_proofs", "meeting_id TEXT pk1; source_hash TEXT nn; uploaded_at REAL nn"},
        {"knowledge", "id TEXT pk1; meeting_id TEXT nn; question TEXT nn; answer TEXT nn; origin TEXT nn ='suggestion'; created_at REAL nn; updated_at REAL nn"},
        {"meeting_context", "id TEXT pk1; meeting_id TEXT nn; kind TEXT nn; name TEXT nn; origin TEXT; body TEXT nn; included INTEGER nn =1; position INTEGER nn =0; added_at REAL nn"},
        {"meeting_speaker_hints", "meeting_id TEXT nn pk1; keep_uid INTEGER nn pk2; drop_uid INTEGER nn pk3"},
        {"summary_web", "id INTEGER pk1; meeting_id TEXT nn; layout TEXT nn; title TEXT nn =''; html TEXT nn; citations TEXT nn ='[]'; created_at REAL nn; updated_at REAL nn; is_current INTEGER nn =1; version INTEGER nn =1"},
    };
    // clang-format on
    for (const auto& [table, columns] : expected) EXPECT_EQ(columnsOf(*c, table), columns) << table;

    // Which tables are WITHOUT ROWID.
    std::set<std::string> withoutRowid;
    c->forEachRow(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table'", {}, [&](const Row& r) {
            // fts5 declares some of its shadow tables WITHOUT ROWID too, so only the tables of the
            // map are looked at. The column listing does not show this property, hence the search
            // in the stored CREATE text.
            if (expected.count(r.text(0)) && r.text(1).find("WITHOUT ROWID") != std::string::npos)
                withoutRowid.insert(r.text(0));
        });
    EXPECT_EQ(withoutRowid,
              (std::set<std::string>{"meeting_participants", "meeting_speakers", "line_marks",
                                     "waveforms", "meeting_roster", "line_translations",
                                     "paragraph_translations", "meeting_speaker_hints"}));
}

TEST(Schema, EveryOlderVersionMigratesKeepingItsRows) {
    for (std::int64_t k = 1; k <= 16; ++k) {
        SCOPED_TRACE("from version " + std::to_string(k));
        const auto path = freshFile("from-v" + std::to_string(k));
        {
            // The older file is written and closed in this block, so the migration below starts
            // from what is on disk, with a new connection, as it would after a program update.
            auto c = openWriter(path);
            Schema::migrate(*c, k);
            ASSERT_EQ(c->scalarInt("PRAGMA user_version"), k);
            insertFixtures(*c, "m1", k);
        }
        auto c = openWriter(path);
        Schema::migrate(*c, Schema::currentVersion);
        EXPECT_EQ(c->scalarInt("PRAGMA user_version"), Schema::currentVersion);
        // A table that existed at k keeps its row; one that arrives later starts empty. From
        // version 8, line_translations has 1 row and summary_documents, new in 9, has 0.
        for (const auto& f : fixturesFor("m1"))
            EXPECT_EQ(count(*c, f.table), f.version <= k ? 1 : 0) << f.table;

        // Lines and summary items written before their full-text tables
        // existed (summary_fts arrives in version 2) are found.
        EXPECT_EQ(ftsHits(*c, "transcript_fts", "budget"), 1);
        EXPECT_EQ(ftsHits(*c, "summary_fts", "revenue"), 1);
        EXPECT_EQ(ftsHits(*c, "knowledge_fts", "hiring"), k >= 10 ? 1 : 0);
        if (k == 13) {
            EXPECT_EQ(c->scalarInt("SELECT version FROM summary_web"), 1);
        }
        // Meetings written before their folded search text existed have it.
        EXPECT_EQ(count(*c, "meetings", "search_folded = 'budget review' || char(31, 31)"), 1);
        // And their titles and tasks are in the trigram indexes.
        EXPECT_EQ(ftsHits(*c, "meetings_trigrams", "\"get rev\""), 1);
        // The match is a phrase that crosses the word boundary in "Send deck" and ignores case.
        // The trigram tokenizer needs at least three characters to find anything, so shorter texts
        // need the other index checked below.
        EXPECT_EQ(ftsHits(*c, "action_items_trigrams", "\"nd DE\""), 1);
        // And in the indexes of their one- and two-character pieces ("dg", "k").
        EXPECT_EQ(ftsHits(*c, "meetings_short_grams", "\"6467\""), 1);
        // A piece is looked up by the hex of its bytes: k is 6b, the last letter of deck; d and g
        // are 64 and 67, a pair inside budget.
        EXPECT_EQ(ftsHits(*c, "action_items_short_grams", "\"6b\""), 1);

        // The migrated file takes the newest rows too.
        insertFixtures(*c, "m2", 14);
        EXPECT_EQ(count(*c, "summary_web"), k >= 13 ? 2 : 1);
    }
}

TEST(Schema, TargetBoundsAndNewerFiles) {
    const auto path = freshFile("bounds");
    auto c = openWriter(path);
    Schema::migrate(*c, 5);
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 5);
    EXPECT_EQ(count(*c, "sqlite_master", "name = 'meeting_roster'"), 0);
    Schema::migrate(*c, 3);  // no downgrade
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 5);
    Schema::migrate(*c, 14);
    const auto objects = count(*c, "sqlite_master");
    Schema::migrate(*c, 14);  // nothing left to run
    // Running the scripts again would fail or add objects; the unchanged count shows that a file
    // already at its target is left as it is.
    EXPECT_EQ(count(*c, "sqlite_master"), objects);

    // Only the number is raised and the objects stay those of 14, so the refusal can rest on
    // nothing but user_version.
    c->execute("PRAGMA user_version = 20");
    try {
        Schema::migrate(*c, 14);
        FAIL() << "a newer file must be refused";
    } catch (const StoreError& error) {
        // The error names 19, the newest version known, and not the 14 asked for: the target
        // limits the migration, but a file counts as newer by what the program supports.
        EXPECT_EQ(error, StoreError::newerSchema(20, 19));
    }
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 20);
    EXPECT_EQ(count(*c, "sqlite_master"), objects);
}

TEST(Schema, Version15KeepsFoldedSearchTextOfMeetings) {
    const auto path = freshFile("folded");
    auto c = openWriter(path);
    // Stops at 14 so that the first three rows are written before the folded column exists, and
    // their text has to come from the migration.
    Schema::migrate(*c, 14);
    auto insert = [&](const std::string& id, const std::string& title,
                      const std::string& shortTitle, const std::string& tags) {
        c->run(
            "INSERT INTO meetings (id, title, short_title, started_at, tags, created_at, "
            "updated_at) VALUES (?, ?, ?, 1, ?, 1, 1)",
            {id, title, shortTitle, tags});
    };
    auto folded = [&](const std::string& id) {
        return c
            ->query("SELECT search_folded FROM meetings WHERE id = ?", {id},
                    [](const Row& r) { return r.text(0); })
            .at(0);
    };
    // Rows of the older version are filled in by the migration...
    insert("m1", "Weekly Café sync", "", R"(["Budget-2025", 7, "ÉTÉ"])");
    // Tags that are not JSON, and in m3 an object instead of an array, must not stop the
    // migration; both count as no tags.
    insert("m2", "Plan", "Short Ö", "not json");
    insert("m3", "Plan", "", R"({"a": "b"})");
    Schema::migrate(*c, 15);
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 15);
    // The text is title, short title and tags, parted by the character 0x1f and folded to lower
    // case without accents. The empty short title leaves two separators side by side, and the
    // number 7 among the tags is dropped. The literal is split because b and e are hex digits:
    // written in one piece, they would be read as part of the escape before them.
    EXPECT_EQ(folded("m1"),
              "weekly cafe sync\x1f\x1f"
              "budget-2025\x1f"
              "ete");
    EXPECT_EQ(folded("m2"), "plan\x1fshort o\x1f");
    EXPECT_EQ(folded("m3"), "plan\x1f\x1f");
    // ...and kept by the triggers after it.
    insert("m4", "Ångström", "", R"(["x"])");
    EXPECT_EQ(folded("m4"), "angstrom\x1f\x1fx");
    c->run("UPDATE meetings SET title = 'Retro', tags = '[\"Ops\"]' WHERE id = 'm1'");
    EXPECT_EQ(folded("m1"), "retro\x1f\x1fops");
    // Each source column has to set off the update by itself; the title, untouched here, stays in
    // the text.
    c->run("UPDATE meetings SET short_title = 'Sync' WHERE id = 'm3'");
    EXPECT_EQ(folded("m3"), "plan\x1fsync\x1f");
    c->run("UPDATE meetings SET starred = 1 WHERE id = 'm4'");
    EXPECT_EQ(folded("m4"), "angstrom\x1f\x1fx");
}

TEST(Schema, Version18AddsTheTranscriptionQueueKeepingEveryMeeting) {
    const auto path = freshFile("queue");
    auto c = openWriter(path);
    Schema::migrate(*c, 17);
    // Both meetings are finished before the queue exists, so the migration must not put them into
    // the new table as if they still waited for a transcript.
    for (const char* id : {"m1", "m2"})
        c->run(
            "INSERT INTO meetings (id, title, started_at, lifecycle, created_at, updated_at) "
            "VALUES (?, 'Plan', 1, 'finished', 1, 1)",
            {std::string(id)});
    EXPECT_EQ(count(*c, "sqlite_master", "name = 'transcription_queue'"), 0);
    Schema::migrate(*c, 18);
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 18);
    EXPECT_EQ(count(*c, "meetings"), 2);
    EXPECT_EQ(columnsOf(*c, "transcription_queue"), "meeting_id TEXT nn pk1; queued_at REAL nn");
    EXPECT_EQ(count(*c, "transcription_queue"), 0) << "no older meeting waits";

    c->run("INSERT INTO transcription_queue (meeting_id, queued_at) VALUES ('m1', 5)");
    EXPECT_THROW(
        c->run("INSERT INTO transcription_queue (meeting_id, queued_at) VALUES ('none', 5)"),
        StoreError)
        << "only a meeting of the library waits";
    c->run("DELETE FROM meetings WHERE id = 'm1'");
    EXPECT_EQ(count(*c, "transcription_queue"), 0) << "a deleted meeting waits no more";
}

// Version 19 changes nothing of a deletion outside a meeting's: its index
// rows and translations go at once. While the connection deletes meetings,
// the indexes' rows become debts, one for each row of each index, and the
// cascade still takes every translation.
TEST(Schema, Version19LeavesIndexRowsToDebtsOnlyWhileMeetingsAreDeleted) {
    const auto path = freshFile("debts");
    auto c = openWriter(path);
    Schema::migrate(*c, 18);
    // Two alike meetings: m1 is deleted the plain way and m2 with the connection's deleting state
    // on, so the two outcomes can be compared in one file.
    for (const std::string m : {"m1", "m2"}) {
        for (const auto& f : fixturesFor(m))
            if (f.version <= 18) c->execute(f.sql);
        // A second line for each meeting makes the number of debts tell rows from meetings:
        // transcript_fts must owe 2 for m2, the other indexes 1.
        c->run(
            "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, "
            "track, language, text, search_text) VALUES (?, 'L-0002', 1, 5, 's1', 'me', 'EN', "
            "'next steps', 'next steps')",
            {m});
        c->run(
            "INSERT OR IGNORE INTO line_translations VALUES (?, ?, 'vi', 'en', 'k', 't', 'e', 1)",
            {m, std::string("L-0002")});
    }
    Schema::migrate(*c);
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 19);
    // The check is a command written as an insert into the column named like the index, and fts5
    // fails it when the index is damaged. Without a rank of 1 an external-content index is
    // examined on its own, not against its table.
    auto healthy = [&] {
        for (const char* index :
             {"transcript_fts", "summary_fts", "meetings_trigrams", "meetings_short_grams",
              "action_items_trigrams", "action_items_short_grams"})
            EXPECT_NO_THROW(c->run(std::string("INSERT INTO ") + index + " (" + index +
                                   ") VALUES ('integrity-check')"))
                << index;
    };

    c->run("DELETE FROM transcript_lines WHERE meeting_id = 'm1' AND line_id = 'L-0002'");
    c->run("DELETE FROM meetings WHERE id = 'm1'");
    EXPECT_EQ(count(*c, "search_index_debts"), 0);
    // Of the 4 translations, two for each meeting, one went with the deleted line and one with the
    // rest of m1.
    EXPECT_EQ(count(*c, "line_translations"), 2) << "m2's two";
    healthy();

    // The state belongs to the connection and lasts until it is cleared, so it is set just around
    // the delete; left on, later deletes would owe their index rows as well.
    c->setDeletingMeetings(true);
    c->run("DELETE FROM meetings WHERE id = 'm2'");
    c->setDeletingMeetings(false);
    EXPECT_EQ(count(*c, "line_translations"), 0);
    EXPECT_EQ(count(*c, "transcript_lines"), 0);
    std::map<std::string, std::int64_t> debts;
    c->forEachRow("SELECT index_name, count(*) FROM search_index_debts GROUP BY index_name", {},
                  [&](const Row& r) { debts[r.text(0)] = r.int_(1); });
    // One debt for each indexed row of m2: its meeting stands in two indexes, its action item in
    // two, its summary item in one, and its two lines in one, 7 debts in all. knowledge_fts is not
    // in the map although m2 has a knowledge row.
    EXPECT_EQ(debts, (std::map<std::string, std::int64_t>{{"action_items_short_grams", 1},
                                                          {"action_items_trigrams", 1},
                                                          {"meetings_short_grams", 1},
                                                          {"meetings_trigrams", 1},
                                                          {"summary_fts", 1},
                                                          {"transcript_fts", 2}}));
    // By now the line is gone from its table, and fts5 needs the indexed text to take an entry out
    // of an external-content index, so the debt has to carry it.
    EXPECT_EQ(count(*c, "search_index_debts",
                    "index_name = 'transcript_fts' AND old_text = "
                    "'next steps'"),
              1)
        << "an external-content index keeps the old text to forget";
    // m1 held the same word and was removed at once, so the one hit is m2's. Counting the hits
    // does not need the deleted content row.
    EXPECT_EQ(count(*c, "transcript_fts", "transcript_fts MATCH 'forecast'"), 1)
        << "the index row waits for the upkeep";
}

TEST(Schema, FailingScriptRollsBackOnlyItsOwnVersion) {
    const auto path = freshFile("rollback");
    auto c = openWriter(path);
    Schema::migrate(*c, 3);
    // Version 4's last statement creates this index name; taking it first
    // makes that statement fail after the script already made its table.
    c->execute("CREATE INDEX meetings_by_folder ON meetings (title)");
    try {
        Schema::migrate(*c, 14);
        FAIL() << "expected the script of version 4 to fail";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sqlite);
        EXPECT_NE(error.code(), 0);
    }
    EXPECT_EQ(c->scalarInt("PRAGMA user_version"), 3);
    EXPECT_EQ(count(*c, "sqlite_master", "name = 'folders'"), 0);
    // SQLite rolls back table changes like data, so the column added to meetings goes together
    // with the new table. If either stayed behind while the version is still 3, a second run of
    // the script would fail on what is already there.
    EXPECT_EQ(columnsOf(*c, "meetings").find("folder_id"), std::string::npos);
    // The connection is not left inside a transaction.
    c->execute("BEGIN IMMEDIATE; COMMIT;");
}

// Starts each test from a version 14 file with two meetings of the same content. Tests that change
// m1 alone read the rows of m2 to see that a trigger or cascade reached no further than it should.
class SchemaRules : public ::testing::Test {
  protected:
    void SetUp() override {
        c = openWriter(freshFile(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        Schema::migrate(*c, 14);
        insertFixtures(*c, "m1", 14);
        insertFixtures(*c, "m2", 14);
    }
    std::unique_ptr<Connection> c;
};

TEST_F(SchemaRules, ConstraintsByTable) {
    const std::string big = std::string(160001, 'x');
    // One statement against the fixture rows and the extended result code it must end with. The
    // pairs around a limit, such as answers of 2000 and 2001, fix it from both sides.
    struct Case {
        std::string name;
        std::string sql;
        std::vector<SQLValue> values;
        int code;  // 0: accepted
    };
    // The summary's id is given out by SQLite, so it is read and not assumed. In the cases below,
    // KUBERNETES collides with Kubernetes while Émile and émile are both taken: the glossary key
    // ignores case for ASCII letters only.
    const auto sumID =
        std::to_string(c->scalarInt("SELECT id FROM summaries WHERE meeting_id = 'm1'"));
    // clang-format off
    const std::vector<Case> cases = {
        {"glossary term differing in ASCII case", "INSERT INTO glossary_terms (term, type, updated_at) VALUES ('KUBERNETES', 't', 1)", {}, SQLITE_CONSTRAINT_PRIMARYKEY},
        {"glossary term differing in accented case", "INSERT INTO glossary_terms (term, type, updated_at) VALUES ('Émile', 't', 1), ('émile', 't', 1)", {}, 0},
        {"markdown of 160001", "UPDATE summary_documents SET markdown = ? WHERE summary_id = " + sumID, {big}, SQLITE_CONSTRAINT_CHECK},
        {"markdown of 160000", "UPDATE summary_documents SET markdown = ? WHERE summary_id = " + sumID, {big.substr(1)}, 0},
        {"html of 120001", "UPDATE summary_web SET html = ? WHERE meeting_id = 'm1'", {std::string(120001, 'h')}, SQLITE_CONSTRAINT_CHECK},
        {"html of 120000", "UPDATE summary_web SET html = ? WHERE meeting_id = 'm1'", {std::string(120000, 'h')}, 0},
        {"answer of 2001", "UPDATE knowledge SET answer = ? WHERE id = 'k-m1'", {std::string(2001, 'a')}, SQLITE_CONSTRAINT_CHECK},
        {"answer of 2000", "UPDATE knowledge SET answer = ? WHERE id = 'k-m1'", {std::string(2000, 'a')}, 0},
        {"empty question", "UPDATE knowledge SET question = '' WHERE id = 'k-m1'", {}, SQLITE_CONSTRAINT_CHECK},
        {"knowledge origin", "UPDATE knowledge SET origin = 'guess' WHERE id = 'k-m1'", {}, SQLITE_CONSTRAINT_CHECK},
        {"knowledge origin typed", "UPDATE knowledge SET origin = 'typed' WHERE id = 'k-m1'", {}, 0},
        {"line mark kind", "INSERT INTO line_marks VALUES ('m1', 'L-0002', 'star', 1)", {}, SQLITE_CONSTRAINT_CHECK},
        {"speaker edit kind", "INSERT INTO speaker_aliases (meeting_id, kind, to_key, undo, created_at) VALUES ('m1', 'rename', 's1', '{}', 1)", {}, SQLITE_CONSTRAINT_CHECK},
        {"context kind", "INSERT INTO meeting_context (id, meeting_id, kind, name, body, added_at) VALUES ('c9', 'm1', 'link', 'n', 'b', 1)", {}, SQLITE_CONSTRAINT_CHECK},
        {"context name of 301", "INSERT INTO meeting_context (id, meeting_id, kind, name, body, added_at) VALUES ('c9', 'm1', 'file', ?, 'b', 1)", {std::string(301, 'n')}, SQLITE_CONSTRAINT_CHECK},
        {"web summary version 3", "UPDATE summary_web SET version = 3 WHERE meeting_id = 'm1'", {}, SQLITE_CONSTRAINT_CHECK},
        {"web summary version 2", "UPDATE summary_web SET version = 2 WHERE meeting_id = 'm1'", {}, 0},
        {"duplicate line id in a meeting", "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, track, language, text, search_text) VALUES ('m1', 'L-0001', 5, 0, 'me', 'me', 'EN', 'x', 'x')", {}, SQLITE_CONSTRAINT_UNIQUE},
        {"line of a missing meeting", "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, track, language, text, search_text) VALUES ('nope', 'L-0001', 0, 0, 'me', 'me', 'EN', 'x', 'x')", {}, SQLITE_CONSTRAINT_FOREIGNKEY},
        {"duplicate summary version", "INSERT INTO summaries (meeting_id, version, template, created_at) VALUES ('m1', 1, 'General', 1)", {}, SQLITE_CONSTRAINT_UNIQUE},
        {"meeting in a missing folder", "UPDATE meetings SET folder_id = 'nope' WHERE id = 'm1'", {}, SQLITE_CONSTRAINT_FOREIGNKEY},
    };
    // clang-format on
    for (const auto& tc : cases) {
        // The savepoint lets even an accepted case be undone, so each statement meets the same
        // fixture rows, whatever ran before it.
        c->execute("SAVEPOINT rule");
        int code = 0;
        try {
            c->run(tc.sql, tc.values);
        } catch (const StoreError& error) {
            code = error.code();
        }
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE ends it. A
        // constraint failure undoes only its own statement, so the savepoint is still there to
        // return to.
        c->execute("ROLLBACK TO rule; RELEASE rule;");
        EXPECT_EQ(code, tc.code) << tc.name;
    }
}

TEST_F(SchemaRules, DeletingALineRemovesItsIndexEntryAndLineTranslations) {
    // A second target language for the same line: the delete has to take each translation of the
    // line, not just one.
    c->run(
        "INSERT INTO line_translations VALUES ('m1', 'L-0001', 'FR', 'EN', 'k2', 'budget', 'm2m', "
        "1)");
    ASSERT_EQ(ftsHits(*c, "transcript_fts", "budget"), 2);
    c->run("DELETE FROM transcript_lines WHERE meeting_id = 'm1' AND line_id = 'L-0001'");
    EXPECT_EQ(ftsHits(*c, "transcript_fts", "budget"), 1);
    EXPECT_EQ(count(*c, "line_translations", "meeting_id = 'm1'"), 0);
    // m2 has a line with the same id L-0001, so the trigger must compare the meeting as well as
    // the line.
    EXPECT_EQ(count(*c, "line_translations", "meeting_id = 'm2'"), 1);
    // A paragraph translation names its first line but is not tied to it, so it outlives that
    // line.
    EXPECT_EQ(count(*c, "paragraph_translations", "meeting_id = 'm1'"), 1);
    // The index matches what the content table holds.
    c->execute("INSERT INTO transcript_fts (transcript_fts, rank) VALUES ('integrity-check', 1)");
}

TEST_F(SchemaRules, UpdatesKeepTheFullTextIndexesInStep) {
    // Only m1 is changed, so afterwards the old word is found once, in m2's line. An index entry
    // left behind would still give 2.
    c->run("UPDATE transcript_lines SET search_text = 'hiring plan' WHERE meeting_id = 'm1'");
    c->run(
        "UPDATE summary_items SET text = 'hiring freeze' WHERE summary_id = (SELECT id FROM "
        "summaries WHERE meeting_id = 'm1')");
    c->run("UPDATE knowledge SET answer = 'Minh decides' WHERE id = 'k-m1'");
    EXPECT_EQ(ftsHits(*c, "transcript_fts", "budget"), 1);
    EXPECT_EQ(ftsHits(*c, "transcript_fts", "hiring"), 1);
    EXPECT_EQ(ftsHits(*c, "summary_fts", "freeze"), 1);
    EXPECT_EQ(ftsHits(*c, "knowledge_fts", "minh"), 1);
    EXPECT_EQ(ftsHits(*c, "knowledge_fts", "linh"), 1);
    // remove_diacritics 2 folds stacked Vietnamese marks.
    c->run("UPDATE transcript_lines SET search_text = 'Ngân sách quý ba' WHERE meeting_id = 'm1'");
    EXPECT_EQ(ftsHits(*c, "transcript_fts", "ngan sach quy"), 1);
    // Rank 1 makes fts5 compare an external-content index with its table, so a trigger that kept
    // the old text or missed the new fails here.
    for (const char* fts : {"transcript_fts", "summary_fts", "knowledge_fts"})
        c->execute(std::string("INSERT INTO ") + fts + " (" + fts +
                   ", rank) VALUES ('integrity-check', 1)");
}

TEST_F(SchemaRules, DeletingAMeetingCascadesToEveryDependentRow) {
    // The delete has to reach rows two steps away as well: summary items and documents hang off
    // the summary, not the meeting. cloud_requests allows a null meeting, yet its row goes with
    // the meeting instead of being unlinked.
    c->run("DELETE FROM meetings WHERE id = 'm1'");
    // Shared rows (people, folders, glossary, templates) stay; every other
    // table keeps only m2's row.
    for (const auto& f : fixturesFor("m1")) EXPECT_EQ(count(*c, f.table), 1) << f.table;
    // Rows removed by a cascade must fire the delete triggers too; otherwise m1's words would
    // still be in the index and give 2 hits instead of 1.
    EXPECT_EQ(ftsHits(*c, "transcript_fts", "budget"), 1);
    EXPECT_EQ(ftsHits(*c, "summary_fts", "revenue"), 1);
    EXPECT_EQ(ftsHits(*c, "knowledge_fts", "hiring"), 1);
    EXPECT_EQ(count(*c, "transcript_lines", "meeting_id = 'm1'"), 0);
}

TEST_F(SchemaRules, DeletingFoldersAndPeopleUnlinks) {
    // Both meetings go into the folder, so its delete has to unlink two rows and remove neither.
    c->run("UPDATE meetings SET folder_id = 'f1'");
    c->run("DELETE FROM folders WHERE id = 'f1'");
    EXPECT_EQ(count(*c, "meetings", "folder_id IS NULL"), 2);
    // The person stands in both meetings. A participant row has that person in its key and goes; a
    // speaker row is keyed by meeting and speaker, so it can stay with person_id cleared.
    c->run("DELETE FROM people WHERE id = 'p1'");
    EXPECT_EQ(count(*c, "meeting_participants"), 0);
    EXPECT_EQ(count(*c, "meeting_speakers"), 2);
    EXPECT_EQ(count(*c, "meeting_speakers", "person_id IS NULL"), 2);
}
