// The three user-ordered lists beside the meetings: action items of every
// meeting, the glossary and the summary templates. New entries go to the end
// of their whole table; an update keeps an entry's place.

#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"

#include <iterator>
#include <set>

namespace OrvoStore {
namespace {

// The order is fixed: actionRow reads these thirteen columns by number, 0 to 12, and
// placedActionItems adds the position behind them as column 13. A column put in the middle shifts
// every number after it.
constexpr const char* kActionColumns =
    "id, meeting_id, task, owner_id, due_label, due_date, priority, status, source_line_id, "
    "source_time, sync, external_key, suggestion";

// Texts written by another version read as the defaults.
ActionItemRecord actionRow(const Row& r) {
    return ActionItemRecord{
        r.text(0),
        r.text(1),
        r.text(2),
        r.optionalText(3),
        r.text(4),
        r.optionalDouble(5),
        fromRawValue<Priority>(r.text(6)).value_or(Priority::medium),
        fromRawValue<ActionStatus>(r.text(7)).value_or(ActionStatus::todo),
        r.optionalText(8),
        r.text(9),
        fromRawValue<SyncState>(r.text(10)).value_or(SyncState::notSent),
        r.optionalText(11),
        fromRawValue<SuggestionState>(r.text(12)).value_or(SuggestionState::none)};
}

// Enums are stored as their raw text, the form that actionRow turns back with fromRawValue.
template <class E>
SQLValue stored(E value) {
    return SQLValue(std::string(rawValue(value)));
}

// The meeting an action item belongs to, none when there is no such item.
std::optional<std::string> actionMeeting(Connection& c, const std::string& id) {
    auto rows = c.query("SELECT meeting_id FROM action_items WHERE id = ?", {id},
                        [](const Row& r) { return r.text(0); });
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// One literal statement as its own write, then its announcement.
void runAndAnnounce(OrvoStore& store, const char* sql, const std::vector<SQLValue>& values,
                    StoreChange change) {
    // A write that throws leaves the function here, so no change is announced that was not made.
    store.write([&](Connection& c) { c.run(sql, values); });
    store.notify({std::move(change)});
}

// One literal statement on one action item as its own write, then the
// item's meeting announced, read in the same write so a listener reads that
// meeting's items alone.
void runOnAction(OrvoStore& store, const std::string& id, const char* sql,
                 const std::vector<SQLValue>& values) {
    const auto meeting = store.write([&](Connection& c) {
        // The meeting is looked up before the statement runs: after a DELETE there would be no row
        // left to name it.
        auto owner = actionMeeting(c, id);
        c.run(sql, values);
        return owner;
    });
    // For an unknown id the statement touches no row, and the announcement still goes out, with an
    // empty list of meetings.
    store.notify(
        {StoreChange::actionItems(meeting ? std::vector{*meeting} : std::vector<std::string>{})});
}

}  // namespace

// Action items

void OrvoStore::upsertAction(Connection& c, const ActionItemRecord& a, double now) {
    // On an empty table max gives NULL and coalesce makes it 0; with positions 0, 1 and 4 the
    // result is 5. It must run in the same write as the insert, so that no other entry takes the
    // number in between.
    const auto position = c.scalarInt("SELECT coalesce(max(position) + 1, 0) FROM action_items");
    // The values are bound by place and must follow the column list. On a conflict the update
    // leaves out position and created_at, so a stored item keeps both and the position computed
    // above goes unused.
    c.run(
        "INSERT INTO action_items (id, meeting_id, task, owner_id, due_label, due_date, priority, "
        "status, source_line_id, source_time, sync, external_key, suggestion, position, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON "
        "CONFLICT(id) DO UPDATE SET meeting_id = excluded.meeting_id, task = excluded.task, "
        "owner_id = excluded.owner_id, due_label = excluded.due_label, due_date = "
        "excluded.due_date, priority = excluded.priority, status = excluded.status, "
        "source_line_id = excluded.source_line_id, source_time = excluded.source_time, sync = "
        "excluded.sync, external_key = excluded.external_key, suggestion = excluded.suggestion, "
        "updated_at = excluded.updated_at",
        {a.id, a.meetingID, a.task, a.ownerID, a.dueLabel, a.dueDate, stored(a.priority),
         stored(a.status), a.sourceLineID, a.sourceTime, stored(a.sync), a.externalKey,
         stored(a.suggestion), position, now, now});
}

void OrvoStore::upsertActionItem(const ActionItemRecord& item) {
    upsertActionItems({item});
}

void OrvoStore::upsertActionItems(const std::vector<ActionItemRecord>& items) {
    // Nothing to save means no write and no announcement.
    if (items.empty()) return;
    // One time is taken for the whole batch, so its items share the same updated_at.
    const double t = now();
    // The meetings the items join and those they leave.
    auto meetings = write([&](Connection& c) {
        // The set names each meeting once however many items touch it. An item moved from meeting
        // "a" to "b" puts in both, so listeners of either can read again.
        std::set<std::string> touched;
        for (const auto& item : items) {
            // This look must come before the upsert, which overwrites meeting_id and with it the
            // only trace of the meeting the item leaves.
            if (auto was = actionMeeting(c, item.id)) touched.insert(std::move(*was));
            touched.insert(item.meetingID);
            upsertAction(c, item, t);
        }
        return std::vector<std::string>(touched.begin(), touched.end());
    });
    notify({StoreChange::actionItems(std::move(meetings))});
}

// Without a list, all items come in table order. With one, they come meeting by meeting in the
// order given, so positions rise only within each meeting's run; a meeting named twice gives its
// items twice, and an empty list gives none.
std::vector<PlacedActionItem> OrvoStore::placedActionItems(
    const std::optional<std::vector<std::string>>& meetingIDs) {
    const std::string select = std::string("SELECT ") + kActionColumns +
                               ", position FROM action_items WHERE suggestion <> 'rejected'";
    auto placed = [](const Row& r) { return PlacedActionItem{r.int_(13), actionRow(r)}; };
    return read([&](Connection& c) {
        if (!meetingIDs) return c.query(select + " ORDER BY position", {}, placed);
        std::vector<PlacedActionItem> out;
        for (const auto& meeting : *meetingIDs) {
            auto rows =
                c.query(select + " AND meeting_id = ? ORDER BY position", {meeting}, placed);
            std::move(rows.begin(), rows.end(), std::back_inserter(out));
        }
        return out;
    });
}

// Items come in table order, which holds within one meeting as well as across all of them.
std::vector<ActionItemRecord> OrvoStore::actionItems(const std::optional<std::string>& meetingID,
                                                     bool includeRejected) {
    std::vector<std::string> conditions;
    std::vector<SQLValue> values;
    if (meetingID) {
        conditions.emplace_back("meeting_id = ?");
        values.emplace_back(*meetingID);
    }
    if (!includeRejected) conditions.emplace_back("suggestion <> 'rejected'");
    std::string sql = std::string("SELECT ") + kActionColumns + " FROM action_items";
    // Only the first condition opens the WHERE. A meeting without rejected items gives " WHERE
    // meeting_id = ? AND suggestion <> 'rejected'" with one bound value; no condition at all
    // leaves the statement without a WHERE.
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    sql += " ORDER BY position";
    return read([&](Connection& c) { return c.query(sql, values, actionRow); });
}

// Finds rejected items too, unlike the lists, which can leave them out.
std::optional<ActionItemRecord> OrvoStore::actionItem(const std::string& id) {
    return read([&](Connection& c) -> std::optional<ActionItemRecord> {
        auto rows =
            c.query(std::string("SELECT ") + kActionColumns + " FROM action_items WHERE id = ?",
                    {id}, actionRow);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

// `values` holds just the assigned columns, in the order of their placeholders. The time and the
// id are added here, so a status binds three values and a sync four: state, external key, time,
// id.
void OrvoStore::updateAction(const std::string& id, ActionAssignment assignment,
                             std::vector<SQLValue> values) {
    const char* sql = nullptr;
    // Each assignment is a literal statement with its own number of placeholders. A new enumerator
    // needs a case here, since sql starts out null.
    switch (assignment) {
        case ActionAssignment::status:
            sql = "UPDATE action_items SET status = ?, updated_at = ? WHERE id = ?";
            break;
        case ActionAssignment::suggestion:
            sql = "UPDATE action_items SET suggestion = ?, updated_at = ? WHERE id = ?";
            break;
        case ActionAssignment::sync:
            sql = "UPDATE action_items SET sync = ?, external_key = ?, updated_at = ? WHERE id = ?";
            break;
    }
    values.emplace_back(now());
    values.emplace_back(id);
    runOnAction(*this, id, sql, values);
}

void OrvoStore::setDone(const std::string& id, bool done) {
    setStatus(id, done ? ActionStatus::done : ActionStatus::todo);
}

void OrvoStore::setStatus(const std::string& id, ActionStatus status) {
    updateAction(id, ActionAssignment::status, {stored(status)});
}

void OrvoStore::setSuggestion(const std::string& id, SuggestionState state) {
    updateAction(id, ActionAssignment::suggestion, {stored(state)});
}

// Both columns are written at each call, so a caller that only changes the state must pass the
// stored key again to keep it.
void OrvoStore::setSync(const std::string& id, SyncState state,
                        const std::optional<std::string>& externalKey) {
    updateAction(id, ActionAssignment::sync, {stored(state), externalKey});
}

void OrvoStore::deleteActionItem(const std::string& id) {
    runOnAction(*this, id, "DELETE FROM action_items WHERE id = ?", {id});
}

// Glossary

namespace {

// One past the highest position in use, 0 for an empty table. Gaps are not filled, but the number
// of a deleted last term is given out again.
std::int64_t nextGlossaryPosition(Connection& c) {
    return c.scalarInt("SELECT coalesce(max(position) + 1, 0) FROM glossary_terms");
}

// A new term takes `position`; a stored one keeps its own.
void upsertGlossaryAt(Connection& c, const GlossaryRecord& g, double now, std::int64_t position) {
    // The term's text is the key. An update replaces every other field except the position, and
    // seen_count is not added up: a stored 5 saved with 2 becomes 2.
    c.run(
        "INSERT INTO glossary_terms (term, type, aliases, definition, language, seen_count, "
        "source, position, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(term) DO "
        "UPDATE SET type = excluded.type, aliases = excluded.aliases, definition = "
        "excluded.definition, language = excluded.language, seen_count = excluded.seen_count, "
        "source = excluded.source, updated_at = excluded.updated_at",
        {g.term, g.type, g.aliases, g.definition, g.language, g.seenCount, g.source, position,
         now});
}

}  // namespace

// Looks up the end of the table on every call, which suits single terms; editGlossary counts on by
// itself instead.
void OrvoStore::upsertGlossary(Connection& c, const GlossaryRecord& g, double now) {
    upsertGlossaryAt(c, g, now, nextGlossaryPosition(c));
}

void OrvoStore::upsertGlossaryTerm(const GlossaryRecord& term) {
    const double t = now();
    write([&](Connection& c) { upsertGlossary(c, term, t); });
    notify({StoreChange::glossary()});
}

void OrvoStore::replaceGlossary(const std::string& source,
                                const std::vector<GlossaryRecord>& terms) {
    const double t = now();
    // Removal and insertion share one write, so a reader does not meet the glossary between the
    // two.
    write([&](Connection& c) {
        c.run("DELETE FROM glossary_terms WHERE source = ?", {source});
        // Each term is copied because its source is overwritten: whatever the caller put there,
        // the terms are stored under `source` and the next replacement finds them.
        for (auto term : terms) {
            term.source = source;
            // The source's old terms are gone by now, so they come back at the end of the table,
            // in the order given. A term held under another source conflicts instead: it keeps its
            // place and passes to this source.
            upsertGlossary(c, term, t);
        }
    });
    notify({StoreChange::glossary()});
}

std::vector<GlossaryRecord> OrvoStore::glossary() {
    return read([](Connection& c) {
        return c.query(
            "SELECT term, type, aliases, definition, language, seen_count, source FROM "
            "glossary_terms ORDER BY position",
            {}, [](const Row& r) {
                return GlossaryRecord{r.text(0), r.text(1), r.text(2), r.text(3),
                                      r.text(4), r.int_(5), r.text(6)};
            });
    });
}

void OrvoStore::deleteGlossaryTerm(const std::string& term) {
    runAndAnnounce(*this, "DELETE FROM glossary_terms WHERE term = ?", {term},
                   StoreChange::glossary());
}

void OrvoStore::editGlossary(const std::vector<std::string>& deleting,
                             const std::vector<GlossaryRecord>& saving) {
    if (deleting.empty() && saving.empty()) return;
    const double t = now();
    write([&](Connection& c) {
        // Deletions go first, so a term in both lists is removed and then inserted anew at the
        // end, losing its old place.
        for (const std::string& term : deleting)
            c.run("DELETE FROM glossary_terms WHERE term = ?", {term});
        // The end of the table is found once: looked up for every term, the
        // unindexed position made a large import scan the table per term.
        // An update leaves its number unused, a gap that keeps the order.
        std::int64_t position = nextGlossaryPosition(c);
        // If the next position is 5 and the second of three terms is already stored, the first
        // gets 5, the second keeps its own, and the third gets 7.
        for (const GlossaryRecord& term : saving) upsertGlossaryAt(c, term, t, position++);
    });
    notify({StoreChange::glossary()});
}

// Templates

void OrvoStore::upsertTemplate(Connection& c, const TemplateRecord& t, double now) {
    // Computed for updates as well, though only a new template takes it.
    const auto position = c.scalarInt("SELECT coalesce(max(position) + 1, 0) FROM templates");
    // The name is the key, so a template saved under a new name becomes a second row and the old
    // one stays until it is deleted.
    c.run(
        "INSERT INTO templates (name, icon, kind, description, sections, rule, position, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(name) DO UPDATE SET icon = "
        "excluded.icon, kind = excluded.kind, description = excluded.description, sections = "
        "excluded.sections, rule = excluded.rule, updated_at = excluded.updated_at",
        {t.name, t.icon, t.kind, t.description, JSONColumn::encode(t.sections), t.rule, position,
         now});
}

void OrvoStore::upsertTemplate(const TemplateRecord& summaryTemplate) {
    const double t = now();
    write([&](Connection& c) { upsertTemplate(c, summaryTemplate, t); });
    notify({StoreChange::templates()});
}

void OrvoStore::replaceTemplates(const std::vector<TemplateRecord>& summaryTemplates) {
    const double t = now();
    write([&](Connection& c) {
        // Every template goes, so positions start again at 0 and follow the vector's order. An
        // empty vector leaves the table empty. A name given twice keeps its first place with the
        // later contents.
        c.run("DELETE FROM templates");
        for (const auto& summaryTemplate : summaryTemplates) upsertTemplate(c, summaryTemplate, t);
    });
    notify({StoreChange::templates()});
}

std::vector<TemplateRecord> OrvoStore::templates() {
    return read([](Connection& c) {
        return c.query(
            "SELECT name, icon, kind, description, sections, rule FROM templates ORDER BY "
            "position",
            {}, [](const Row& r) {
                return TemplateRecord{r.text(0),
                                      r.text(1),
                                      r.text(2),
                                      r.text(3),
                                      JSONColumn::decode<std::vector<std::string>>(r.text(4), {}),
                                      r.text(5)};
            });
    });
}

// An unknown name deletes nothing but is announced all the same.
void OrvoStore::deleteTemplate(const std::string& name) {
    runAndAnnounce(*this, "DELETE FROM templates WHERE name = ?", {name}, StoreChange::templates());
}

}  // namespace OrvoStore
