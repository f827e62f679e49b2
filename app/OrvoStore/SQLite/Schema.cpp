#include "OrvoStore/SQLite/Schema.h"

#include "OrvoStore/SQLite/Connection.h"

#include <string>

namespace OrvoStore::SQLite {
namespace {

// Every script only adds: tables, columns, indexes, triggers. Nothing else is
// ever dropped or rewritten (version 19 replaces some triggers, see there), so
// a file at any version holds exactly the objects of that version.

const char* const v1 = R"sql(
CREATE TABLE people (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    initials TEXT NOT NULL,
    role TEXT NOT NULL DEFAULT '',
    slot INTEGER NOT NULL DEFAULT 1,
    voice_profile TEXT NOT NULL DEFAULT 'No profile',
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE TABLE meetings (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    short_title TEXT NOT NULL DEFAULT '',
    started_at REAL NOT NULL,
    duration_seconds INTEGER NOT NULL DEFAULT 0,
    template TEXT NOT NULL DEFAULT 'General',
    lifecycle TEXT NOT NULL DEFAULT 'recording',
    privacy TEXT NOT NULL DEFAULT 'local',
    ai_state TEXT NOT NULL DEFAULT 'off',
    starred INTEGER NOT NULL DEFAULT 0,
    tags TEXT NOT NULL DEFAULT '[]',
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE INDEX meetings_by_start ON meetings (started_at DESC);
CREATE TABLE meeting_participants (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    person_id TEXT NOT NULL REFERENCES people(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (meeting_id, person_id)
) WITHOUT ROWID;
CREATE INDEX participants_by_person ON meeting_participants (person_id);
CREATE TABLE meeting_speakers (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    speaker_key TEXT NOT NULL,
    person_id TEXT REFERENCES people(id) ON DELETE SET NULL,
    display_name TEXT,
    PRIMARY KEY (meeting_id, speaker_key)
) WITHOUT ROWID;
CREATE TABLE transcript_lines (
    rowid INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    line_id TEXT NOT NULL,
    seq INTEGER NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER,
    speaker_key TEXT NOT NULL,
    track TEXT NOT NULL,
    language TEXT NOT NULL,
    text TEXT NOT NULL,
    search_text TEXT NOT NULL,
    edited INTEGER NOT NULL DEFAULT 0,
    UNIQUE (meeting_id, line_id)
);
CREATE INDEX lines_by_meeting ON transcript_lines (meeting_id, seq);
CREATE VIRTUAL TABLE transcript_fts USING fts5(
    search_text,
    content = 'transcript_lines',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER transcript_lines_ai AFTER INSERT ON transcript_lines BEGIN
    INSERT INTO transcript_fts (rowid, search_text) VALUES (new.rowid, new.search_text);
END;
CREATE TRIGGER transcript_lines_ad AFTER DELETE ON transcript_lines BEGIN
    INSERT INTO transcript_fts (transcript_fts, rowid, search_text)
        VALUES ('delete', old.rowid, old.search_text);
END;
CREATE TRIGGER transcript_lines_au AFTER UPDATE OF search_text ON transcript_lines BEGIN
    INSERT INTO transcript_fts (transcript_fts, rowid, search_text)
        VALUES ('delete', old.rowid, old.search_text);
    INSERT INTO transcript_fts (rowid, search_text) VALUES (new.rowid, new.search_text);
END;
CREATE TABLE summaries (
    id INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    version INTEGER NOT NULL,
    template TEXT NOT NULL,
    created_at REAL NOT NULL,
    is_current INTEGER NOT NULL DEFAULT 1,
    UNIQUE (meeting_id, version)
);
CREATE TABLE summary_items (
    rowid INTEGER PRIMARY KEY,
    summary_id INTEGER NOT NULL REFERENCES summaries(id) ON DELETE CASCADE,
    section_index INTEGER NOT NULL,
    section_title TEXT NOT NULL,
    item_index INTEGER NOT NULL,
    number TEXT,
    bullet INTEGER NOT NULL DEFAULT 0,
    owner TEXT,
    text TEXT NOT NULL,
    priority TEXT,
    edited INTEGER NOT NULL DEFAULT 0,
    citations TEXT NOT NULL DEFAULT '[]'
);
CREATE INDEX summary_items_by_summary ON summary_items (summary_id, section_index, item_index);
CREATE TABLE action_items (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    task TEXT NOT NULL,
    owner_id TEXT,
    due_label TEXT NOT NULL DEFAULT '',
    due_date REAL,
    priority TEXT NOT NULL DEFAULT 'Medium',
    status TEXT NOT NULL DEFAULT 'To do',
    source_line_id TEXT,
    source_time TEXT NOT NULL DEFAULT '',
    sync TEXT NOT NULL DEFAULT 'Not sent',
    external_key TEXT,
    suggestion TEXT NOT NULL DEFAULT 'none',
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE INDEX action_items_by_meeting ON action_items (meeting_id, position);
CREATE TABLE glossary_terms (
    term TEXT PRIMARY KEY COLLATE NOCASE,
    type TEXT NOT NULL,
    aliases TEXT NOT NULL DEFAULT '',
    definition TEXT NOT NULL DEFAULT '',
    language TEXT NOT NULL DEFAULT 'EN',
    seen_count INTEGER NOT NULL DEFAULT 0,
    source TEXT NOT NULL DEFAULT 'local',
    position INTEGER NOT NULL DEFAULT 0,
    updated_at REAL NOT NULL
);
CREATE TABLE templates (
    name TEXT PRIMARY KEY,
    icon TEXT NOT NULL,
    kind TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    sections TEXT NOT NULL DEFAULT '[]',
    rule TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL DEFAULT 0,
    updated_at REAL NOT NULL
);
CREATE TABLE audio_files (
    id INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    track TEXT NOT NULL,
    relative_path TEXT NOT NULL,
    byte_size INTEGER NOT NULL DEFAULT 0,
    duration_seconds REAL NOT NULL DEFAULT 0,
    created_at REAL NOT NULL,
    deleted_at REAL,
    trash_path TEXT
);
CREATE INDEX audio_by_meeting ON audio_files (meeting_id);
)sql";

const char* const v2 = R"sql(
CREATE VIRTUAL TABLE summary_fts USING fts5(
    text,
    content = 'summary_items',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER summary_items_ai AFTER INSERT ON summary_items BEGIN
    INSERT INTO summary_fts (rowid, text) VALUES (new.rowid, new.text);
END;
CREATE TRIGGER summary_items_ad AFTER DELETE ON summary_items BEGIN
    INSERT INTO summary_fts (summary_fts, rowid, text) VALUES ('delete', old.rowid, old.text);
END;
CREATE TRIGGER summary_items_au AFTER UPDATE OF text ON summary_items BEGIN
    INSERT INTO summary_fts (summary_fts, rowid, text) VALUES ('delete', old.rowid, old.text);
    INSERT INTO summary_fts (rowid, text) VALUES (new.rowid, new.text);
END;
INSERT INTO summary_fts (summary_fts) VALUES ('rebuild');
CREATE TABLE line_marks (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    line_id TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('bookmark', 'highlight')),
    created_at REAL NOT NULL,
    PRIMARY KEY (meeting_id, line_id, kind)
) WITHOUT ROWID;
)sql";

const char* const v3 = R"sql(
CREATE TABLE cloud_requests (
    id INTEGER PRIMARY KEY,
    meeting_id TEXT REFERENCES meetings(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    sent_at REAL NOT NULL,
    line_count INTEGER NOT NULL DEFAULT 0,
    char_count INTEGER NOT NULL DEFAULT 0,
    redactions INTEGER NOT NULL DEFAULT 0,
    meeting_count INTEGER NOT NULL DEFAULT 1,
    model TEXT,
    input_tokens INTEGER,
    output_tokens INTEGER,
    cost_usd REAL,
    succeeded INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX cloud_requests_by_meeting ON cloud_requests (meeting_id, sent_at);
CREATE TABLE waveforms (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    bins INTEGER NOT NULL,
    source_key TEXT NOT NULL,
    duration_seconds REAL NOT NULL,
    peaks TEXT NOT NULL,
    created_at REAL NOT NULL,
    PRIMARY KEY (meeting_id, bins)
) WITHOUT ROWID;
)sql";

const char* const v4 = R"sql(
CREATE TABLE folders (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    color TEXT,
    icon TEXT,
    position INTEGER NOT NULL DEFAULT 0,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE INDEX folders_by_position ON folders (position, created_at);
ALTER TABLE meetings ADD COLUMN folder_id TEXT REFERENCES folders(id) ON DELETE SET NULL;
CREATE INDEX meetings_by_folder ON meetings (folder_id, started_at DESC);
)sql";

const char* const v5 = R"sql(
ALTER TABLE meetings ADD COLUMN room_voices TEXT;
ALTER TABLE meetings ADD COLUMN background_lines INTEGER NOT NULL DEFAULT 0;
)sql";

const char* const v6 = R"sql(
ALTER TABLE transcript_lines ADD COLUMN speaker_uid INTEGER;
ALTER TABLE meetings ADD COLUMN speaker_engine TEXT;
CREATE TABLE meeting_roster (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    speaker_uid INTEGER NOT NULL,
    speaker_key TEXT NOT NULL,
    is_me INTEGER NOT NULL DEFAULT 0,
    me_evidence TEXT,
    mic_seconds REAL NOT NULL DEFAULT 0,
    system_seconds REAL NOT NULL DEFAULT 0,
    first_seen REAL NOT NULL DEFAULT 0,
    is_background INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (meeting_id, speaker_uid)
) WITHOUT ROWID;
)sql";

const char* const v7 = R"sql(
ALTER TABLE meetings ADD COLUMN speakers_changed_at REAL;
CREATE TABLE speaker_aliases (
    id INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('merge', 'lines')),
    from_keys TEXT NOT NULL DEFAULT '[]',
    to_key TEXT NOT NULL,
    speaker_uids TEXT NOT NULL DEFAULT '[]',
    line_ids TEXT NOT NULL DEFAULT '[]',
    undo TEXT NOT NULL,
    created_at REAL NOT NULL
);
CREATE INDEX speaker_aliases_by_meeting ON speaker_aliases (meeting_id, id);
)sql";

const char* const v8 = R"sql(
CREATE TABLE line_translations (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    line_id TEXT NOT NULL,
    target TEXT NOT NULL,
    source_lang TEXT NOT NULL,
    source_key TEXT NOT NULL,
    text TEXT NOT NULL,
    engine TEXT NOT NULL,
    created_at REAL NOT NULL,
    PRIMARY KEY (meeting_id, line_id, target)
) WITHOUT ROWID;
CREATE INDEX line_translations_by_key ON line_translations (source_key);
CREATE TABLE paragraph_translations (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    first_line_id TEXT NOT NULL,
    target TEXT NOT NULL,
    span_key TEXT NOT NULL,
    text TEXT NOT NULL,
    engine TEXT NOT NULL,
    created_at REAL NOT NULL,
    PRIMARY KEY (meeting_id, first_line_id, target)
) WITHOUT ROWID;
CREATE TRIGGER transcript_lines_translation_ad AFTER DELETE ON transcript_lines BEGIN
    DELETE FROM line_translations WHERE meeting_id = old.meeting_id AND line_id = old.line_id;
END;
)sql";

const char* const v9 = R"sql(
CREATE TABLE summary_documents (
    summary_id INTEGER PRIMARY KEY REFERENCES summaries(id) ON DELETE CASCADE,
    markdown TEXT NOT NULL CHECK(length(markdown) <= 160000),
    updated_at REAL NOT NULL
);
CREATE TABLE summary_upload_proofs (
    meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,
    source_hash TEXT NOT NULL,
    uploaded_at REAL NOT NULL
);
)sql";

const char* const v10 = R"sql(
CREATE TABLE knowledge (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    question TEXT NOT NULL CHECK(length(question) BETWEEN 1 AND 500),
    answer TEXT NOT NULL CHECK(length(answer) BETWEEN 1 AND 2000),
    origin TEXT NOT NULL DEFAULT 'suggestion' CHECK(origin IN ('suggestion','edited','typed')),
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE INDEX knowledge_by_meeting ON knowledge (meeting_id, updated_at DESC);
CREATE VIRTUAL TABLE knowledge_fts USING fts5(
    question,
    answer,
    content = 'knowledge',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER knowledge_ai AFTER INSERT ON knowledge BEGIN
    INSERT INTO knowledge_fts (rowid, question, answer)
        VALUES (new.rowid, new.question, new.answer);
END;
CREATE TRIGGER knowledge_ad AFTER DELETE ON knowledge BEGIN
    INSERT INTO knowledge_fts (knowledge_fts, rowid, question, answer)
        VALUES ('delete', old.rowid, old.question, old.answer);
END;
CREATE TRIGGER knowledge_au AFTER UPDATE ON knowledge BEGIN
    INSERT INTO knowledge_fts (knowledge_fts, rowid, question, answer)
        VALUES ('delete', old.rowid, old.question, old.answer);
    INSERT INTO knowledge_fts (rowid, question, answer)
        VALUES (new.rowid, new.question, new.answer);
END;
)sql";

const char* const v11 = R"sql(
CREATE TABLE meeting_context (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK(kind IN ('note','file')),
    name TEXT NOT NULL CHECK(length(name) BETWEEN 1 AND 300),
    origin TEXT,
    body TEXT NOT NULL,
    included INTEGER NOT NULL DEFAULT 1,
    position INTEGER NOT NULL DEFAULT 0,
    added_at REAL NOT NULL
);
CREATE INDEX meeting_context_by_meeting ON meeting_context (meeting_id, position);
)sql";

const char* const v12 = R"sql(
ALTER TABLE meeting_roster ADD COLUMN voice TEXT;
CREATE TABLE meeting_speaker_hints (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    keep_uid INTEGER NOT NULL,
    drop_uid INTEGER NOT NULL,
    PRIMARY KEY (meeting_id, keep_uid, drop_uid)
) WITHOUT ROWID;
)sql";

const char* const v13 = R"sql(
CREATE TABLE summary_web (
    id INTEGER PRIMARY KEY,
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    layout TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    html TEXT NOT NULL CHECK(length(html) <= 120000),
    citations TEXT NOT NULL DEFAULT '[]',
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL,
    is_current INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX summary_web_by_meeting ON summary_web (meeting_id, is_current);
)sql";

const char* const v14 = R"sql(
ALTER TABLE summary_web ADD COLUMN version INTEGER NOT NULL DEFAULT 1 CHECK(version IN (1, 2));
)sql";

// Library search compares titles, short titles and tags folded (case and
// diacritics); folding them once per change rather than per search keeps a
// search from calling the fold for every meeting. The pieces are joined by
// the unit separator, which a query's own text is checked not to contain.
// The folded search text of the meetings row `row` ("meetings" or "new").
std::string foldedSearchText(const std::string& row) {
    return "orvo_fold(" + row + ".title) || char(31) || orvo_fold(" + row +
           ".short_title) || char(31) ||\n"
           "    coalesce((SELECT group_concat(orvo_fold(t.value), char(31)) FROM json_each(\n"
           "        CASE WHEN json_valid(" +
           row + ".tags) THEN CASE json_type(" + row +
           ".tags)\n"
           "             WHEN 'array' THEN " +
           row +
           ".tags ELSE '[]' END ELSE '[]' END) t\n"
           "        WHERE t.type = 'text'), '')";
}

const std::string v15 =
    "ALTER TABLE meetings ADD COLUMN search_folded TEXT NOT NULL DEFAULT '';\n"
    "UPDATE meetings SET search_folded = " +
    foldedSearchText("meetings") +
    ";\n"
    "CREATE TRIGGER meetings_search_folded_ai AFTER INSERT ON meetings BEGIN\n"
    "    UPDATE meetings SET search_folded = " +
    foldedSearchText("new") +
    " WHERE rowid = new.rowid;\nEND;\n"
    "CREATE TRIGGER meetings_search_folded_au AFTER UPDATE OF title, short_title, tags ON "
    "meetings BEGIN\n"
    "    UPDATE meetings SET search_folded = " +
    foldedSearchText("new") + " WHERE rowid = new.rowid;\nEND;\n";

// Substring searches of titles, short titles, tags and action items (LIKE
// '%text%') cannot use an ordinary index, so each scanned every meeting or
// item, even when nothing matched. A trigram index of the same texts finds
// the few candidates a pattern of three or more characters can match; the
// search still applies its LIKE to them, so its results are unchanged. Each
// index row is keyed by an integer of a table of its own, because the rowids
// of `meetings` and `action_items` (text primary keys) may change when a file
// is vacuumed. `text` is the indexed column's value for the row named by
// `key` of `table` (read from the table, so that the folded column set by
// another trigger of the same statement is seen).
void replaceAll(std::string& in, const std::string& name, const std::string& value) {
    for (std::size_t at = in.find(name); at != std::string::npos;
         at = in.find(name, at + value.size())) {
        in.replace(at, name.size(), value);
    }
}

// An index script with its names filled in: {keys} (the keys table of
// `table`'s text indexes), {index}, {table}, {key} and {text}.
std::string filledIndexScript(std::string script, const std::string& table, const std::string& key,
                              const std::string& text, const std::string& index) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{keys}", table + "_trigram_keys"},
          {"{index}", index},
          {"{table}", table},
          {"{key}", key},
          {"{text}", text}}) {
        replaceAll(script, name, value);
    }
    return script;
}

// What both triggers of a new or edited row run: the index row of `column`
// set to `value` from the table's current text. Both triggers of a new row
// may run in either order, so each one sets the index row afresh. The key is
// added without a conflict clause: an upsert's own would take its place.
std::string indexRowRefresh(const std::string& column, const std::string& value) {
    return R"(
    INSERT INTO {keys} ({key}) SELECT new.{key}
        WHERE NOT EXISTS (SELECT 1 FROM {keys} WHERE {key} = new.{key});
    DELETE FROM {index} WHERE rowid = (SELECT rowid FROM {keys} WHERE {key} = new.{key});
    INSERT INTO {index} (rowid, )" +
           column + ") SELECT k.rowid, " + value + R"( FROM {keys} k
        JOIN {table} t ON t.{key} = k.{key} WHERE k.{key} = new.{key};
)";
}

std::string trigramIndex(const std::string& table, const std::string& key,
                         const std::string& text) {
    std::string script =
        R"(CREATE TABLE {keys} (rowid INTEGER PRIMARY KEY, {key} TEXT NOT NULL UNIQUE);
CREATE VIRTUAL TABLE {index} USING fts5(text, tokenize = 'trigram');
INSERT INTO {keys} ({key}) SELECT {key} FROM {table};
INSERT INTO {index} (rowid, text)
    SELECT k.rowid, t.{text} FROM {keys} k JOIN {table} t ON t.{key} = k.{key};
CREATE TRIGGER {index}_ai AFTER INSERT ON {table} BEGIN{refresh}END;
CREATE TRIGGER {index}_au AFTER UPDATE OF {text} ON {table} BEGIN{refresh}END;
CREATE TRIGGER {index}_ad AFTER DELETE ON {table} BEGIN
    DELETE FROM {index} WHERE rowid = (SELECT rowid FROM {keys} WHERE {key} = old.{key});
    DELETE FROM {keys} WHERE {key} = old.{key};
END;
)";
    replaceAll(script, "{refresh}", indexRowRefresh("text", "t.{text}"));
    return filledIndexScript(script, table, key, text, table + "_trigrams");
}

const std::string v16 =
    trigramIndex("meetings", "id", "search_folded") + trigramIndex("action_items", "id", "task");

// Patterns of one or two characters are below a trigram, so they still
// read every meeting and item. A second index holds each text's distinct
// one- and two-character pieces as tokens (orvo_short_grams); the search
// again applies its LIKE to the candidates. It shares the trigram index's
// keys. Its rows go before the row they index, while the key is sure to
// be there (the trigram index's trigger removes the key after the row).
std::string shortGramIndex(const std::string& table, const std::string& key,
                           const std::string& text) {
    std::string script =
        R"(CREATE VIRTUAL TABLE {index} USING fts5(grams, tokenize = 'ascii', detail = none);
INSERT INTO {index} (rowid, grams)
    SELECT k.rowid, orvo_short_grams(t.{text}) FROM {keys} k JOIN {table} t ON t.{key} = k.{key};
CREATE TRIGGER {index}_ai AFTER INSERT ON {table} BEGIN{refresh}END;
CREATE TRIGGER {index}_au AFTER UPDATE OF {text} ON {table} BEGIN{refresh}END;
CREATE TRIGGER {index}_bd BEFORE DELETE ON {table} BEGIN
    DELETE FROM {index} WHERE rowid = (SELECT rowid FROM {keys} WHERE {key} = old.{key});
END;
)";
    replaceAll(script, "{refresh}", indexRowRefresh("grams", "orvo_short_grams(t.{text})"));
    return filledIndexScript(script, table, key, text, table + "_short_grams");
}

const std::string v17 = shortGramIndex("meetings", "id", "search_folded") +
                        shortGramIndex("action_items", "id", "task");

// Meetings recorded while the speech models were missing wait here for
// their transcript, made from their audio once the models are there; a
// restart finds them again.
const std::string v18 = R"(CREATE TABLE transcription_queue (
    meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,
    queued_at REAL NOT NULL
) WITHOUT ROWID;
)";

// Taking a meeting's rows out of the full-text indexes costs more than
// the rest of its deletion together (each index tokenizes the old text
// again and writes a segment). A deletion may leave that to the writer's
// upkeep: while the connection's orvo_deleting_meetings() is true, the delete
// triggers write what each index must forget to search_index_debts instead
// (the external-content indexes need the old text for it; the others only
// the index row). Until the debts are paid the indexes still hold those
// rows, but a search reaches a row only through its line, item or key, all
// gone. A new row given a rowid that still has a debt pays it first, so
// the old text never mixes with the new one. Each line's own clean-up of
// its translations is left out then too: the meeting's cascade removes
// them all. These triggers replace the delete and insert triggers of
// versions 1, 2, 8, 16 and 17, the only objects a migration ever replaces.
std::string deferredDelete(const std::string& name, const std::string& timing,
                           const std::string& table, const std::string& now,
                           const std::string& debt) {
    return "DROP TRIGGER " + name + ";\nCREATE TRIGGER " + name + " " + timing + " DELETE ON " +
           table + " WHEN NOT orvo_deleting_meetings() BEGIN\n" + now + "END;\nCREATE TRIGGER " +
           name + "_deferred " + timing + " DELETE ON " + table +
           " WHEN orvo_deleting_meetings() BEGIN\n" + debt + "END;\n";
}

// The insert trigger of an external-content index, paying a debt of the
// new rowid before the new text goes in.
std::string payingInsert(const std::string& name, const std::string& table,
                         const std::string& index, const std::string& column) {
    return "DROP TRIGGER " + name + ";\nCREATE TRIGGER " + name + " AFTER INSERT ON " + table +
           " BEGIN\n    INSERT INTO " + index + " (" + index + ", rowid, " + column +
           ")\n        SELECT 'delete', index_rowid, old_text FROM search_index_debts\n"
           "        WHERE index_name = '" +
           index +
           "' AND index_rowid = new.rowid;\n    DELETE FROM search_index_debts WHERE "
           "index_name = '" +
           index + "' AND index_rowid = new.rowid;\n    INSERT INTO " + index + " (rowid, " +
           column + ") VALUES (new.rowid, new." + column + ");\nEND;\n";
}

// The key-table indexes of versions 16 and 17: the index row's debt, with
// the key looked up while it is still there.
std::string keyedDebt(const std::string& index, const std::string& keys, const std::string& key) {
    return "    INSERT INTO search_index_debts (index_name, index_rowid)\n        SELECT '" +
           index + "', rowid FROM " + keys + " WHERE " + key + " = old." + key + ";\n";
}

std::string keyedIndexesDeferred(const std::string& table, const std::string& key) {
    const std::string keys = table + "_trigram_keys";
    const std::string trigrams = table + "_trigrams";
    const std::string grams = table + "_short_grams";
    return deferredDelete(trigrams + "_ad", "AFTER", table,
                          "    DELETE FROM " + trigrams + " WHERE rowid = (SELECT rowid FROM " +
                              keys + " WHERE " + key + " = old." + key + ");\n    DELETE FROM " +
                              keys + " WHERE " + key + " = old." + key + ";\n",
                          keyedDebt(trigrams, keys, key) + "    DELETE FROM " + keys + " WHERE " +
                              key + " = old." + key + ";\n") +
           deferredDelete(grams + "_bd", "BEFORE", table,
                          "    DELETE FROM " + grams + " WHERE rowid = (SELECT rowid FROM " + keys +
                              " WHERE " + key + " = old." + key + ");\n",
                          keyedDebt(grams, keys, key));
}

const std::string v19 =
    R"(CREATE TABLE search_index_debts (
    id INTEGER PRIMARY KEY,
    index_name TEXT NOT NULL,
    index_rowid INTEGER NOT NULL,
    old_text TEXT
);
CREATE INDEX search_index_debts_by_row ON search_index_debts (index_name, index_rowid);
)" +
    deferredDelete("transcript_lines_ad", "AFTER", "transcript_lines",
                   "    INSERT INTO transcript_fts (transcript_fts, rowid, search_text)\n"
                   "        VALUES ('delete', old.rowid, old.search_text);\n",
                   "    INSERT INTO search_index_debts (index_name, index_rowid, old_text)\n"
                   "        VALUES ('transcript_fts', old.rowid, old.search_text);\n") +
    payingInsert("transcript_lines_ai", "transcript_lines", "transcript_fts", "search_text") +
    deferredDelete("summary_items_ad", "AFTER", "summary_items",
                   "    INSERT INTO summary_fts (summary_fts, rowid, text) VALUES ('delete', "
                   "old.rowid, old.text);\n",
                   "    INSERT INTO search_index_debts (index_name, index_rowid, old_text)\n"
                   "        VALUES ('summary_fts', old.rowid, old.text);\n") +
    payingInsert("summary_items_ai", "summary_items", "summary_fts", "text") +
    keyedIndexesDeferred("meetings", "id") + keyedIndexesDeferred("action_items", "id") +
    R"(DROP TRIGGER transcript_lines_translation_ad;
CREATE TRIGGER transcript_lines_translation_ad AFTER DELETE ON transcript_lines
    WHEN NOT orvo_deleting_meetings() BEGIN
    DELETE FROM line_translations WHERE meeting_id = old.meeting_id AND line_id = old.line_id;
END;
)";

}  // namespace

const std::vector<Migration>& Schema::migrations() {
    static const std::vector<Migration> list = {
        {1, v1},   {2, v2},   {3, v3},   {4, v4},   {5, v5},   {6, v6},   {7, v7},
        {8, v8},   {9, v9},   {10, v10}, {11, v11}, {12, v12}, {13, v13}, {14, v14},
        {15, v15}, {16, v16}, {17, v17}, {18, v18}, {19, v19},
    };
    return list;
}

void Schema::migrate(Connection& connection, std::int64_t target) {
    const std::int64_t current = connection.scalarInt("PRAGMA user_version");
    if (current > currentVersion) throw StoreError::newerSchema(current, currentVersion);
    for (const auto& migration : migrations()) {
        if (migration.version <= current || migration.version > target) continue;
        connection.execute("BEGIN IMMEDIATE");
        try {
            connection.execute(migration.script);
            connection.execute("PRAGMA user_version = " + std::to_string(migration.version));
            connection.execute("COMMIT");
        } catch (...) {
            try {
                connection.execute("ROLLBACK");
            } catch (const StoreError&) {
                // The first error is the one worth reporting.
            }
            throw;
        }
    }
}

}  // namespace OrvoStore::SQLite
