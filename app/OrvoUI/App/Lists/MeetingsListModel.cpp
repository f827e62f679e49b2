/*
 * Keeps the rows of a meetings list in step with the model. Changes are not applied as they
 * arrive: they are gathered as a whole-list mark, a set of named meetings or a set of folded
 * groups, and one posted `apply` deals with them together. `apply` patches the present rows when
 * the marks allow it, and otherwise reads the whole list again. Nothing is applied by the queue
 * before the component is complete or while the list is dormant; the marks wait until then.
 * Entries come from a cache that may be lent by the bridge, so unchanged meetings keep the same
 * entry object.
 */
#include "OrvoUI/App/Lists/MeetingsListModel.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntryCache.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/WallClockTurns.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/Error.h"

#include <QPointer>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Kind = Model::MeetingsItem::Kind;

std::string rowKindName(Kind kind) {
    switch (kind) {
        case Kind::groupHeader:
            return "group";
        case Kind::columnHeader:
            return "columns";
        case Kind::meeting:
            return "meeting";
        case Kind::cardRow:
            return "cards";
    }
    // Reached only by a value outside the listed kinds.
    return "meeting";
}

using Role = MeetingsListModel::Role;

Role entryRole() {
    return {"meeting",
            [](const MeetingsRow& row) {
                // Rows of other kinds give an empty entry and not an invalid value, so the role
                // has one type throughout.
                return row.kind == Kind::meeting && !row.entries.empty()
                           ? QVariant::fromValue(*row.entries.front())
                           : QVariant::fromValue(MeetingEntry{});
            },
            [](const MeetingsRow& a, const MeetingsRow& b) {
                // Two rows that are both something other than a meeting count as equal here.
                // Meeting rows are compared by the entry pointers they hold, not by content, which
                // works because the cache hands out the same object while an entry is unchanged.
                return (a.kind == Kind::meeting) == (b.kind == Kind::meeting) &&
                       (a.kind != Kind::meeting || a.entries == b.entries);
            }};
}

Role cardsRole() {
    return {"cards",
            [](const MeetingsRow& row) {
                // Stays an empty list for a row that is not a card row, so a delegate can read the
                // role on any row.
                QVariantList cards;
                if (row.kind == Kind::cardRow) {
                    for (const auto& entry : row.entries)
                        cards.push_back(QVariant::fromValue(*entry));
                }
                return QVariant(cards);
            },
            [](const MeetingsRow& a, const MeetingsRow& b) {
                // The same pointer comparison as for a meeting, over the row's cards in order: a
                // card added, replaced or moved makes the rows differ.
                return (a.kind == Kind::cardRow) == (b.kind == Kind::cardRow) &&
                       (a.kind != Kind::cardRow || a.entries == b.entries);
            }};
}

}  // namespace

// No role carries a group's count. Counts are kept beside the rows and go out through
// `groupCounts`.
MeetingsListModel::MeetingsListModel(QObject* parent)
    : RecordListModel(
          [](const MeetingsRow& row) { return row.key; },
          {
              field("key", &MeetingsRow::key),
              computed("kind", [](const MeetingsRow& row) { return rowKindName(row.kind); }),
              field("groupKey", &MeetingsRow::groupKey),
              field("headerKey", &MeetingsRow::headerKey),
              field("folderID", &MeetingsRow::folderID),
              field("name", &MeetingsRow::name),
              field("expanded", &MeetingsRow::expanded),
              field("closesGrid", &MeetingsRow::closesGrid),
              entryRole(),
              cardsRole(),
          },
          parent) {}

MeetingsList::MeetingsList(QObject* parent) : Presenter(parent), items_(this) {
    // Worked out from the starting width and size class, so that the setters have a true grid to
    // compare with.
    grid_ = Model::MeetingsGrid::of(width_, sizeClassValue());
}

MeetingsList::~MeetingsList() {
    // The midnight task is spawned apart from this object and has to be told that the list is
    // gone.
    if (midnight_) midnight_->request_stop();
}

// Names the groups that differ between the two lists: going from a, b to b, c names a and c. The
// names add up over several calls until the next `apply` takes them.
void MeetingsList::setCollapsed(const QStringList& collapsed) {
    if (collapsed == collapsed_) return;
    // Only the groups that open or shut are laid out again.
    for (const QString& key : collapsed) {
        if (!collapsed_.contains(key)) foldedGroups_.insert(key.toStdString());
    }
    for (const QString& key : collapsed_) {
        if (!collapsed.contains(key)) foldedGroups_.insert(key.toStdString());
    }
    collapsed_ = collapsed;
    emit collapsedChanged();
    queue();
}

void MeetingsList::toggle(const QString& groupKey) {
    QStringList next = collapsed_;
    if (next.contains(groupKey)) {
        // Removes every copy of the key, so one toggle opens the group even if the list named it
        // twice.
        next.removeAll(groupKey);
    } else {
        next.push_back(groupKey);
    }
    setCollapsed(next);
}

void MeetingsList::setWidth(double width) {
    if (width == width_) return;
    width_ = width;
    emit widthChanged();
    const Model::MeetingsGrid grid = Model::MeetingsGrid::of(width_, sizeClassValue());
    if (grid == grid_) return;
    // Only the number of columns decides which cards share a row. A width that changes the grid in
    // other ways is announced, but the rows stay as they are.
    const bool columnsMoved = grid.columns != grid_.columns;
    grid_ = grid;
    emit gridChanged();
    if (columnsMoved) schedule();
}

// Works like `setWidth`: the grid depends on both values, and the rows are read again only if the
// column count moved.
void MeetingsList::setSizeClass(int sizeClass) {
    if (sizeClass == sizeClass_) return;
    sizeClass_ = sizeClass;
    emit sizeClassChanged();
    const Model::MeetingsGrid grid = Model::MeetingsGrid::of(width_, sizeClassValue());
    if (grid == grid_) return;
    const bool columnsMoved = grid.columns != grid_.columns;
    grid_ = grid;
    emit gridChanged();
    if (columnsMoved) schedule();
}

Model::SizeClass MeetingsList::sizeClassValue() const {
    // A raw number that is no size class counts as M.
    return Model::sizeClassFromRawValue(sizeClass_).value_or(Model::SizeClass::m);
}

void MeetingsList::componentComplete() {
    complete_ = true;
    // Applied directly and not queued, so the rows are there as soon as the component is complete.
    applyNow();
}

// A changed folder or person also raises the cache's lookups revision. Without that, the whole
// reading that follows would get the old names back from the cache, as the meetings themselves did
// not change. The store's meetings topic is absent because `following` connects to it separately,
// to learn which meetings changed.
Presenter::TopicTable MeetingsList::topics() {
    using S = Model::MeetingStore::Topic;
    return {
        on({Model::AppModelLibraryTopic::pendingMeetingDeletions}, &MeetingsList::nameDeletions),
        on({Model::AppModelLibraryTopic::meetingsFolder, Model::AppModelLibraryTopic::libraryFolder,
            Model::AppModelNavigationTopic::meetingsLayout},
           &MeetingsList::schedule),
        on({S::folders, S::people}, [this] { entries_->lookupsChanged(); }),
        on({S::folders, S::people}, &MeetingsList::schedule),
        // A store that makes its date texts again tells the new day itself.
        on({S::today}, &MeetingsList::schedule),
    };
}

void MeetingsList::following(const std::shared_ptr<AppModel>& model) {
    // The bridge's entries while there is one; a list of its own is read
    // afresh for another model.
    AppBridge* const lender = bridge();
    entries_ = lender && model ? lender->meetingEntries() : nullptr;
    // Without a lender the cache starts empty, as entries resolved against the former model must
    // not be shown for this one.
    if (!entries_) entries_ = std::make_shared<MeetingEntryCache>();
    wholeList_ = true;
    // Stopped before the handle is dropped, so the former model's midnight task does not run on
    // beside the new one.
    if (midnight_) midnight_->request_stop();
    midnight_.reset();
    if (model) {
        // Meetings the store names are patched into the lists; a change it
        // cannot name reads them again.
        Presenter::hold(connect(&storeOf(*model), &Model::MeetingStore::changed, this,
                                [this, store = &storeOf(*model)](Model::MeetingStore::Topic topic) {
                                    // The store's other topics are handled through `topics`.
                                    if (topic != Model::MeetingStore::Topic::meetings) return;
                                    if (auto named = store->changedMeetings()) {
                                        // Added to the names already waiting, because several
                                        // store changes may come before one `apply`.
                                        namedMeetings_.insert(named->begin(), named->end());
                                        queue();
                                    } else {
                                        schedule();
                                    }
                                }));
        restartMidnight(*model);
    }
    // Before completion the whole-list mark is enough: `componentComplete` applies it.
    if (complete_) applyNow();
}

void MeetingsList::schedule() {
    // Set before `queue`, which may return without posting. The mark then survives for a later
    // `apply`.
    wholeList_ = true;
    queue();
}

void MeetingsList::queue() {
    // While one task is waiting, further changes only add their marks to it, so a burst of changes
    // costs one `apply`.
    if (!complete_ || scheduled_ || dormant()) return;
    const auto model = Presenter::held();
    if (!model) return;
    scheduled_ = true;
    // Lets a posted task see that it is out of date. If it was posted as 5 and `applyNow` has
    // since moved the number to 6, it finds a mismatch and leaves, even when a newer task has set
    // `scheduled_` again.
    const std::uint64_t generation = ++generation_;
    environmentOf(*model).executor.post([list = QPointer<MeetingsList>(this), generation] {
        if (!list || list->generation_ != generation || !list->scheduled_) return;
        list->apply();
    });
}

void MeetingsList::applyNow() {
    // Outdates a task still waiting in the executor, whose marks are handled here instead.
    ++generation_;
    apply();
}

void MeetingsList::keepAcrossScreens() {
    kept_ = true;
}

void MeetingsList::hold() {
    // Only the first holder of a kept list has anything to catch up on; later ones find it held
    // already.
    if (holds_++ > 0 || !kept_) return;
    // What changed while away, before the screen's first frame.
    if (wholeList_ || !namedMeetings_.empty() || !foldedGroups_.empty()) applyNow();
}

void MeetingsList::release() {
    // Keeps an unmatched release from taking the count below zero.
    if (holds_ > 0) --holds_;
    // Later: the screen letting it go is still calling it.
    if (holds_ == 0 && orphaned_) deleteLater();
}

std::shared_ptr<const MeetingEntry> MeetingsList::entryOf(const AppModel& model,
                                                          const Model::Meeting& meeting) {
    // Resolves against `folders_`, which `apply` refreshes before it builds rows. Used earlier, it
    // would give entries the former folder names.
    return entries_->entryOf(model, meeting, folders_);
}

void MeetingsList::nameDeletions() {
    const auto model = Presenter::held();
    if (!model) return;
    // Meetings that became pending or stopped being pending since the last look are named: with a,
    // b seen and b, c pending now, a and c are. Both sets are sorted, as the algorithm needs.
    const std::set<std::string>& pending = libraryOf(*model).pendingMeetingDeletions.get();
    std::set_symmetric_difference(pending.begin(), pending.end(), pendingSeen_.begin(),
                                  pendingSeen_.end(),
                                  std::inserter(namedMeetings_, namedMeetings_.end()));
    // The next difference is taken from here, so a meeting is not named twice for one change.
    pendingSeen_ = pending;
    queue();
}

void MeetingsList::apply() {
    // Cleared before the dormant check, or a dormant pass would leave the flag set and `queue`
    // would never post again.
    scheduled_ = false;
    // Left for the next screen that holds the list.
    if (dormant()) return;
    const auto model = Presenter::held();
    // The marks are taken and cleared before the rows change. A listener that folds a group or
    // schedules during this pass thus leaves its mark for the next one.
    const bool whole = std::exchange(wholeList_, false);
    const std::set<std::string> folded = std::exchange(foldedGroups_, {});
    if (model) folders_ = workspacesOf(*model).folders();
    // With no whole-list mark and nothing named, as after a plain `applyNow`, the list is read
    // whole.
    if (model && !whole && (!namedMeetings_.empty() || !folded.empty())) {
        // The groups' rows first, then the named meetings among them; the
        // headers tell their new state last.
        bool patched = std::all_of(folded.begin(), folded.end(),
                                   [&](const std::string& key) { return foldGroup(*model, key); });
        // Once any step reports failure the rest is skipped. Rows already patched do no harm,
        // because the whole reading below replaces them all.
        patched = patched && (namedMeetings_.empty() || patch(*model));
        if (patched) {
            flagFolded(folded);
            namedMeetings_.clear();
            ++revision_;
            emit applied();
            announceCounts();
            return;
        }
    }
    // The whole reading takes in the named meetings too.
    namedMeetings_.clear();
    std::vector<MeetingsRow> rows;
    std::size_t shown = 0;
    bool grouped = false;
    Model::MeetingsEmptyNote empty;
    if (model) {
        ++wholeReadings_;
        Model::MeetingsFlattening::Input input = Model::MeetingsFlattening::read(*model);
        for (const QString& key : collapsed_) input.collapsed.insert(key.toStdString());
        input.cardColumns = grid_.columns;
        // Taken now because `input` is moved into `flatten` further down; the same goes for
        // `placed_` and `grouped`.
        shown = input.shownCount();
        // Records the group each shown meeting belongs to, with an empty key when the list is not
        // grouped. It is filled from the groups and not from the rows, so meetings of shut groups
        // are in it as well.
        placed_.clear();
        placed_.reserve(shown);
        if (input.groups) {
            for (const Model::FolderMeetingGroup& group : *input.groups) {
                const std::string key = Model::groupKey(group.scope);
                for (const Model::Meeting& meeting : group.meetings)
                    placed_.emplace(meeting.id, Placed{key});
            }
        } else {
            for (const Model::Meeting& meeting : input.shown)
                placed_.emplace(meeting.id, Placed{std::string{}});
        }
        // This reading already reflects these deletions, so the next `nameDeletions` must compare
        // with them.
        pendingSeen_ = libraryOf(*model).pendingMeetingDeletions.get();
        const auto library = storeOf(*model).sharedMeetings();
        // Read again only when the store's list is another one.
        order_.follow(library);
        grouped = input.groups.has_value();
        empty = Model::MeetingsEmptyNote::of(
            libraryOf(*model).libraryFolder.get(), libraryOf(*model).meetingsFolder.get(),
            workspacesOf(*model).folderLabel(libraryOf(*model).libraryFolder.get()));
        counts_.clear();
        rows = rowsOf(*model, Model::MeetingsFlattening::flatten(std::move(input)));
        // Entries of meetings no longer shown go once they outnumber the
        // shown ones, so the cache stays near the list's size.
        if (entries_->size() > 2 * shown + 64) {
            // With 100 meetings shown this starts at 265 entries. Only meetings that have a row
            // are kept; any other is resolved again when it next needs an entry.
            std::set<std::string> kept;
            for (const MeetingsRow& row : rows) {
                for (const auto& entry : row.entries) kept.insert(entry->value().id);
            }
            entries_->keepOnly(kept);
        }
    }
    if (!model) counts_.clear();
    // The rows are in place before any signal below, so a listener to `applied` reads the new
    // ones. Without a model they are empty.
    items_.show(std::move(rows));
    ++revision_;
    emit applied();
    announceCounts();
    // The summary is compared as a whole and announced last, so a reading that changes only rows
    // does not disturb what shows the count or the empty note.
    if (shown != shownCount_ || grouped != grouped_ || !(empty == empty_)) {
        shownCount_ = shown;
        grouped_ = grouped;
        empty_ = std::move(empty);
        emit contentChanged();
    }
}

void MeetingsList::announceCounts() {
    // Compared with what was last announced, so both ways through `apply` can call this freely.
    if (counts_ == announcedCounts_) return;
    announcedCounts_ = counts_;
    emit groupCountsChanged();
}

QVariantMap MeetingsList::groupCounts() const {
    QVariantMap out;
    for (const auto& [key, count] : counts_)
        out.insert(QString::fromStdString(key), static_cast<qint64>(count));
    return out;
}

std::int64_t MeetingsList::groupCount(const std::string& groupKey) const {
    const auto found = counts_.find(groupKey);
    // A key with no count gives 0, as for a header that heads no group.
    return found == counts_.end() ? 0 : found->second;
}

int MeetingsList::headerRow(int row) const {
    const auto& rows = items_.rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return -1;
    const std::string& header = rows[static_cast<std::size_t>(row)].headerKey;
    if (header.empty()) return -1;
    // A header stands above its rows, so the search goes up from the row: in g, m1, m2 with header
    // key g, row 2 leads to row 0. It begins at the row itself, which may be its own header.
    for (int at = row; at >= 0; --at) {
        if (rows[static_cast<std::size_t>(at)].key == header) return at;
    }
    return -1;
}

MeetingsHeaderFace MeetingsList::headerOf(int row) const {
    const int at = headerRow(row);
    // The default face has `present` false and row -1.
    if (at < 0) return {};
    const MeetingsRow& header = items_.rows()[static_cast<std::size_t>(at)];
    return {.present = true,
            .row = at,
            .kind = QString::fromStdString(rowKindName(header.kind)),
            .groupKey = QString::fromStdString(header.groupKey),
            .folderID = QString::fromStdString(header.folderID),
            .name = QString::fromStdString(header.name),
            .count = static_cast<int>(groupCount(header.groupKey)),
            .expanded = header.expanded};
}

int MeetingsList::rowOf(const QString& key) const {
    const std::string id = key.toStdString();
    const auto& rows = items_.rows();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const MeetingsRow& r) { return r.key == id; });
    // A search through all rows, giving -1 when the key has none, for example while its group is
    // shut.
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

double MeetingsList::cardRowHeight(const QVariantList& cardHeights) {
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(cardHeights.size()));
    // A value that is not a number counts as 0.
    for (const QVariant& height : cardHeights) heights.push_back(height.toDouble());
    return Model::MeetingsGrid::rowHeight(heights);
}

void MeetingsList::restartMidnight(AppModel& model) {
    midnight_.emplace();
    // Today and This Week move on at midnight.
    std::weak_ptr<AppModel> weak = weakOf(model);
    // The task may wait for hours, so it holds both the model and the list weakly and keeps
    // neither alive.
    QPointer<MeetingsList> list(this);
    WallClockTurns turns{
        [weak, list] { return list && !weak.expired(); },
        [weak]() -> std::optional<double> {
            const auto held = weak.lock();
            // With the model gone there is no next midnight to wait for.
            if (!held) return std::nullopt;
            return Model::secondsToNextDay(environmentOf(*held).wallClock(),
                                           environmentOf(*held).calendar);
        },
        [list] {
            // Goes through the queue, so a dormant list only keeps the mark and is read again when
            // a screen next holds it.
            if (list) list->schedule();
        },
    };
    // The token ties the task to this `midnight_`, so the destructor or a change of model can end
    // it.
    OrvoRuntime::spawn(
        followWallClock(environmentOf(model).executor, std::move(turns), midnight_->get_token()),
        "meetings midnight");
}

}  // namespace OrvoUI::App
