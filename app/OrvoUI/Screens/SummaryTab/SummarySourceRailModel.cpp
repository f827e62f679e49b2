/*
 * Turns the summary's citations into the chips and rows a source rail shows, and carries out what
 * choosing one does. Changes of the tab, the meeting store or the source scope lead to a refresh,
 * which builds a whole new snapshot and swaps it in if it differs from the one shown. The plain
 * rules at the top do the grouping and text lookup for both the snapshot and the opening of a row,
 * so an index taken from the shown rows is resolved by the same listing. Choices write to the
 * application model, and the rail changes when that model announces them.
 */
#include "OrvoUI/Screens/SummaryTab/SummarySourceRailModel.h"

#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include <QVariantMap>

#include <algorithm>
#include <map>
#include <utility>

namespace OrvoUI::Screens {

namespace SummarySourceRules {

// For example, a width of 500 gives 160 and is raised to 210, 800 gives 256 as it is, and 1000
// gives 320 and is cut to 290.
double railWidth(double contentWidth) {
    return std::clamp(contentWidth * 0.32, 210.0, 290.0);
}

// The bound itself is excluded: a drag of exactly 55 leaves the rail open, and so does a negative
// one.
bool closesRail(double dragX) {
    return dragX > closingDrag;
}

std::optional<std::string> lineText(const std::vector<Model::TranscriptLine>& lines,
                                    std::string_view lineID) {
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const auto& candidate) { return candidate.id == lineID; });
    if (line == lines.end()) return std::nullopt;
    return line->plainText(false);
}

// Works on a copy, so the stored citation keeps its empty meeting and can be resolved again for
// another screen.
Model::Citation sectionCitation(const Model::Citation& citation, const std::string& onScreen) {
    Model::Citation named = citation;
    if (named.meetingID.empty()) named.meetingID = onScreen;
    return named;
}

std::vector<Group> groups(const std::vector<Model::SummarySection>& sections,
                          const std::optional<std::string>& scope, const std::string& onScreen,
                          const Transcripts& transcript) {
    // Each cited meeting's transcript is read once per listing.
    std::map<std::string, std::vector<Model::TranscriptLine>> read;
    // Returns a reference into the map, which later insertions leave valid because std::map does
    // not move its nodes. A meeting with an empty transcript is remembered too and not read again.
    const auto linesOf = [&](const std::string& meetingID) -> const auto& {
        auto found = read.find(meetingID);
        if (found == read.end()) found = read.emplace(meetingID, transcript(meetingID)).first;
        return found->second;
    };
    std::vector<Group> kept;
    for (const Model::SummarySection& section : sections) {
        // Sections sharing the scope's title are all kept, and a scope matching no title gives an
        // empty list.
        if (scope && section.title != *scope) continue;
        Group group{section.title, {}};
        for (const Model::SummaryItem& item : section.items) {
            for (const Model::Citation& cited : item.cites) {
                Model::Citation citation = sectionCitation(cited, onScreen);
                // The text must be looked up before the citation is moved into the row, since the
                // lookup uses its meeting and line ids.
                std::optional<std::string> text =
                    lineText(linesOf(citation.meetingID), citation.lineID);
                group.rows.push_back({std::move(citation), std::move(text)});
            }
        }
        // A section without citations is still added, with no rows. Group indexes therefore count
        // such sections, and openSection relies on that.
        kept.push_back(std::move(group));
    }
    return kept;
}

// The comparison relies on the size classes being declared from narrow to wide.
bool opensInInspector(Model::SizeClass sizeClass) {
    return static_cast<int>(sizeClass) >= static_cast<int>(Model::SizeClass::m);
}

}  // namespace SummarySourceRules

namespace {}  // namespace

SummarySourceRailModel::SummarySourceRailModel(QObject* parent) : QObject(parent) {}

void SummarySourceRailModel::setTabState(DetailSummaryTabState* tab) {
    if (!tab_.attach(
            tab, this, [this] { follow(); }, [this] { refresh(); },
            &DetailSummaryTabState::meetingIDChanged, &DetailSummaryTabState::proposalChanged,
            &DetailSummaryTabState::proposalSourcesChanged))
        return;
    follow();
    emit tabStateChanged();
}

// Points the held model at the tab's current bridge, then connects to that model's scope topic and
// store. The closing refresh also runs without a model, so rows of a former one are replaced by
// the empty defaults.
void SummarySourceRailModel::follow() {
    held_.setBridge(tab_ ? tab_->bridge() : nullptr);
    const auto model = held_.lentModel();
    held_.reset(model);
    if (model) {
        held_.add(connectChanged(*model, this, [this](Model::AppModelTopic topic) {
            if (topic == Model::AppModelSummariesTopic::summarySourceScope) refresh();
        }));
        held_.add(
            connect(&storeOf(*model), &Model::MeetingStore::changed, this, [this] { refresh(); }));
    }
    refresh();
}

// Empty without a tab, which the callers treat as nothing to list.
std::string SummarySourceRailModel::meetingID() const {
    return tab_ ? tab_->meetingID().toStdString() : std::string();
}

// Computed anew on each call from the store and the current scope. The transcript callback borrows
// the store, so it must not outlive this call.
std::vector<SummarySourceRules::Group> SummarySourceRailModel::currentGroups() const {
    const auto model = held_.lock();
    const std::string id = meetingID();
    if (!model || id.empty()) return {};
    const Model::MeetingStore& store = storeOf(*model);
    return SummarySourceRules::groups(
        store.summary(id), summariesOf(*model).summarySourceScope.get(), id,
        [&store](const std::string& meetingID) { return store.transcript(meetingID); });
}

void SummarySourceRailModel::refresh() {
    // The snapshot is stored before the signal goes out, because bindings read the getters in
    // response to it.
    Shown next = read();
    if (next == shown_) return;
    shown_ = std::move(next);
    emit changed();
}

// Without a model or meeting the defaults are returned: everything selected, no chips and no rows.
SummarySourceRailModel::Shown SummarySourceRailModel::read() const {
    Shown next;
    const auto model = held_.lock();
    const std::string id = meetingID();
    if (!model || id.empty()) return next;
    const Model::MeetingStore& store = storeOf(*model);
    const std::optional<std::string>& scope = summariesOf(*model).summarySourceScope.get();
    next.allSelected = !scope.has_value();
    for (const Model::SummarySection& section : store.summary(id)) {
        // Chips are made for all sections, whatever the scope. With no scope the comparison is
        // false for each of them, so no chip is selected while allSelected is true.
        next.scopes.push_back(
            SummarySourceScopeFace(QString::fromStdString(section.title), scope == section.title));
    }
    for (const SummarySourceRules::Group& group : currentGroups()) {
        QList<SummarySourceRowFace> rows;
        for (const SummarySourceRules::Row& row : group.rows)
            rows.push_back(SummarySourceRowFace(row.citation, row.text));
        next.groups.push_back(SummarySourceGroupFace(QString::fromStdString(group.title), rows));
    }
    // The tab needs no check here, since without one the meeting id is empty and the method has
    // already returned.
    next.listsProposal = tab_->proposalSources();
    if (next.listsProposal && tab_->proposal()) {
        for (const Model::Citation& citation : tab_->proposal()->citations) {
            // A proposal may cite several meetings, so each row looks up its own title and falls
            // back to a general word when the store has no such meeting.
            const auto meeting = store.meeting(citation.meetingID);
            next.proposalRows.push_back(SummarySourceRowFace(
                citation,
                SummarySourceRules::lineText(store.transcript(citation.meetingID), citation.lineID),
                meeting ? QString::fromStdString(meeting->title) : tr("Meeting")));
        }
    }
    return next;
}

double SummarySourceRailModel::railWidth(double contentWidth) {
    return SummarySourceRules::railWidth(contentWidth);
}

void SummarySourceRailModel::chooseAll() {
    const auto model = held_.lock();
    if (!model) return;
    // Leaves the proposal's listing first, so the rail goes back to the sections' sources.
    if (tab_) tab_->setProposalSources(false);
    summariesOf(*model).scopeSources(std::nullopt);
}

void SummarySourceRailModel::chooseScope(const QString& title) {
    const auto model = held_.lock();
    if (!model) return;
    if (tab_) tab_->setProposalSources(false);
    summariesOf(*model).scopeSources(title.toStdString());
    // Unlike chooseAll, this also opens the rail, so a scope can be chosen while it is hidden.
    summariesOf(*model).showSources(true);
}

void SummarySourceRailModel::hide() {
    if (const auto model = held_.lock()) summariesOf(*model).showSources(false);
}

void SummarySourceRailModel::dragEnded(double dragX) {
    if (SummarySourceRules::closesRail(dragX)) hide();
}

void SummarySourceRailModel::openSection(int group, int row) {
    const auto model = held_.lock();
    if (!model) return;
    // The groups are listed again instead of taken from the snapshot, so the indexes are checked
    // against the present data; one out of range does nothing.
    const std::vector<SummarySourceRules::Group> listed = currentGroups();
    if (group < 0 || static_cast<std::size_t>(group) >= listed.size()) return;
    const auto& rows = listed[static_cast<std::size_t>(group)].rows;
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    const Model::Citation citation = rows[static_cast<std::size_t>(row)].citation;
    summariesOf(*model).showSources(false);
    layoutOf(*model).showSummaryTranscript(true);
    playbackOf(*model).openCitation(
        citation, SummarySourceRules::opensInInspector(layoutOf(*model).sizeClass.get()));
}

void SummarySourceRailModel::openProposal(int index) {
    const auto model = held_.lock();
    if (!model || !tab_ || !tab_->proposal()) return;
    const auto& citations = tab_->proposal()->citations;
    if (index < 0 || static_cast<std::size_t>(index) >= citations.size()) return;
    // Copied out before the rail is hidden, so opening the line does not depend on the tab still
    // holding this proposal.
    const Model::Citation citation = citations[static_cast<std::size_t>(index)];
    summariesOf(*model).showSources(false);
    // Passes false whatever the size class, and leaves the summary's transcript setting alone,
    // unlike openSection.
    playbackOf(*model).openCitation(citation, false);
}

}  // namespace OrvoUI::Screens
