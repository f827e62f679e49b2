// Questions and answers kept with meetings, and the ones handed to an AI
// question as background.

#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TextLimits.h"

namespace OrvoStore {
namespace {

constexpr std::size_t kQuestionLimit = 500;
constexpr std::size_t kAnswerLimit = 2000;

// All three SELECTs that use this list their columns in this order.
KnowledgeRecord knowledgeRow(const Row& r) {
    return KnowledgeRecord{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.double_(5)};
}

}  // namespace

KnowledgeRecord OrvoStore::saveKnowledge(const KnowledgeRecord& note) {
    // Cut to whole characters within the table's count of code points too,
    // so text within the visible limit never fails the table's check.
    auto stored = note;
    stored.question = limitedText(trimmedText(note.question), kQuestionLimit, kQuestionLimit);
    stored.answer = limitedText(trimmedText(note.answer), kAnswerLimit, kAnswerLimit);
    // Tested after trimming, so text of nothing but whitespace is refused too, before anything is
    // written.
    if (stored.question.empty() || stored.answer.empty())
        throw StoreError::notFound("a question and an answer");
    stored.updatedAt = now();
    write([&](Connection& c) {
        // An id already stored updates its row, which keeps its first meeting_id and created_at.
        c.run(
            "INSERT INTO knowledge (id, meeting_id, question, answer, origin, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET question = "
            "excluded.question, answer = excluded.answer, origin = excluded.origin, updated_at = "
            "excluded.updated_at",
            {stored.id, stored.meetingID, stored.question, stored.answer, stored.origin,
             stored.updatedAt, stored.updatedAt});
    });
    notify({StoreChange::knowledge()});
    return stored;
}

// An unknown id deletes nothing, and the change is announced all the same.
void OrvoStore::deleteKnowledge(const std::string& id) {
    write([&](Connection& c) { c.run("DELETE FROM knowledge WHERE id = ?", {id}); });
    notify({StoreChange::knowledge()});
}

std::vector<KnowledgeRecord> OrvoStore::allKnowledge() {
    return read([](Connection& c) {
        return c.query(
            "SELECT id, meeting_id, question, answer, origin, updated_at FROM knowledge ORDER BY "
            "updated_at DESC",
            {}, knowledgeRow);
    });
}

// Gathers two separate lists: the asked meeting's own notes, newest first whatever the question
// says, and notes of other meetings that match the question's words. Without a meeting, the second
// list covers the whole library.
OrvoStore::KnowledgeForQuestion OrvoStore::knowledgeForQuestion(
    std::string_view question, const std::optional<std::string>& meetingID,
    std::int64_t meetingLimit, std::int64_t libraryLimit) {
    // Stopping below 1 matters for negative limits, which SQLite's LIMIT takes as no limit at all.
    const auto query = libraryLimit < 1 ? std::nullopt : anyWordQuery(question);
    return read([&](Connection& c) {
        KnowledgeForQuestion found;
        // A meeting kept from AI gives nothing, not even when it is the one
        // asked about.
        if (meetingID)
            found.meeting = c.query(
                "SELECT k.id, k.meeting_id, k.question, k.answer, k.origin, k.updated_at FROM "
                "knowledge k JOIN meetings m ON m.id = k.meeting_id WHERE k.meeting_id = ? AND "
                "m.privacy = 'cloud' ORDER BY k.updated_at DESC LIMIT ?",
                {*meetingID, meetingLimit}, knowledgeRow);
        // With nothing to search for, the meeting's own notes are still returned.
        if (!query) return found;
        // Values are bound by position, so each one is added in step with its `?`: the query, then
        // the meeting if there is one, then the limit.
        std::vector<SQLValue> values{*query};
        std::string sql =
            "SELECT k.id, k.meeting_id, k.question, k.answer, k.origin, k.updated_at FROM "
            "knowledge_fts JOIN knowledge k ON k.rowid = knowledge_fts.rowid JOIN meetings m ON "
            "m.id = k.meeting_id WHERE knowledge_fts MATCH ? AND m.privacy = 'cloud'";
        if (meetingID) {
            // The asked meeting's notes are in the first list already and would otherwise come
            // twice.
            sql += " AND k.meeting_id <> ?";
            values.emplace_back(*meetingID);
        }
        // bm25 gives better matches lower numbers, so the plain ascending order puts the best
        // first and LIMIT cuts the weakest.
        sql += " ORDER BY bm25(knowledge_fts) LIMIT ?";
        values.emplace_back(libraryLimit);
        found.library = c.query(sql, values, knowledgeRow);
        return found;
    });
}

}  // namespace OrvoStore
