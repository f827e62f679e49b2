/*
 * Puts the model's meeting library in front of QML as properties, commands and list models.
 * Commands forward to the model through act or call, and the value getters read it afresh, so
 * little state is held here. Changes come back by two paths: the store's changed signal, handled
 * in the constructor, and model topics, handled in modelChanged. Both refresh the lists first and
 * announce afterwards, so listeners find the rows in step. The meeting list is patched row by row
 * where possible and read again otherwise; that works only while meetings_, meetingOrder_ and
 * pendingSeen_ describe the same reading.
 */
#include "OrvoUI/App/Areas/LibraryArea.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/MeetingsFlattening.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::MeetingStore;
using Topic = Model::AppModelTopic;
using LibraryTopic = Model::AppModelLibraryTopic;

// The list comes out in the set's byte order, not in the order the ids were added: "b" added
// before "a" still gives "a", "b".
QStringList textsOf(const std::set<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
    return list;
}

QList<SmartFolderFace> smartFolderFaces(const std::vector<Model::SmartFolder>& folders) {
    QList<SmartFolderFace> list;
    for (const Model::SmartFolder& folder : folders) {
        // The braces fill SmartFolderFace by position, so id, label, count and icon must keep the
        // order of its fields.
        list.push_back({QString::fromStdString(folder.id()), QString::fromStdString(folder.label),
                        static_cast<int>(folder.count),
                        QString::fromUtf8(std::string(Model::rawValue(folder.icon())))});
    }
    return list;
}

// The key that LibraryOrder::firstFrom reads from a row. It returns a reference, so searching the
// list copies no ids.
const std::string& libraryRowID(const Model::Meeting& meeting) {
    return meeting.id;
}

}  // namespace

// Connects to the store before the first fill. The lists behind meetings() and actionItems() stay
// empty here, because their flags are still false and their refresh methods return at once; the
// transcript and the glossary are filled straight away.
LibraryArea::LibraryArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("library", std::move(model), parent),
      meetings_(this),
      transcript_(this),
      actionItems_(this),
      glossary_(this),
      searchHits_(this) {
    // Pairs a model topic with the signal that announces it. The lists and the derived values have
    // no entry, since they are refreshed by the handler below or by modelChanged.
    static constexpr Entry<LibraryArea> table[] = {
        {LibraryTopic::pendingMeetingDeletions, &LibraryArea::pendingMeetingDeletionsChanged},
        {LibraryTopic::pendingActionDeletions, &LibraryArea::pendingActionDeletionsChanged},
        {LibraryTopic::meetingsFolder, &LibraryArea::meetingsFolderChanged},
        {LibraryTopic::libraryFolder, &LibraryArea::libraryFolderChanged},
        {Model::AppModelWorkspacesTopic::sidebarOutline, &LibraryArea::sidebarOutlineChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        // With this as the context object, Qt drops the connection when the area is destroyed. The
        // handler must not capture m, which is only a reference for the length of this act; it
        // asks for the model again when it runs.
        connect(&storeOf(m), &MeetingStore::changed, this, [this](MeetingStore::Topic t) {
            switch (t) {
                case MeetingStore::Topic::meetings: {
                    const auto held = this->model();
                    // No set of names means the store cannot say which meetings changed, and the
                    // whole list is read again.
                    const auto named = held ? storeOf(*held).changedMeetings() : std::nullopt;
                    // A false from patchMeetings can leave the list partly patched, so it has to
                    // be followed by a full refresh.
                    if (!named || !patchMeetings(*named)) refreshMeetings();
                    refreshDerived();
                    emit contentChanged();
                    break;
                }
                case MeetingStore::Topic::folders:
                    // A workspace change names no meetings, so there is nothing to patch from and
                    // the list is read whole.
                    refreshMeetings();
                    emit foldersChanged();
                    emit contentChanged();
                    break;
                case MeetingStore::Topic::meetingData:
                    // The handler does not ask whose data changed; the transcript of the meeting
                    // on screen is read again either way.
                    refreshTranscript();
                    break;
                case MeetingStore::Topic::actionItems:
                    refreshActionItems();
                    refreshDerived();
                    break;
                case MeetingStore::Topic::glossary:
                    refreshGlossary();
                    break;
                case MeetingStore::Topic::today:
                    // The smart workspaces' Today and This Week counts.
                    refreshDerived();
                    break;
                default:
                    break;
            }
        });
    });
    refreshMeetings();
    refreshTranscript();
    refreshActionItems();
    refreshGlossary();
    // Both remembered values start from the present state. Left at 0 and an empty list, the first
    // refreshDerived would announce a change that never took place.
    shownOpenActionItemCount_ = openActionItemCount();
    shownSmartFolders_ = smartFolders();
}

QStringList LibraryArea::pendingMeetingDeletions() const {
    return read<QStringList>(
        [](const AppModel& m) { return textsOf(libraryOf(m).pendingMeetingDeletions.get()); });
}

QStringList LibraryArea::pendingActionDeletions() const {
    return read<QStringList>(
        [](const AppModel& m) { return textsOf(libraryOf(m).pendingActionDeletions.get()); });
}

// A model with no count and a count of zero both come out as 0, so QML cannot tell them apart.
int LibraryArea::openActionItemCount() const {
    return read<int>([](const AppModel& m) {
        return static_cast<int>(libraryOf(m).openActionItemCount().value_or(0));
    });
}

// Builds a new list on every call. refreshDerived relies on this to compare the present faces with
// those last announced.
QList<SmartFolderFace> LibraryArea::smartFolders() const {
    return read<QList<SmartFolderFace>>(
        [](const AppModel& m) { return smartFolderFaces(workspacesOf(m).smartFolders()); });
}

QString LibraryArea::unfiledName() const {
    const std::string_view name = Model::FolderName::unfiled;
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QList<FolderNameFace> LibraryArea::folders() const {
    return read<QList<FolderNameFace>>([](const AppModel& m) {
        QList<FolderNameFace> list;
        for (const Model::MeetingFolder& folder : workspacesOf(m).folders())
            list.push_back(
                {QString::fromStdString(folder.id), QString::fromStdString(folder.name)});
        return list;
    });
}

// With no smart workspace selected this is a null QString, which QML sees as an empty string. The
// label below follows the same rule, and both are announced by meetingsFolderChanged.
QString LibraryArea::meetingsFolderID() const {
    return read<QString>([](const AppModel& m) {
        return libraryOf(m).meetingsFolder.get()
                   ? QString::fromStdString(libraryOf(m).meetingsFolder.get()->id())
                   : QString();
    });
}

QString LibraryArea::meetingsFolderLabel() const {
    return read<QString>([](const AppModel& m) {
        return libraryOf(m).meetingsFolder.get()
                   ? QString::fromStdString(libraryOf(m).meetingsFolder.get()->label)
                   : QString();
    });
}

FolderChoice LibraryArea::libraryFolder() const {
    return read<FolderChoice>(
        [](const AppModel& m) { return FolderChoice(libraryOf(m).libraryFolder.get()); });
}

QStringList LibraryArea::expandedFolderIDs() const {
    return read<QStringList>([](const AppModel& m) {
        return textsOf(workspacesOf(m).sidebarOutline.get().expandedFolderIDs);
    });
}

// An empty scope stands for no restriction, which differs from the unfiled scope that showUnfiled
// passes. The rows are not touched here; they follow when the libraryFolder topic reaches
// modelChanged.
void LibraryArea::showAllMeetings() {
    act([](AppModel& m) { workspacesOf(m).selectLibraryFolder(std::nullopt); });
}

void LibraryArea::showUnfiled() {
    act([](AppModel& m) { workspacesOf(m).selectLibraryFolder(Model::FolderScope::unfiled()); });
}

void LibraryArea::showFolder(const QString& folderID) {
    act([&](AppModel& m) {
        workspacesOf(m).selectLibraryFolder(Model::FolderScope::folder(folderID.toStdString()));
    });
}

void LibraryArea::requestRenameFolder(const QString& folderID) {
    act([&](AppModel& m) { workspacesOf(m).requestRenameFolder(folderID.toStdString()); });
}

void LibraryArea::requestDeleteFolder(const QString& folderID) {
    act([&](AppModel& m) { workspacesOf(m).requestDeleteFolder(folderID.toStdString()); });
}

// The meeting to move is optional to the model and so goes through modelText, while the name is
// handed over as typed, even when empty. The result is the model's message, not the new
// workspace's id.
QString LibraryArea::createFolder(const QString& name, const QString& movingMeetingID,
                                  bool forRecording) {
    return call<QString>([&](AppModel& m) {
        return qmlText(workspacesOf(m).createFolder(name.toStdString(), modelText(movingMeetingID),
                                                    forRecording));
    });
}

QString LibraryArea::renameFolder(const QString& folderID, const QString& name) {
    return call<QString>([&](AppModel& m) {
        return qmlText(workspacesOf(m).renameFolder(folderID.toStdString(), name.toStdString()));
    });
}

void LibraryArea::deleteFolder(const QString& folderID) {
    act([&](AppModel& m) { workspacesOf(m).deleteFolder(folderID.toStdString()); });
}

// The drag text is passed on unparsed, so it is the model that decides whether it names a meeting.
bool LibraryArea::dropMeeting(const QString& dragged, const QString& folderID) {
    return call<bool>([&](AppModel& m) {
        return workspacesOf(m).dropMeeting(dragged.toStdString(), modelText(folderID));
    });
}

void LibraryArea::swipeDeleteActionItem(const QString& itemID) {
    act([&](AppModel& m) { libraryOf(m).swipeDeleteActionItem(itemID.toStdString()); });
}

void LibraryArea::deleteMeeting(const QString& meetingID) {
    act([&](AppModel& m) { libraryOf(m).deleteMeeting(meetingID.toStdString()); });
}

void LibraryArea::deleteAudio(const QString& meetingID) {
    act([&](AppModel& m) { libraryOf(m).deleteAudio(meetingID.toStdString()); });
}

void LibraryArea::renameMeeting(const QString& meetingID, const QString& title) {
    act([&](AppModel& m) {
        libraryOf(m).renameMeeting(meetingID.toStdString(), title.toStdString());
    });
}

void LibraryArea::moveActionItem(const QString& itemID, AppEnums::ActionStatus status) {
    act([&](AppModel& m) {
        libraryOf(m).moveActionItem(itemID.toStdString(), convertEnum<Model::ActionStatus>(status));
    });
}

// Looks the id up in a current list instead of trusting what QML last showed. If nothing matches,
// chosen stays empty and the model is still called, which clears the selection.
void LibraryArea::openFolder(const QString& smartFolderID) {
    act([&](AppModel& m) {
        const std::string id = smartFolderID.toStdString();
        std::optional<Model::SmartFolder> chosen;
        for (Model::SmartFolder& folder : workspacesOf(m).smartFolders()) {
            if (folder.id() == id) {
                // The move needs smartFolders() to return a list of its own; from a reference into
                // the model it would empty the stored entry.
                chosen = std::move(folder);
                break;
            }
        }
        libraryOf(m).openFolder(chosen);
    });
}

QString LibraryArea::saveGlossaryTerm(const QString& term, const QString& aliases,
                                      const QString& definition, const QString& language,
                                      const QString& replacing) {
    return call<QString>([&](AppModel& m) {
        return qmlText(libraryOf(m).saveGlossaryTerm(term.toStdString(), aliases.toStdString(),
                                                     definition.toStdString(),
                                                     language.toStdString(), modelText(replacing)));
    });
}

void LibraryArea::deleteGlossaryTerm(const QString& term) {
    act([&](AppModel& m) { libraryOf(m).deleteGlossaryTerm(term.toStdString()); });
}

int LibraryArea::importGlossary(const Model::GlossaryImport::Plan& plan,
                                const QString& defaultLanguage) {
    return call<int>([&](AppModel& m) {
        return static_cast<int>(libraryOf(m).importGlossary(plan, defaultLanguage.toStdString()));
    });
}

// Goes straight to the list without the model. No topic refills these rows, so they stay until the
// next call.
void LibraryArea::showSearchResults(const std::string& query,
                                    const std::vector<Model::SearchResultGroup>& groups) {
    searchHits_.show(query, SearchHitRow::of(groups));
}

// Brings the lists in step with a model topic. The order inside each branch matters: rows first,
// then the derived values, then contentChanged.
void LibraryArea::modelChanged(Topic topic) {
    if (topic == LibraryTopic::pendingMeetingDeletions) {
        // A swipe deletion and its undo name the meetings they hide and
        // show again.
        std::vector<std::string> named;
        act([&](AppModel& m) {
            const std::set<std::string>& pending = libraryOf(m).pendingMeetingDeletions.get();
            // Takes the ids in one set but not the other: with a and b pending now and b and c
            // seen last, it names a, newly hidden, and c, shown again. Both ranges must be sorted,
            // as std::set keeps them. pendingSeen_ is brought up to date by the patch or the
            // refresh that follows, not here.
            std::set_symmetric_difference(pending.begin(), pending.end(), pendingSeen_.begin(),
                                          pendingSeen_.end(), std::back_inserter(named));
        });
        if (!patchMeetings(named)) refreshMeetings();
        refreshDerived();
        emit contentChanged();
    } else if (topic == LibraryTopic::pendingActionDeletions) {
        refreshActionItems();
        refreshDerived();
    } else if (topic.oneOf({LibraryTopic::libraryFolder, LibraryTopic::meetingsFolder})) {
        // Another selection can replace any number of rows, so no patch is tried.
        refreshMeetings();
    } else if (topic == Model::AppModelNavigationTopic::screen) {
        // The screen decides which meeting is current, so the transcript is chosen anew, or
        // emptied, on each move.
        refreshTranscript();
    }
}

MeetingListModel* LibraryArea::meetings() {
    // The flag has to be set before the refresh, which returns at once while it is false. Later
    // calls find it true and only hand out the pointer.
    if (!std::exchange(meetingsAsked_, true)) refreshMeetings();
    return &meetings_;
}

void LibraryArea::refreshMeetings() {
    if (!meetingsAsked_) return;
    // The rows, the pending deletions and the order are taken in one go. If one lagged behind,
    // meetingRow would search by places that do not fit the rows, or the next deletion would name
    // the wrong meetings.
    act([this](AppModel& m) {
        meetings_.show(libraryOf(m).folderMeetings());
        pendingSeen_ = libraryOf(m).pendingMeetingDeletions.get();
        meetingOrder_.follow(storeOf(m).sharedMeetings());
    });
}

std::optional<std::size_t> LibraryArea::meetingRow(const std::string& meetingID) const {
    const std::optional<double> place = meetingOrder_.known(meetingID);
    if (!place) return std::nullopt;
    const auto& rows = meetings_.rows();
    // Finds the first row at or after the place, which may belong to a neighbour. With rows at
    // places 1, 4 and 7, a hidden meeting at place 5 lands on the row at 7, and the id check below
    // turns it away.
    const auto at = meetingOrder_.firstFrom(rows.begin(), rows.end(), *place, libraryRowID);
    if (at == rows.end() || at->id != meetingID) return std::nullopt;
    return static_cast<std::size_t>(at - rows.begin());
}

// Sorts the named meetings into rows to update, remove or insert before touching the list, so the
// row numbers gathered all refer to the same unchanged rows. After a false the caller must call
// refreshMeetings: the last failure comes when rows have already been updated.
bool LibraryArea::patchMeetings(const std::vector<std::string>& meetingIDs) {
    // Nothing to patch before the list is first filled.
    if (!meetingsAsked_) return true;
    const auto held = model();
    if (!held) return false;
    const Model::MeetingPlaces places(*held);
    std::vector<std::pair<std::size_t, Model::Meeting>> edits;
    std::vector<std::size_t> gone;
    std::vector<Model::Meeting> joining;
    std::set<std::string> seen;
    for (const std::string& id : meetingIDs) {
        // A repeated id would be inserted twice, or have its row removed twice and take a
        // neighbour with it.
        if (!seen.insert(id).second) continue;
        std::optional<Model::Meeting> meeting = storeOf(*held).meeting(id);
        // The meeting is dereferenced below only when shown, so an id the store no longer holds
        // must get no place here.
        const bool shown = places.of(meeting).has_value();
        const std::optional<std::size_t> row = meetingRow(id);
        if (!row) {
            if (shown) joining.push_back(std::move(*meeting));
        } else if (shown) {
            edits.emplace_back(*row, std::move(*meeting));
        } else {
            gone.push_back(*row);
        }
    }
    // Meetings that join the list (one, or a page of the library read after
    // the first frame) go in by library order: before the first row after
    // each, the ones landing together as one insertion.
    std::vector<std::pair<std::size_t, std::vector<Model::Meeting>>> runs;
    if (!joining.empty()) {
        // Rows going in and out at once come from a whole reading.
        if (!gone.empty()) return false;
        // Every one of several is in the store's list: placed from it again,
        // the rows shown keep their order.
        if (joining.size() > 1) meetingOrder_.follow(storeOf(*held).sharedMeetings());
        std::vector<std::pair<double, Model::Meeting>> ranked;
        for (Model::Meeting& meeting : joining) {
            const std::optional<double> place = meetingOrder_.place(storeOf(*held), meeting.id);
            if (!place) return false;
            ranked.emplace_back(*place, std::move(meeting));
        }
        // Ascending places bring meetings bound for the same gap next to each other, which is why
        // comparing with the last run is enough below.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto& rows = meetings_.rows();
        for (auto& [place, meeting] : ranked) {
            // The position counts rows as they are before any insertion. With rows at places 1, 2
            // and 5, joining places 3, 4 and 6 give positions 2, 2 and 3: one run of two meetings
            // before row 2 and one run at the end.
            const auto at = static_cast<std::size_t>(
                meetingOrder_.firstFrom(rows.begin(), rows.end(), place, libraryRowID) -
                rows.begin());
            if (runs.empty() || runs.back().first != at)
                runs.emplace_back(at, std::vector<Model::Meeting>{});
            runs.back().second.push_back(std::move(meeting));
        }
        // Each run costs a pass over the rows; past this many, one reading
        // of the library costs less.
        constexpr std::size_t mostRuns = 64;
        if (runs.size() > mostRuns) return false;
    }
    pendingSeen_ = libraryOf(*held).pendingMeetingDeletions.get();
    // Updates come first, while their row numbers still hold; an insertion or removal would shift
    // them. Insertions and removals never meet in one pass, because that case returned above.
    for (auto& [row, meeting] : edits) meetings_.updateRow(row, std::move(meeting));
    // A meeting the list shows already, where its place did not find it, has
    // the list read again.
    if (!runs.empty() && !meetings_.putRowRuns(std::move(runs))) return false;
    // From the last, so the rows before stay where they are.
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (const std::size_t row : gone) meetings_.takeRows(row, row);
    return true;
}

void LibraryArea::refreshTranscript() {
    act([this](AppModel& m) {
        const std::optional<std::string> meetingID = navigationOf(m).currentMeetingID();
        if (!meetingID) {
            // Showing an empty id with no lines clears the list, so the last meeting's transcript
            // does not linger on other screens.
            transcript_.show(std::string{}, {});
            return;
        }
        transcript_.show(*meetingID, storeOf(m).transcript(*meetingID));
    });
}

ActionItemListModel* LibraryArea::actionItems() {
    if (!std::exchange(actionItemsAsked_, true)) refreshActionItems();
    return &actionItems_;
}

void LibraryArea::refreshActionItems() {
    if (!actionItemsAsked_) return;
    act([this](AppModel& m) { actionItems_.show(libraryOf(m).libraryActionItems()); });
}

// The new value is stored before its signal goes out, so a listener that leads back here does not
// set off the same signal again.
void LibraryArea::refreshDerived() {
    if (const int count = openActionItemCount(); count != shownOpenActionItemCount_) {
        shownOpenActionItemCount_ = count;
        emit openActionItemCountChanged();
    }
    if (QList<SmartFolderFace> folders = smartFolders(); folders != shownSmartFolders_) {
        shownSmartFolders_ = std::move(folders);
        emit smartFoldersChanged();
    }
}

// Has no asked flag, unlike the meetings and action items: the glossary is filled from
// construction on.
void LibraryArea::refreshGlossary() {
    act([this](AppModel& m) { glossary_.show(storeOf(m).glossary()); });
}

}  // namespace OrvoUI::App
