/*
 * Feeds the sidebar's tree from the app model. SidebarOutline follows the library and navigation
 * areas, rebuilds the folder entries and counts when content changes, and raises a revision for
 * answers that are read from the model on each call. Each SidebarMeetingList listens to its
 * outline's meetingsChanged, reads the meetings of one folder again and makes rows for the range
 * on show, plus the row that has the keys. User actions are passed to the model and leave the
 * outline's own state alone; without a model they do nothing. Places have to be set before rows
 * are made, since the rows read them.
 */
#include "OrvoUI/App/Window/SidebarOutline.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Areas/NavigationArea.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SidebarOutlineState.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <algorithm>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::SidebarOutlineState;

std::optional<std::string> folderOf(const QString& folderID) {
    return modelText(folderID);
}

}  // namespace

// --- SidebarOutline ---

SidebarFolderListModel::SidebarFolderListModel(QObject* parent)
    : RecordListModel([](const SidebarFolderEntry& f) { return f.id; },
                      {
                          field("folderID", &SidebarFolderEntry::id),
                          field("name", &SidebarFolderEntry::name),
                          field("count", &SidebarFolderEntry::count),
                      },
                      parent) {}

SidebarMeetingListModel::SidebarMeetingListModel(QObject* parent)
    : RecordListModel([](const Model::Meeting& m) { return m.id; },
                      {
                          field("meetingID", &Model::Meeting::id),
                          field("title", &Model::Meeting::title),
                          field("when", &Model::Meeting::when),
                      },
                      parent) {}

SidebarOutline::SidebarOutline(QObject* parent) : QObject(parent), folders_(this) {}

// A null bridge lets go of both areas. Each setter calls follow when its area differs, so one
// change of bridge can rebuild the entries twice, the first time with the new library beside the
// old navigation.
void SidebarOutline::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
    setNavigation(bridge ? bridge->navigation() : nullptr);
}

void SidebarOutline::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    follow();
}

void SidebarOutline::setNavigation(NavigationArea* navigation) {
    if (navigation == navigation_) return;
    navigation_ = navigation;
    follow();
}

void SidebarOutline::follow() {
    // Every connection is dropped and made again whichever area changed: none stays on the old
    // area, and none is doubled, which would run changed() twice for one signal.
    for (const QMetaObject::Connection& c : following_) QObject::disconnect(c);
    following_.clear();
    if (library_) {
        for (auto signal :
             {&LibraryArea::sidebarOutlineChanged, &LibraryArea::contentChanged,
              &LibraryArea::libraryFolderChanged, &LibraryArea::meetingsFolderChanged})
            following_.push_back(connect(library_, signal, this, &SidebarOutline::changed));
    }
    if (navigation_) {
        // The screen on show moves only which entry is marked.
        following_.push_back(
            connect(navigation_, &NavigationArea::screenChanged, this, &SidebarOutline::moved));
    }
    // The swap itself sends no signal, so the entries are read once here; with the library gone
    // this empties them.
    changed();
}

void SidebarOutline::changed() {
    std::vector<SidebarFolderEntry> entries;
    allCount_ = 0;
    if (const auto m = model()) {
        const Model::FolderCounts counts = workspacesOf(*m).folderCounts();
        allCount_ = static_cast<int>(counts.all);
        for (Model::MeetingFolder& folder : workspacesOf(*m).folders()) {
            // Looked up before the id is moved into the entry, which would leave nothing to search
            // for. A folder without an entry in the counts shows 0.
            const auto count = counts.byFolder.find(folder.id);
            entries.push_back({std::move(folder.id), std::move(folder.name),
                               count == counts.byFolder.end() ? 0 : count->second});
        }
    }
    // Folders first, then the meeting lists that refresh on meetingsChanged, and the revision
    // last, so that whoever asks again because of it finds both up to date.
    folders_.show(std::move(entries));
    emit meetingsChanged();
    moved();
}

// Which entries are marked or open is not stored here, so one rising number tells of a change in
// any of them. A change of screen comes straight here and spares the folder entries and meeting
// lists a rebuild.
void SidebarOutline::moved() {
    ++revision_;
    emit revisionChanged();
}

// Null without a library and also once the model has gone, as only a weak pointer is held. Callers
// keep the result in a local for as long as they use references into the model; it must not be
// stored, or the outline would keep the model alive.
std::shared_ptr<AppModel> SidebarOutline::model() const {
    return library_ ? library_->heldModel().lock() : nullptr;
}

bool SidebarOutline::meetingsExpanded() const {
    const auto m = model();
    return m ? workspacesOf(*m).sidebarOutline.get().meetingsExpanded : true;
}

bool SidebarOutline::foldersExpanded() const {
    const auto m = model();
    return m ? workspacesOf(*m).sidebarOutline.get().foldersExpanded : true;
}

// The stored count dates from the last changed() and can outlast the model, so it is given only
// while there is one.
int SidebarOutline::allCount() const {
    return model() ? allCount_ : 0;
}

// Needs both folder filters empty, while folderSelected compares libraryFolder alone. With only
// meetingsFolder set, neither this entry nor a folder is marked.
bool SidebarOutline::meetingsSelected() const {
    const auto m = model();
    return m && navigationOf(*m).screen.get().kind == Model::Screen::Kind::meetings &&
           !libraryOf(*m).libraryFolder.get() && !libraryOf(*m).meetingsFolder.get();
}

bool SidebarOutline::folderExpanded(const QString& folderID) const {
    const auto m = model();
    return m &&
           workspacesOf(*m).sidebarOutline.get().expandedFolderIDs.contains(folderID.toStdString());
}

bool SidebarOutline::folderSelected(const QString& folderID) const {
    const auto m = model();
    return m && !folderID.isEmpty() &&
           navigationOf(*m).screen.get().kind == Model::Screen::Kind::meetings &&
           libraryOf(*m).libraryFolder.get() == Model::FolderScope::folder(folderID.toStdString());
}

bool SidebarOutline::canMoveFolder(const QString& folderID, int offset) const {
    const auto m = model();
    return m && workspacesOf(*m).canMoveFolder(folderID.toStdString(), offset);
}

bool SidebarOutline::meetingSelected(const QString& meetingID) const {
    const auto m = model();
    if (!m || meetingID.isEmpty()) return false;
    const Model::Screen& screen = navigationOf(*m).screen.get();
    return screen.kind == Model::Screen::Kind::detail &&
           screen.meetingID == meetingID.toStdString();
}

// The new state is the opposite of the model's current one, not of a flag kept here, so two views
// of the same outline cannot drift apart.
void SidebarOutline::toggleMeetings() {
    if (const auto m = model())
        workspacesOf(*m).expandMeetings(!workspacesOf(*m).sidebarOutline.get().meetingsExpanded);
}

void SidebarOutline::expandMeetings() {
    if (const auto m = model()) workspacesOf(*m).expandMeetings(true);
}

void SidebarOutline::toggleFolders() {
    if (const auto m = model())
        workspacesOf(*m).expandFolders(!workspacesOf(*m).sidebarOutline.get().foldersExpanded);
}

void SidebarOutline::expandFolders() {
    if (const auto m = model()) workspacesOf(*m).expandFolders(true);
}

void SidebarOutline::toggleFolder(const QString& folderID) {
    if (folderID.isEmpty()) return;
    if (const auto m = model()) workspacesOf(*m).toggleFolderOpen(folderID.toStdString());
}

void SidebarOutline::expandFolder(const QString& folderID) {
    if (folderID.isEmpty()) return;
    if (const auto m = model()) workspacesOf(*m).expandFolder(folderID.toStdString());
}

void SidebarOutline::openMeetings() {
    if (const auto m = model()) workspacesOf(*m).openLibraryFolder(std::nullopt);
}

void SidebarOutline::openFolder(const QString& folderID) {
    if (folderID.isEmpty()) return;
    if (const auto m = model())
        workspacesOf(*m).openLibraryFolder(Model::FolderScope::folder(folderID.toStdString()));
}

void SidebarOutline::openMeeting(const QString& meetingID) {
    if (meetingID.isEmpty()) return;
    if (const auto m = model())
        navigationOf(*m).go(
            Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::summary));
}

void SidebarOutline::newFolder() {
    if (const auto m = model()) workspacesOf(*m).requestNewFolder(std::nullopt);
}

void SidebarOutline::askAcrossFolder(const QString& folderID) {
    if (const auto m = model()) workspacesOf(*m).askAcrossFolder(folderID.toStdString());
}

void SidebarOutline::renameFolder(const QString& folderID) {
    if (const auto m = model()) workspacesOf(*m).requestRenameFolder(folderID.toStdString());
}

// Asks canMoveFolder again at the moment of the move, since the folders may have changed after the
// caller last asked; a move no longer possible is dropped silently.
void SidebarOutline::moveFolder(const QString& folderID, int offset) {
    const auto m = model();
    if (m && workspacesOf(*m).canMoveFolder(folderID.toStdString(), offset))
        workspacesOf(*m).moveFolder(folderID.toStdString(), offset);
}

void SidebarOutline::deleteFolder(const QString& folderID) {
    if (const auto m = model()) workspacesOf(*m).requestDeleteFolder(folderID.toStdString());
}

// All the texts go to the model in one call, and its answer is handed back as whether the drop was
// taken.
bool SidebarOutline::dropOn(const QStringList& dragged, const QString& folderID) {
    const auto m = model();
    if (!m) return false;
    std::vector<std::string> texts;
    for (const QString& text : dragged) texts.push_back(text.toStdString());
    return workspacesOf(*m).dropMeetings(texts, folderOf(folderID));
}

// --- SidebarMeetingList ---

SidebarMeetingList::SidebarMeetingList(QObject* parent)
    : QObject(parent), meetings_(this), shown_(this) {}

void SidebarMeetingList::setOutline(SidebarOutline* outline) {
    if (outline == outline_) return;
    QObject::disconnect(following_);
    outline_ = outline;
    // The first reading of another outline has no arrivals: while this is false, refresh marks
    // none of the meetings as new. It has to be cleared before refresh runs.
    filled_ = false;
    if (outline) {
        following_ =
            connect(outline, &SidebarOutline::meetingsChanged, this, &SidebarMeetingList::refresh);
    }
    refresh();
    emit outlineChanged();
}

void SidebarMeetingList::setFolderID(const QString& folderID) {
    if (folderID == folderID_) return;
    folderID_ = folderID;
    filled_ = false;
    refresh();
    // outlineKey is worked out from the folder id, so it changes with the folder as well as with
    // the outline.
    emit outlineChanged();
}

Model::FolderScope SidebarMeetingList::scope() const {
    return folderID_.isEmpty() ? Model::FolderScope::unfiled()
                               : Model::FolderScope::folder(folderID_.toStdString());
}

QString SidebarMeetingList::outlineKey() const {
    return QString::fromStdString(Model::outlineKey(scope()));
}

// Stands for the gap after the last row in dropBefore_, where an empty string already means no
// gap. drop turns it into an empty target.
QString SidebarMeetingList::endMarker() {
    // No meeting id holds a NUL.
    return QString(QChar(u'\0')) + QStringLiteral("end");
}

// Compares the new list with the places of the last one to find which meetings arrived and whether
// the row with the keys left, then makes the rows and hands the keys on. positions_ holds the old
// places until the comparison is done, and the new ones before either list model changes.
void SidebarMeetingList::refresh() {
    const auto m = outline_ ? outline_->model() : nullptr;
    std::vector<Model::Meeting> all =
        m ? workspacesOf(*m).sidebarMeetings(scope()) : std::vector<Model::Meeting>{};
    std::unordered_map<std::string, int> positions;
    positions.reserve(all.size());
    arriving_.clear();
    for (const Model::Meeting& meeting : all) {
        // The size before the insertion is the row's index. This relies on ids being unique: a
        // repeated one would not be inserted, and the places after it would fall behind the rows.
        positions.emplace(meeting.id, static_cast<int>(positions.size()));
        if (filled_ && !positions_.contains(meeting.id)) arriving_.insert(meeting.id);
    }
    // The meeting whose row has the keys left the list: the row now at its
    // place takes them (the one before when it was last; none when the
    // list is empty).
    std::optional<std::string> successor;
    const auto keptWas = positions_.find(kept_);
    if (keptWas != positions_.end() && !positions.contains(kept_)) {
        const auto& made = shown_.rows();
        // Searched among the rows made, not the whole list, since only a made row can have the
        // keys. It is copied because the new list no longer holds it.
        const auto row = std::find_if(made.begin(), made.end(),
                                      [&](const Model::Meeting& r) { return r.id == kept_; });
        if (row != made.end()) {
            leaving_ = *row;
            leavingAt_ = keptWas->second;
            // With A, B, C and the keys on B at place 1, losing B leaves A, C and index min(1, 1),
            // so C takes them. Losing C from place 2 gives min(2, 1), so B does. An emptied list
            // gives an empty id, which still counts as a handover.
            successor =
                all.empty()
                    ? std::string()
                    : all[std::min(static_cast<std::size_t>(leavingAt_), all.size() - 1)].id;
        }
    }
    // The places first: the rows made by the change below read theirs.
    positions_ = std::move(positions);
    // Only a reading with a model counts as filled. Otherwise the empty list shown before the
    // model came would make every meeting in the first real one an arrival.
    filled_ = filled_ || m != nullptr;
    const QString from = QString::fromStdString(kept_);
    // The row that takes the keys is made with the others, the one that
    // had them still beside it: were it to go first, the keys would fall
    // to the sidebar, which would scroll to show it.
    if (successor) kept_ = *successor;
    // The whole list goes in before the window, because showWindow picks its rows from it by the
    // places just set.
    meetings_.show(std::move(all));
    showWindow();
    // Emptied once the rows are made, so a row made later by scrolling is not taken for a new
    // meeting.
    arriving_.clear();
    ++places_;
    emit placesChanged();
    if (successor) {
        // Sent while both rows exist, so that focus can pass from one to the other. kept_ already
        // names the successor, so a keepRow(from, false) set off by this changes nothing. Only
        // then is the leaving row dropped and the window made again without it.
        emit keysHandedOn(from, QString::fromStdString(*successor));
        leaving_.reset();
        showWindow();
    }
}

void SidebarMeetingList::showWindow() {
    const auto& rows = meetings_.rows();
    const int count = static_cast<int>(rows.size());
    const int first = std::clamp(first_, 0, count);
    // The lower bound first - 1 lets the range be empty and never exceeds count - 1. With 5 rows
    // and a range of 10 to 20, first becomes 5 and last 4, so the loop below adds nothing; with no
    // rows they become 0 and -1.
    const int last = std::clamp(last_, first - 1, count - 1);
    const auto kept = positions_.find(kept_);
    const int keptAt = kept == positions_.end() ? -1 : kept->second;
    std::vector<Model::Meeting> window;
    // The range itself is last - first + 1 rows; the other two places are for the kept row and the
    // leaving one.
    window.reserve(static_cast<std::size_t>(last - first + 3));
    // The kept row joins on its own side of the range, so the order holds: for rows 10 to 20, a
    // kept row 3 comes first and a kept row 50 last, while 12 is already among them and is not
    // added twice.
    if (keptAt >= 0 && keptAt < first) window.push_back(rows[static_cast<std::size_t>(keptAt)]);
    for (int at = first; at <= last; ++at) window.push_back(rows[static_cast<std::size_t>(at)]);
    if (keptAt > last) window.push_back(rows[static_cast<std::size_t>(keptAt)]);
    if (leaving_) {
        // Just before the row now at its place, so that the rows made keep
        // the list's order.
        const auto before = std::find_if(window.begin(), window.end(), [&](const auto& r) {
            return positions_.at(r.id) >= leavingAt_;
        });
        // When B has left place 1 of A, B, C, the window holds A at 0 and C at 1, and B goes in
        // before C. If no row stands at or after its old place, it goes to the end.
        window.insert(before, *leaving_);
    }
    shown_.show(std::move(window));
}

// Places count the whole list, not just the rows made: with rows 10 to 20 on show, the first of
// them is at 10. An id not in the list gives -1, which meetingAt answers with an empty string.
int SidebarMeetingList::position(const QString& meetingID) const {
    const auto found = positions_.find(meetingID.toStdString());
    return found == positions_.end() ? -1 : found->second;
}

QString SidebarMeetingList::meetingAt(int position) const {
    const auto& rows = meetings_.rows();
    if (position < 0 || position >= static_cast<int>(rows.size())) return {};
    return QString::fromStdString(rows[static_cast<std::size_t>(position)].id);
}

void SidebarMeetingList::showRows(int first, int last) {
    if (first == first_ && last == last_) return;
    // Kept as asked for, not clamped, so that a range reaching past a short list takes effect by
    // itself when the list grows.
    first_ = first;
    last_ = last;
    showWindow();
}

// Losing the keys counts only while this row is still the kept one. When another row has taken
// them first, the late call from the old row must not clear the new one.
void SidebarMeetingList::keepRow(const QString& meetingID, bool kept) {
    const std::string id = meetingID.toStdString();
    if (kept) {
        const bool made = std::any_of(shown_.rows().begin(), shown_.rows().end(),
                                      [&](const Model::Meeting& r) { return r.id == id; });
        kept_ = id;
        // A row already made needs no change of the window; one kept before it outside the range
        // then stays made until the next change.
        if (!made) showWindow();
    } else if (kept_ == id) {
        // Its row goes with the next change of the rows shown, not under
        // the handler of the focus it just lost.
        kept_.clear();
    }
}

bool SidebarMeetingList::arriving(const QString& meetingID) const {
    return arriving_.contains(meetingID.toStdString());
}

void SidebarMeetingList::setDropBefore(const QString& value) {
    if (value == dropBefore_) return;
    dropBefore_ = value;
    emit dropBeforeChanged();
}

double SidebarMeetingList::gapOffset(int position) const {
    if (dropBefore_.isEmpty() || dropBefore_ == endMarker()) return 0;
    // Qualified because the parameter hides the member of the same name. With the gap before place
    // 2, rows 0 and 1 stay and those from 2 on move down by gap; a target that has left the list
    // moves none.
    const int target = SidebarMeetingList::position(dropBefore_);
    if (target < 0) return 0;
    return position >= target ? gap : 0;
}

// A row clears the gap only if it is still the target. When a drag enters the next row before it
// leaves this one, the late leave must not close the gap just opened there.
void SidebarMeetingList::targetRow(const QString& meetingID, bool on) {
    if (on) {
        setDropBefore(meetingID);
    } else if (dropBefore_ == meetingID) {
        setDropBefore(QString());
    }
}

void SidebarMeetingList::targetEnd(bool on) {
    targetRow(endMarker(), on);
}

void SidebarMeetingList::drop(const QStringList& dragged, const QString& before) {
    const auto m = outline_ ? outline_->model() : nullptr;
    std::vector<std::string> ids;
    for (const QString& text : dragged) {
        // Texts that hold no meeting id are passed over; if none does, the drop only closes the
        // gap.
        if (auto id = Model::MeetingDrag::meetingID(text.toStdString())) ids.push_back(*id);
    }
    if (m && !ids.empty()) {
        const Model::FolderScope list = scope();
        const std::optional<std::string> target =
            before == endMarker() ? std::nullopt : modelText(before);
        const std::string& first = ids.front();
        // Asked before anything is filed, because filing can refresh this list and the dragged
        // meeting would then look as if it had been here from the start.
        const bool ours = positions_.contains(first);
        bool place = ours;
        if (!ours) {
            // From elsewhere: every text is filed, the first lands at the gap.
            for (const QString& text : dragged)
                place = workspacesOf(*m).dropMeeting(text.toStdString(), list.folderID) || place;
        }
        if (place) workspacesOf(*m).moveSidebarMeeting(first, target, list);
    }
    // Closes the gap even when nothing was moved.
    setDropBefore(QString());
}

}  // namespace OrvoUI::App
