// The edited Markdown document of a summary version, and the proof of what
// transcript context the AI service last saw for a meeting.

#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TextLimits.h"

#include "OrvoUI/Model/SummaryDocument.h"

namespace OrvoStore {

std::optional<std::string> OrvoStore::summaryMarkdown(const std::string& meetingID) {
    return read([&](Connection& c) -> std::optional<std::string> {
        auto rows = c.query(
            "SELECT d.markdown FROM summary_documents d JOIN summaries s ON s.id = d.summary_id "
            "WHERE s.meeting_id = ? AND s.is_current = 1 LIMIT 1",
            {meetingID}, [](const Row& r) { return r.text(0); });
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

void OrvoStore::saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID,
                                    std::optional<std::int64_t> version) {
    if (!OrvoUI::Model::SummaryDocument::isSafe(markdown))
        throw StoreError::notFound("valid summary document");
    // The safety check counts characters as the user sees them, the table
    // counts code points: a text of many combining marks is cut at the last
    // whole character that fits rather than failing the table's check.
    const auto text = limitedText(markdown, OrvoUI::Model::SummaryDocument::maximumCharacters,
                                  OrvoUI::Model::SummaryDocument::maximumCharacters);
    const double t = now();
    write([&](Connection& c) {
        const auto id = [](const Row& r) { return r.int_(0); };
        const auto ids =
            version
                ? c.query("SELECT id FROM summaries WHERE meeting_id = ? AND version = ? LIMIT 1",
                          {meetingID, *version}, id)
                : c.query(
                      "SELECT id FROM summaries WHERE meeting_id = ? AND is_current = 1 LIMIT 1",
                      {meetingID}, id);
        if (ids.empty()) throw StoreError::notFound("summary");
        c.run(
            "INSERT INTO summary_documents (summary_id, markdown, updated_at) VALUES (?, ?, ?) ON "
            "CONFLICT(summary_id) DO UPDATE SET markdown = excluded.markdown, updated_at = "
            "excluded.updated_at",
            {ids.front(), text, t});
    });
    notify({StoreChange::summary(meetingID)});
}

void OrvoStore::rememberCloudContext(const std::string& meetingID, const std::string& hash) {
    const double t = now();
    write([&](Connection& c) {
        c.run(
            "INSERT INTO summary_upload_proofs (meeting_id, source_hash, uploaded_at) VALUES (?, "
            "?, ?) ON CONFLICT(meeting_id) DO UPDATE SET source_hash = excluded.source_hash, "
            "uploaded_at = excluded.uploaded_at",
            {meetingID, hash, t});
    });
}

std::optional<std::string> OrvoStore::cloudContextHash(const std::string& meetingID) {
    return read([&](Connection& c) -> std::optional<std::string> {
        auto rows = c.query("SELECT source_hash FROM summary_upload_proofs WHERE meeting_id = ?",
                            {meetingID}, [](const Row& r) { return r.text(0); });
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

}  // namespace OrvoStore
