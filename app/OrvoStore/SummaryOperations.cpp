// Numbered summary versions of a meeting, one of them current.

#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/JSONColumn.h"

#include <set>

namespace OrvoStore {
namespace {

// The one reader behind the current version and a numbered one.
enum class Which { current, numbered };

// Shared by currentSummary and summary: finds one head row, then rebuilds its sections from the
// flat item rows. Version matters only for Which::numbered; the current lookup ignores it. Returns
// nullopt when no row matches.
std::optional<SummaryRecord> loadSummary(Connection& c, const std::string& meetingID, Which which,
                                         std::int64_t version) {
    // Carries the row id next to the record, because the items are keyed by summary_id and
    // SummaryRecord itself is not given that id.
    struct Head {
        std::int64_t id;
        SummaryRecord record;
    };
    const auto heads =
        which == Which::current
            ? c.query(
                  "SELECT id, version, template, created_at FROM summaries WHERE "
                  "meeting_id = ? AND is_current = 1 LIMIT 1",
                  {meetingID},
                  [&](const Row& r) {
                      return Head{r.int_(0), {meetingID, r.int_(1), r.text(2), r.double_(3), {}}};
                  })
            : c.query(
                  "SELECT id, version, template, created_at FROM summaries WHERE "
                  "meeting_id = ? AND version = ? LIMIT 1",
                  {meetingID, version}, [&](const Row& r) {
                      return Head{r.int_(0), {meetingID, r.int_(1), r.text(2), r.double_(3), {}}};
                  });
    if (heads.empty()) return std::nullopt;
    SummaryRecord record = heads.front().record;
    // Empty at the start, so it differs from the first row's index and that row always opens a
    // section.
    std::optional<std::int64_t> openSection;
    c.forEachRow(
        "SELECT section_index, section_title, number, bullet, owner, text, priority, edited, "
        "citations FROM summary_items WHERE summary_id = ? ORDER BY section_index, item_index",
        {heads.front().id}, [&](const Row& r) {
            // Relies on the ORDER BY: rows of one section arrive together, and a changed index
            // starts the next section. Indexes 0, 0, 1 give two sections, holding two items and
            // one. The title comes from the first row of each section.
            if (openSection != r.int_(0)) {
                openSection = r.int_(0);
                record.sections.push_back({r.text(1), {}});
            }
            record.sections.back().items.push_back(SummaryItemRecord{
                r.optionalText(2), r.int_(3) != 0, r.optionalText(4), r.text(5), r.optionalText(6),
                r.int_(7) != 0, JSONColumn::decode<std::vector<CitationRecord>>(r.text(8), {})});
        });
    return record;
}

}  // namespace

// Runs inside the caller's write and announces nothing itself, so attachSummary can join it with
// its action item changes; callers notify afterwards. Throws notFound before touching any row when
// the meeting does not exist.
SummaryRecord OrvoStore::insertSummary(Connection& c, const std::string& meetingID,
                                       const std::string& templateName,
                                       const std::vector<SummarySectionRecord>& sections,
                                       double now) {
    if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {meetingID}) < 1)
        throw StoreError::notFound("meeting");
    // One above the highest stored number, not the current one: with versions 1 to 3 stored the
    // new one is 4, even if 1 is current. With none stored max is NULL, and coalesce gives 1.
    const auto version = c.scalarInt(
        "SELECT coalesce(max(version) + 1, 1) FROM summaries WHERE meeting_id = ?", {meetingID});
    // Has to come before the insert: afterwards it would clear the new row's flag too. Without it
    // two rows would be current, and the current lookup would pick either of them.
    c.run("UPDATE summaries SET is_current = 0 WHERE meeting_id = ?", {meetingID});
    c.run(
        "INSERT INTO summaries (meeting_id, version, template, created_at, is_current) VALUES (?, "
        "?, ?, ?, 1)",
        {meetingID, version, templateName, now});
    // Read before the items go in, since later inserts on the same connection can replace the last
    // row id.
    const auto summaryID = c.lastInsertRowID();
    // Section and item positions become the stored indexes that loadSummary sorts by. The title is
    // repeated on each item row, so a section reaches the table only through its items.
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& section = sections[s];
        for (std::size_t i = 0; i < section.items.size(); ++i) {
            const auto& item = section.items[i];
            c.run(
                "INSERT INTO summary_items (summary_id, section_index, section_title, item_index, "
                "number, bullet, owner, text, priority, edited, citations) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?)",
                {summaryID, static_cast<std::int64_t>(s), section.title,
                 static_cast<std::int64_t>(i), item.number, item.bullet, item.owner, item.text,
                 item.priority, item.edited, JSONColumn::encode(item.citations)});
        }
    }
    // This changes the meeting's own row as well, which is why both callers announce a meetings
    // change next to the summary one.
    c.run("UPDATE meetings SET ai_state = 'ready', updated_at = ? WHERE id = ?", {now, meetingID});
    return SummaryRecord{meetingID, version, templateName, now, sections};
}

SummaryRecord OrvoStore::saveSummary(const std::string& meetingID, const std::string& templateName,
                                     const std::vector<SummarySectionRecord>& sections) {
    const double t = now();
    auto record = write(
        [&](Connection& c) { return insertSummary(c, meetingID, templateName, sections, t); });
    notify({StoreChange::summary(meetingID), StoreChange::meetings({meetingID})});
    return record;
}

// Stores a new summary version and replaces the meeting's pending suggestions in a single write,
// with one timestamp for both. Suggestions no longer pending are left alone unless an incoming
// item has the same id.
SummaryRecord OrvoStore::attachSummary(const std::string& meetingID,
                                       const std::string& templateName,
                                       const std::vector<SummarySectionRecord>& sections,
                                       const std::vector<ActionItemRecord>& suggestions) {
    const double t = now();
    // The meetings whose action items change.
    std::set<std::string> owners{meetingID};
    auto record = write([&](Connection& c) {
        auto stored = insertSummary(c, meetingID, templateName, sections, t);
        // Must run before the upserts, or it would remove the pending items just stored for this
        // meeting.
        c.run("DELETE FROM action_items WHERE meeting_id = ? AND suggestion = 'pending'",
              {meetingID});
        for (const auto& item : suggestions) {
            // An item taken over from another meeting leaves that one's list.
            for (auto& was : c.query("SELECT meeting_id FROM action_items WHERE id = ?", {item.id},
                                     [](const Row& r) { return r.text(0); }))
                owners.insert(std::move(was));
            // Comes after the lookup above, which needs the meeting id the item had before this
            // write.
            upsertAction(c, item, t);
        }
        return stored;
    });
    // Adds the meetings the items now belong to. When A's summary takes over an item stored under
    // B, owners ends as A and B, and listeners of both reload.
    for (const auto& item : suggestions) owners.insert(item.meetingID);
    // The set yields sorted ids without duplicates, so two changes naming the same meetings
    // compare equal; StoreChange compares its id lists in order.
    notify({StoreChange::summary(meetingID), StoreChange::meetings({meetingID}),
            StoreChange::actionItems(std::vector<std::string>(owners.begin(), owners.end()))});
    return record;
}

std::optional<SummaryRecord> OrvoStore::currentSummary(const std::string& meetingID) {
    return read([&](Connection& c) { return loadSummary(c, meetingID, Which::current, 0); });
}

std::optional<SummaryRecord> OrvoStore::summary(const std::string& meetingID,
                                                std::int64_t version) {
    return read([&](Connection& c) { return loadSummary(c, meetingID, Which::numbered, version); });
}

// Ascending, lowest number first; summaryVersionInfo lists the same versions highest first.
std::vector<std::int64_t> OrvoStore::summaryVersions(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query("SELECT version FROM summaries WHERE meeting_id = ? ORDER BY version",
                       {meetingID}, [](const Row& r) { return r.int_(0); });
    });
}

std::vector<SummaryVersionInfo> OrvoStore::summaryVersionInfo(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT version, created_at, is_current FROM summaries WHERE meeting_id = ? ORDER BY "
            "version DESC",
            {meetingID}, [](const Row& r) {
                return SummaryVersionInfo{r.int_(0), r.double_(1), r.int_(2) != 0};
            });
    });
}

// Only moves the current flag; no version is copied or removed, so a later save still numbers on
// from the highest one.
void OrvoStore::restoreSummary(const std::string& meetingID, std::int64_t version) {
    write([&](Connection& c) {
        // Restoring a number that is not stored would leave no current
        // version at all.
        if (c.scalarInt("SELECT count(*) FROM summaries WHERE meeting_id = ? AND version = ?",
                        {meetingID, version}) < 1)
            throw StoreError::notFound("summary");
        // The comparison yields 1 or 0 for each row, so one statement sets the chosen version and
        // clears the rest: restoring 2 of 3 leaves flags 0, 1, 0.
        c.run("UPDATE summaries SET is_current = (version = ?) WHERE meeting_id = ?",
              {version, meetingID});
    });
    notify({StoreChange::summary(meetingID)});
}

}  // namespace OrvoStore
