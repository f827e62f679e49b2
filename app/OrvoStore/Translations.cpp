// Machine translations of transcript lines and paragraphs, found again by
// position (meeting, line, target) or by content (the source key) across
// the whole library.

#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TranslationKey.h"

#include "OrvoUI/Model/TranslationHash.h"

namespace OrvoStore {

namespace TranslationKey {

std::string source(std::string_view text, std::string_view sourceLanguage, std::string_view target,
                   std::string_view engine) {
    return OrvoUI::Model::TranslationHash::sourceKey(text, sourceLanguage, target, engine);
}

// For target "de" and the lines (a, "Hi") and (b, "Yo") the digest is taken of "de|a", U+001F,
// "Hi", U+001E, "b", U+001F, "Yo". The line ids are part of it, so the same words in other lines
// give another key, unlike the source key. Changing the order or a separator would orphan the keys
// already stored.
std::string span(const std::vector<std::pair<std::string, std::string>>& lines,
                 std::string_view target) {
    std::string composed(target);
    composed += '|';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) composed += '\x1E';
        composed += lines[i].first;
        composed += '\x1F';
        composed += lines[i].second;
    }
    return OrvoUI::Model::TranslationHash::sha256(composed);
}

}  // namespace TranslationKey

namespace {

// Keys bound per lookup statement, well inside SQLite's parameter limit.
constexpr std::size_t kKeysPerStatement = 500;

}  // namespace

void OrvoStore::saveLineTranslations(const std::string& meetingID,
                                     const std::vector<LineTranslationRecord>& translations) {
    if (translations.empty()) return;
    const double t = now();
    write([&](Connection& c) {
        for (const auto& r : translations) {
            // A line the meeting does not hold is skipped by itself; the rest of the batch is
            // still saved.
            if (c.scalarInt(
                    "SELECT count(*) FROM transcript_lines WHERE meeting_id = ? AND line_id = ?",
                    {meetingID, r.lineID}) < 1)
                continue;
            // One row per meeting, line and target: translating a line again replaces its text,
            // key and engine in place, while its translation into another target stays.
            c.run(
                "INSERT INTO line_translations (meeting_id, line_id, target, source_lang, "
                "source_key, text, engine, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON "
                "CONFLICT (meeting_id, line_id, target) DO UPDATE SET source_lang = "
                "excluded.source_lang, source_key = excluded.source_key, text = excluded.text, "
                "engine = excluded.engine, created_at = excluded.created_at",
                {meetingID, r.lineID, r.target, r.sourceLanguage, r.sourceKey, r.text, r.engine,
                 t});
        }
    });
    notify({StoreChange::translations(meetingID)});
}

// Keyed by line id; a line without a translation into this target is simply absent.
std::map<std::string, LineTranslationRecord> OrvoStore::lineTranslations(
    const std::string& meetingID, const std::string& target) {
    return read([&](Connection& c) {
        std::map<std::string, LineTranslationRecord> out;
        c.forEachRow(
            "SELECT line_id, target, source_lang, source_key, text, engine FROM "
            "line_translations WHERE meeting_id = ? AND target = ?",
            {meetingID, target}, [&](const Row& r) {
                // The record is filled by position, so the SELECT list and the record's field
                // order must change together.
                out[r.text(0)] = LineTranslationRecord{r.text(0), r.text(1), r.text(2),
                                                       r.text(3), r.text(4), r.text(5)};
            });
        return out;
    });
}

// Looks the keys up across all meetings. A key without a stored translation is missing from the
// result, which is how the caller learns what is left to translate.
std::map<std::string, std::string> OrvoStore::cachedTranslations(
    const std::set<std::string>& sourceKeys) {
    if (sourceKeys.empty()) return {};
    return read([&](Connection& c) {
        std::map<std::string, std::string> out;
        std::vector<SQLValue> chunk;
        const auto ask = [&] {
            std::string sql =
                "SELECT source_key, text FROM line_translations WHERE source_key IN (";
            // One placeholder per key: three keys give "?,?,?". The keys themselves are bound, not
            // written into the SQL.
            for (std::size_t i = 0; i < chunk.size(); ++i) sql += i == 0 ? "?" : ",?";
            sql += ")";
            // The first row seen for a key wins: any meeting's translation
            // of the same text will do.
            c.forEachRow(sql, chunk, [&](const Row& r) { out.try_emplace(r.text(0), r.text(1)); });
            // Without this the chunk would grow past kKeysPerStatement, the equality test in the
            // loop would not match again, and all later keys would go out in one oversized
            // statement.
            chunk.clear();
        };
        for (const auto& key : sourceKeys) {
            chunk.emplace_back(key);
            if (chunk.size() == kKeysPerStatement) ask();
        }
        // The remainder: 1200 keys are asked as 500, 500 and here 200, while 1000 keys leave
        // nothing to ask.
        if (!chunk.empty()) ask();
        return out;
    });
}

// A paragraph is known by its first line. When lines are added after that one, a new translation
// replaces the old row, and its span_key changes with the lines it was made from.
void OrvoStore::saveParagraphTranslation(const std::string& meetingID,
                                         const ParagraphTranslationRecord& r) {
    const double t = now();
    write([&](Connection& c) {
        c.run(
            "INSERT INTO paragraph_translations (meeting_id, first_line_id, target, span_key, "
            "text, engine, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (meeting_id, "
            "first_line_id, target) DO UPDATE SET span_key = excluded.span_key, text = "
            "excluded.text, engine = excluded.engine, created_at = excluded.created_at",
            {meetingID, r.firstLineID, r.target, r.spanKey, r.text, r.engine, t});
    });
    notify({StoreChange::translations(meetingID)});
}

// Rows come back whether or not their lines have changed since. Comparing each span key with
// TranslationKey::span of the present lines is up to the caller.
std::map<std::string, ParagraphTranslationRecord> OrvoStore::paragraphTranslations(
    const std::string& meetingID, const std::string& target) {
    return read([&](Connection& c) {
        std::map<std::string, ParagraphTranslationRecord> out;
        c.forEachRow(
            "SELECT first_line_id, target, span_key, text, engine FROM paragraph_translations "
            "WHERE meeting_id = ? AND target = ?",
            {meetingID, target}, [&](const Row& r) {
                out[r.text(0)] = ParagraphTranslationRecord{r.text(0), r.text(1), r.text(2),
                                                            r.text(3), r.text(4)};
            });
        return out;
    });
}

// Removes the translations into one target only; those into other targets stay. Without a
// firstLineID no paragraph translation is touched, even if the given lines belong to one.
void OrvoStore::deleteTranslations(const std::string& meetingID,
                                   const std::vector<std::string>& lineIDs,
                                   const std::optional<std::string>& firstLineID,
                                   const std::string& target) {
    write([&](Connection& c) {
        for (const auto& id : lineIDs)
            c.run(
                "DELETE FROM line_translations WHERE meeting_id = ? AND line_id = ? AND target = ?",
                {meetingID, id, target});
        if (firstLineID)
            c.run(
                "DELETE FROM paragraph_translations WHERE meeting_id = ? AND first_line_id = ? AND "
                "target = ?",
                {meetingID, *firstLineID, target});
    });
    notify({StoreChange::translations(meetingID)});
}

void OrvoStore::deleteAllTranslations() {
    const auto translated = write([](Connection& c) {
        // Read before the deletes, since afterwards nothing tells which meetings had translations.
        // UNION drops duplicates, so a meeting with both line and paragraph translations is
        // announced once.
        auto meetings = c.query(
            "SELECT meeting_id FROM line_translations UNION SELECT meeting_id FROM "
            "paragraph_translations",
            {}, [](const Row& r) { return r.text(0); });
        c.run("DELETE FROM line_translations");
        c.run("DELETE FROM paragraph_translations");
        return meetings;
    });
    std::vector<StoreChange> changes;
    changes.reserve(translated.size());
    for (const auto& meetingID : translated)
        changes.push_back(StoreChange::translations(meetingID));
    notify(changes);
}

OrvoStore::TranslationStorage OrvoStore::translationStorage() {
    return read([](Connection& c) {
        TranslationStorage storage;
        // Bytes, not characters: the settings show the figure as a size.
        for (const char* sql :
             {"SELECT count(*), coalesce(sum(length(CAST(text AS BLOB))), 0) FROM "
              "line_translations",
              "SELECT count(*), coalesce(sum(length(CAST(text AS BLOB))), 0) FROM "
              "paragraph_translations"})
            c.forEachRow(sql, {}, [&](const Row& r) {
                // Both tables add to the same totals: three line rows of 40 bytes altogether and
                // one paragraph row of 100 add 4 to the count and 140 to the bytes. The coalesce
                // is there because a sum over an empty table is NULL, not 0.
                storage.count += r.int_(0);
                storage.bytes += r.int_(1);
            });
        return storage;
    });
}

}  // namespace OrvoStore
