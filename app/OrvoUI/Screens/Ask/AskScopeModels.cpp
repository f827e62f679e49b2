/*
 * Turns plain values from the scope and source rules into lists of rows for QML, once for the
 * scope picker and once for the source cards. Each presenter rebuilds its whole list when a
 * watched topic or one of its inputs changes, and signals only when what QML would see differs.
 * Clicks go the other way: a choice is written into the model, and the marks move when the model
 * reports the change. Source cards also keep the rows behind the visible ones, so that a click can
 * find its citation.
 */
#include "OrvoUI/Screens/Ask/AskScopeModels.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/Ask/AskScopeRules.h"

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::MeetingStore;

namespace {

// The mark compares an optional id with the meeting's own, so while the marks hold no meeting no
// row is marked.
AskScopeRowFace meetingRow(const Model::Meeting& meeting, const AskScopeMarks& marks,
                           const MeetingStore& store) {
    AskScopeRowFace row;
    row.kind = QStringLiteral("meeting");
    row.id = qtText(meeting.id);
    row.title = qtText(meeting.title);
    row.subtitle = qtText(meeting.when);
    row.marked = marks.meetingID == meeting.id;
    row.aiOff = !store.isAIAllowed(meeting.id);
    return row;
}

// The unfiled section has no workspace behind it, so it can be neither marked nor asked as a
// whole.
AskScopeRowFace headerRow(const AskScopeGroup& group, const AskScopeMarks& marks) {
    const bool workspace = group.workspace.has_value();
    AskScopeRowFace row;
    row.kind = QStringLiteral("header");
    row.id = qtText(group.id);
    row.title = workspace ? qtText(group.workspace->name) : QStringLiteral("Unfiled");
    row.marked = workspace && marks.workspaceID == group.id;
    row.workspace = workspace;
    // Counts what the search left, not what the workspace holds: with 5 meetings of which 2 titles
    // match, and a name that does not match, the header shows 2.
    row.count = static_cast<int>(group.meetings.size());
    row.askAll = workspace && !group.meetings.empty();
    return row;
}

// The model's topics a picker or card list shows.
bool concernsScope(Model::AppModelTopic topic) {
    return topic == Model::AppModelAskTopic::askAllMeetings ||
           topic == Model::AppModelAskTopic::askFolderID ||
           topic == Model::AppModelAskTopic::askMeetingID ||
           topic == Model::AppModelLibraryTopic::pendingMeetingDeletions ||
           topic == Model::AppModelAskTopic::askTurns;
}

}  // namespace

AskScopeChoices::AskScopeChoices(QObject* parent) : App::Presenter(parent) {}

AskScopeChoices::~AskScopeChoices() = default;

App::Presenter::TopicTable AskScopeChoices::topics() {
    return {
        onAny<AppModel>([this](Model::AppModelTopic topic) {
            if (concernsScope(topic)) rebuild();
        }),
        // Titles, workspaces and AI settings can change while the picker is
        // open; it shows them at once.
        onAny<MeetingStore>(&AskScopeChoices::rebuild),
    };
}

// Also covers the case without a model: the rebuild then finds nothing held and empties the list.
void AskScopeChoices::following(const std::shared_ptr<AppModel>&) {
    rebuild();
}

void AskScopeChoices::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    emit queryChanged();
    rebuild();
}

void AskScopeChoices::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    rebuild();
}

void AskScopeChoices::classBegin() {
    making_ = true;
}

void AskScopeChoices::componentComplete() {
    making_ = false;
    rebuild();
}

void AskScopeChoices::rebuild() {
    // QML sets the initial properties one by one, and each setter asks for a rebuild. Holding
    // these back until componentComplete() makes them one. An object made directly in C++ does not
    // pass through classBegin(), so its setters rebuild at once.
    if (making_) return;
    QList<AskScopeRowFace> rows;
    QString empty;
    // An inactive picker takes the same path as one without a model, so both the rows and the
    // empty text end up cleared.
    if (const auto model = active_ ? held() : nullptr) {
        const AskScopeSearch search(query_.toStdString(), environmentOf(*model).calendar.locale);
        const AskScopeMarks marks = askScopeMarks(*model);
        const MeetingStore& store = storeOf(*model);
        // The "All meetings" row is searched by its own title like any other entry: "meet" keeps
        // it, a person's name drops it.
        const bool all = search.matches(askScopeAllTitle);
        if (all) {
            AskScopeRowFace row;
            row.kind = QStringLiteral("all");
            row.id = QStringLiteral("all");
            row.title = qtText(askScopeAllTitle);
            row.subtitle = QStringLiteral("Every meeting that has AI on");
            row.marked = marks.all;
            rows.append(std::move(row));
        }
        const auto groups =
            askScopeGroups(*libraryOf(*model).sharedLibraryMeetings(), store.folders(), search);
        for (const AskScopeGroup& group : groups) {
            rows.append(headerRow(group, marks));
            for (const Model::Meeting& meeting : group.meetings)
                rows.append(meetingRow(meeting, marks, store));
        }
        // An empty search matches the "All meetings" title, so this text can appear only once
        // something has been typed.
        if (groups.empty() && !all)
            empty = QStringLiteral("Nothing matches \u201C%1\u201D").arg(qtText(search.trimmed()));
    }
    // The rows and the empty text share one signal, so both are compared here and both are stored
    // before it is emitted. A handler then never reads the new rows with the old text.
    if (rows == rows_ && empty == emptyText_) return;
    rows_ = std::move(rows);
    emptyText_ = std::move(empty);
    emit rowsChanged();
}

void AskScopeChoices::chooseAll() {
    if (const auto model = held()) chooseAllMeetings(*model);
}

void AskScopeChoices::chooseWorkspace(const QString& workspaceID) {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function that takes the model.
    if (const auto model = held()) Screens::chooseWorkspace(*model, workspaceID.toStdString());
}

void AskScopeChoices::chooseMeeting(const QString& meetingID) {
    if (const auto model = held()) Screens::chooseMeeting(*model, meetingID.toStdString());
}

// The rows as built, for a click to find its citation.
struct AskSourceCards::Built {
    std::vector<AskSourceRow> rows;
};

AskSourceCards::AskSourceCards(QObject* parent)
    : App::Presenter(parent), built_(std::make_unique<Built>()) {}

// Defined here because the unique_ptr can only delete Built where the struct is complete; the
// header merely declares it.
AskSourceCards::~AskSourceCards() = default;

App::Presenter::TopicTable AskSourceCards::topics() {
    using T = MeetingStore::Topic;
    // The turns matter because the first one ends the demonstration. From the store come the
    // meeting titles, the quoted lines and the speakers' names.
    return {
        on({Model::AppModelAskTopic::askTurns}, &AskSourceCards::rebuild),
        on({T::meetings, T::meetingData, T::people}, &AskSourceCards::rebuild),
    };
}

void AskSourceCards::following(const std::shared_ptr<AppModel>&) {
    rebuild();
}

void AskSourceCards::setCitations(const QList<App::Citation>& citations) {
    if (citations == citations_) return;
    citations_ = citations;
    emit citationsChanged();
    rebuild();
}

void AskSourceCards::rebuild() {
    std::vector<AskSourceRow> built;
    QString count;
    if (const auto model = held()) {
        const MeetingStore& store = storeOf(*model);
        // While this holds, the cards come from the fixed sample rows and the citations handed in
        // are not used for them.
        const bool demonstration = store.isSampleStore() && askOf(*model).askTurns.get().empty();
        std::vector<Model::Citation> cites;
        for (const App::Citation& cite : citations_) cites.push_back(cite.value());
        built = demonstration ? askDemonstrationSourceRows() : askSourceRows(cites, store);
        count = qtText(askSourceCountText(cites.size(), demonstration));
    }
    QList<AskSourceFace> rows;
    if (const auto model = held()) {
        for (const AskSourceRow& row : built) {
            const Model::Person person = storeOf(*model).person(row.personID);
            rows.append(AskSourceFace({qtText(row.meeting), qtText(row.time), qtText(row.quote),
                                       qtText(person.name), qtText(person.initials),
                                       static_cast<int>(person.slot)}));
        }
    }
    // Stored before the comparison below may return. Two citations can look the same on screen and
    // still point to different lines, and a click must open the current one.
    built_->rows = std::move(built);
    if (rows == rows_ && count == countText_) return;
    rows_ = std::move(rows);
    countText_ = std::move(count);
    emit rowsChanged();
}

void AskSourceCards::open(int index) {
    const auto model = held();
    // An index from QML may belong to a list that has since been replaced by a shorter one, so a
    // place outside the rows does nothing.
    if (!model || index < 0 || static_cast<std::size_t>(index) >= built_->rows.size()) return;
    const AskSourceRow& row = built_->rows[static_cast<std::size_t>(index)];
    if (row.cite) {
        playbackOf(*model).openCitation(*row.cite, false);
        return;
    }
    navigationOf(*model).go(Model::Screen::detail("loan", Model::DetailTab::transcript));
}

}  // namespace OrvoUI::Screens
