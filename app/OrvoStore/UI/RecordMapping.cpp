/*
 * Turns stored records into the value types the screens show, and search results into titled
 * groups of hits. The single-record converters copy fields across and fill in display text such as
 * dates, durations and status labels. Date-dependent converters come in two forms: one takes the
 * current time and a calendar, the other takes a prepared DisplayFormat::Dates that a caller can
 * reuse over a list. Search grouping takes lookup maps beside the results, because a hit carries
 * only ids for its meeting or action item, and it still lists a hit whose id is not in the map.
 */
#include "OrvoStore/UI/RecordMapping.h"

#include "OrvoStore/UI/DisplayFormat.h"

namespace OrvoStore::UI {
namespace {

namespace Model = OrvoUI::Model;

const std::string kSeparator = " \u00B7 ";

// Returns a pointer into the map instead of a copy, or null when the key is absent. The pointer
// holds only while that entry stays in the map, so use it before the map changes.
template <class Map>
const typename Map::mapped_type* find(const Map& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// An empty short title counts as unset and falls back to the full title.
std::string shortName(const MeetingRecord& m) {
    return m.shortTitle.empty() ? m.title : m.shortTitle;
}

// The key is shown only when the item is sent and has one: key "AB-1" gives "AB-1 · Sent". A sent
// item without a key falls through to the raw state text, like the other states.
std::string syncText(const ActionItemRecord& item) {
    if (item.sync == SyncState::sent && item.externalKey)
        return *item.externalKey + kSeparator + "Sent";
    return std::string(rawValue(item.sync));
}

}  // namespace

Model::GlossaryTerm uiTerm(const GlossaryRecord& r) {
    return Model::GlossaryTerm{r.term,       r.type,     r.aliases,
                               r.definition, r.language, std::to_string(r.seenCount)};
}

Model::SummaryTemplate ui(const TemplateRecord& r) {
    // An icon name that matches no known icon becomes the notes icon, so the template still
    // converts.
    return Model::SummaryTemplate{fromRawValue<Model::Icon>(r.icon).value_or(Model::Icon::notes),
                                  r.name,
                                  r.kind,
                                  r.description,
                                  r.sections,
                                  r.rule};
}

Model::MeetingFolder ui(const FolderRecord& r) {
    return Model::MeetingFolder{r.id, r.name, r.color, r.icon, r.position};
}

Model::Meeting ui(const MeetingRecord& r, double now, const Model::Calendar& calendar) {
    // Needs a named local: the overload below takes a non-const reference, which a temporary
    // cannot bind to.
    DisplayFormat::Dates dates(now, calendar);
    return ui(r, dates);
}

Model::Meeting ui(const MeetingRecord& r, DisplayFormat::Dates& dates) {
    Model::Meeting m;
    m.id = r.id;
    m.title = r.title;
    m.short_ = shortName(r);
    m.when = dates.when(r.startedAt);
    m.duration = DisplayFormat::duration(r.durationSeconds);
    m.template_ = r.template_;
    m.speakerIDs = r.participantIDs;
    // Status text and tone come from one call, so the two always describe the same state.
    std::tie(m.status, m.tone) = DisplayFormat::status(r);
    m.starred = r.starred;
    m.tags = r.tags;
    m.durationSeconds = r.durationSeconds;
    m.startedAt = r.startedAt;
    m.folderID = r.folderID;
    m.roomVoices = r.roomVoices;
    m.backgroundLineCount = r.backgroundLines;
    m.speakerEngine = r.speakerEngine;
    return m;
}

Model::Person ui(const PersonRecord& r) {
    return Model::Person{r.id, r.name, r.initials, r.role, r.slot};
}

Model::PersonSummary uiSummary(const DirectoryEntry& e) {
    return Model::PersonSummary{e.person.id, e.person.voice, e.meetingCount};
}

Model::ActionItem ui(const ActionItemRecord& r, double now, const Model::Calendar& calendar) {
    // The temporary lives until the called overload returns, which is long enough because the
    // result keeps no reference to it.
    return ui(r, DisplayFormat::Dates(now, calendar));
}

Model::ActionItem ui(const ActionItemRecord& r, const DisplayFormat::Dates& dates) {
    Model::ActionItem a;
    a.id = r.id;
    a.task = r.task;
    // A missing owner becomes an empty id here, while the due date stays optional.
    a.ownerID = r.ownerID.value_or("");
    a.due = r.dueLabel;
    a.dueDate = r.dueDate;
    a.priority = r.priority;
    a.status = r.status;
    a.meetingID = r.meetingID;
    a.sourceTime = r.sourceTime;
    a.sync = r.sync;
    a.key = r.externalKey;
    a.aiSuggested = r.suggestion != SuggestionState::none;
    // ActionItemRecord::isOverdue, with the start of today found once for
    // the whole list.
    const auto today = dates.startOfToday();
    // The comparison is strict against the start of today, so an item due at exactly that moment
    // or later today is not overdue, and one due a second before it is. Done items, items without
    // a date and an unavailable start of today give false; those checks must come before the
    // dereferences.
    a.overdue = r.dueDate && r.status != ActionStatus::done && today && *r.dueDate < *today;
    return a;
}

Model::Citation ui(const CitationRecord& r) {
    return Model::Citation(r.lineID, r.time, r.meetingID, r.label);
}

// Rebuilds the section, item and citation tree in stored order. Children are added before their
// parent is moved into its list, since the local is spent after the move.
std::vector<Model::SummarySection> uiSections(const SummaryRecord& r) {
    std::vector<Model::SummarySection> out;
    for (const auto& section : r.sections) {
        Model::SummarySection s{section.title, {}};
        for (const auto& item : section.items) {
            Model::SummaryItem i{item.number,   item.bullet, item.owner, item.text,
                                 item.priority, item.edited, {}};
            for (const auto& citation : item.citations) i.cites.push_back(ui(citation));
            s.items.push_back(std::move(i));
        }
        out.push_back(std::move(s));
    }
    return out;
}

Model::KnowledgeNote ui(const KnowledgeRecord& r) {
    return Model::KnowledgeNote{r.id, r.meetingID, r.question, r.answer, r.updatedAt};
}

std::vector<Model::SearchResultGroup> uiGroups(
    const SearchResults& results, const std::map<std::string, MeetingRecord>& meetings,
    const std::map<std::string, PersonRecord>& people,
    const std::map<std::string, ActionItemRecord>& actionItems, double now,
    const Model::Calendar& calendar) {
    std::vector<Model::SearchResultGroup> groups;
    DisplayFormat::Dates dates(now, calendar);
    // Meetings and action items count their hits; lines and summary items
    // count every match, which may be more than the hits listed.
    const auto add = [&](Model::Icon icon, const char* title, std::optional<std::int64_t> count,
                         std::vector<Model::SearchHit>& hits) {
        // A section with no listed hits gets no group, even if its total count is above zero.
        if (hits.empty()) return;
        // With 20 hits listed and a count of 57 the group shows "57"; without a count it shows
        // "20". This must be read before the hits are moved away.
        const auto n = count.value_or(static_cast<std::int64_t>(hits.size()));
        groups.push_back({icon, title, std::to_string(n), std::move(hits)});
        // A moved-from vector has unspecified contents, so clearing it gives the next section a
        // known empty list.
        hits.clear();
    };

    // One buffer serves the four sections in turn. Each loop must be followed by its add call, or
    // its hits would end up in the next group. The order of the add calls is the order of the
    // groups.
    std::vector<Model::SearchHit> hits;
    for (const auto& h : results.meetings) {
        Model::SearchHit hit{h.snippet.before, h.snippet.hit, h.snippet.after, "", "",
                             h.meetingID,      std::nullopt,  std::nullopt};
        if (const auto* m = find(meetings, h.meetingID)) {
            hit.meta = dates.when(m->startedAt) + kSeparator + m->template_;
            // Only meetings of an hour or more show their length: 3599 seconds adds nothing, 3600
            // does.
            if (m->durationSeconds >= 3600)
                hit.meta += kSeparator + DisplayFormat::duration(m->durationSeconds);
        }
        hits.push_back(std::move(hit));
    }
    add(Model::Icon::description, "MEETINGS", std::nullopt, hits);

    for (const auto& h : results.transcript) {
        const auto* m = find(meetings, h.meetingID);
        // The quotation marks go on the outer ends of the snippet, so the matched part stays free
        // of added text.
        hits.push_back(Model::SearchHit{h.speakerName + ": \u201C" + h.snippet.before,
                                        h.snippet.hit, h.snippet.after + "\u201D",
                                        DisplayFormat::shortTime(h.startMs), m ? m->title : "",
                                        h.meetingID, h.lineID, std::nullopt});
    }
    add(Model::Icon::subject, "TRANSCRIPT", results.transcriptCount, hits);

    for (const auto& h : results.summaries) {
        const auto* m = find(meetings, h.meetingID);
        // Number and priority are optional and bring their own separator, so an absent one leaves
        // no stray dot in the text.
        hits.push_back(Model::SearchHit{
            (h.number ? *h.number + kSeparator : "") + h.snippet.before, h.snippet.hit,
            h.snippet.after + (h.priority ? kSeparator + *h.priority : ""), "",
            (m ? shortName(*m) : "") + kSeparator + h.sectionTitle, h.meetingID, std::nullopt,
            std::nullopt});
    }
    add(Model::Icon::summarize, "SUMMARIES", results.summaryCount, hits);

    for (const auto& h : results.actionItems) {
        Model::SearchHit hit{h.snippet.before, h.snippet.hit, h.snippet.after, "", "",
                             h.meetingID,      std::nullopt,  h.itemID};
        if (const auto* item = find(actionItems, h.itemID)) {
            // Owner is null both when the item has none and when the id is not among the people;
            // either way the name is left out.
            const auto* owner = item->ownerID ? find(people, *item->ownerID) : nullptr;
            // Owner "Ana" and due label "Friday" append " · Ana · Friday"; with no owner only " ·
            // Friday" is added.
            for (const auto& text : {owner ? owner->name : std::string(), item->dueLabel})
                if (!text.empty()) hit.after += kSeparator + text;
            hit.time = item->sourceTime;
            hit.meta = syncText(*item);
        }
        hits.push_back(std::move(hit));
    }
    add(Model::Icon::taskAlt, "ACTION ITEMS", std::nullopt, hits);
    return groups;
}

}  // namespace OrvoStore::UI
