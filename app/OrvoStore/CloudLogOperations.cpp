// The log of requests sent to the AI service, per meeting.

#include "OrvoStore/OrvoStore.h"

namespace OrvoStore {

using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;

// Returns what was really stored: the new row's id is filled in, and the meeting is cleared if it
// no longer exists.
CloudRequestLog OrvoStore::recordCloudRequest(const CloudRequestLog& log) {
    CloudRequestLog stored = log;
    write([&](Connection& c) {
        // A meeting deleted meanwhile keeps no log; the request is still
        // counted, without a meeting.
        if (stored.meetingID &&
            c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {*stored.meetingID}) == 0)
            stored.meetingID.reset();
        c.run(
            "INSERT INTO cloud_requests (meeting_id, kind, sent_at, line_count, char_count, "
            "redactions, meeting_count, model, input_tokens, output_tokens, cost_usd, succeeded) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {stored.meetingID, std::string(rawValue(stored.kind)), stored.sentAt, stored.lineCount,
             stored.charCount, stored.redactions, stored.meetingCount, stored.model,
             stored.inputTokens, stored.outputTokens, stored.costUSD, stored.succeeded});
        // Read inside the same write, because SQLite reports the connection's latest insert and a
        // later one would replace it.
        stored.id = c.lastInsertRowID();
    });
    // Tests the stored copy, not the argument: when the meeting was gone its id has been reset,
    // and no change is announced.
    if (stored.meetingID) notify({StoreChange::cloudLog(*stored.meetingID)});
    return stored;
}

// Gives one meeting's requests, oldest first, with the id settling equal times. Requests stored
// without a meeting never appear, since `=` does not match NULL in SQL.
std::vector<CloudRequestLog> OrvoStore::cloudRequests(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT id, kind, sent_at, line_count, char_count, redactions, meeting_count, model, "
            "input_tokens, output_tokens, cost_usd, succeeded FROM cloud_requests WHERE "
            "meeting_id = ? ORDER BY sent_at, id",
            {meetingID}, [&](const Row& r) {
                CloudRequestLog log;
                // Columns are read by their place in the SELECT, so the list and these indexes
                // must change together. The meeting id is not selected but comes from the
                // argument.
                log.id = r.int_(0);
                log.meetingID = meetingID;
                // A kind this code does not know is read as `ask`, so one odd row does not fail
                // the whole list.
                log.kind =
                    fromRawValue<CloudRequestKind>(r.text(1)).value_or(CloudRequestKind::ask);
                log.sentAt = r.double_(2);
                log.lineCount = r.int_(3);
                log.charCount = r.int_(4);
                log.redactions = r.int_(5);
                log.meetingCount = r.int_(6);
                log.model = r.optionalText(7);
                log.inputTokens = r.optionalInt(8);
                log.outputTokens = r.optionalInt(9);
                log.costUSD = r.optionalDouble(10);
                log.succeeded = r.int_(11) != 0;
                return log;
            });
    });
}

}  // namespace OrvoStore
