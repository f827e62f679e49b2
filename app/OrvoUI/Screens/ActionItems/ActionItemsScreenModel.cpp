/*
 * Turns the library's action items into the rows of a filtered list or the cards of a three-column
 * board, and passes the user's edits back to the model. A followed model, a change in a subscribed
 * topic, a new filter and a switch between list and board all lead to refresh(), which rereads the
 * items, recounts the columns, fills the row models and then emits contentChanged. The rules in
 * ActionItemRules keep no state, while the screen model holds the filter, the chosen view and the
 * drop target. Edits such as moveTo() and drop() write to the store and leave the rows to the next
 * refresh(). One status index, 0 to 2, runs through columnKeys, columnDots, counts_ and cards_, so
 * their orders must stay in step with ActionStatus.
 */
#include "OrvoUI/Screens/ActionItems/ActionItemsScreenModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/SmartFolder.h"
#include "OrvoUI/Screens/MeetingDetail/DetailActionsTabModel.h"

#include "Text/Text.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace OrvoUI::Screens {

using Model::ActionItem;
using Model::ActionStatus;
using Model::AppModel;
using Model::MeetingStore;

namespace {

constexpr std::array<const char*, 3> columnKeys{"todo", "inProgress", "done"};
constexpr std::array<const char*, 3> columnDots{"t3", "info", "local"};

// Out-of-range indices land on the nearest end: -1 becomes 0 and 7 becomes 2. Callers that must
// refuse a bad index, like moveTo() and drop(), have to check it before they come here.
ActionStatus statusAt(int index) {
    return static_cast<ActionStatus>(std::clamp(index, 0, 2));
}

// Only a bare "s" is added, so this suits regular nouns: "0 items", "1 item", "2 items".
std::string plural(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

namespace ActionItemRules {

// Only thisWeek and workshops look at the meeting, and both reject an item whose meeting is
// absent. For the other filters the caller may pass nullopt, which filtered() relies on to skip
// look-ups.
bool passes(int filter, const ActionItem& item, const std::optional<Model::Meeting>& meeting,
            double now, const Model::Calendar& calendar) {
    switch (filter) {
        case static_cast<int>(Filter::all):
            return true;
        case static_cast<int>(Filter::mine):
            return item.ownerID == "me";
        case static_cast<int>(Filter::overdue):
            return item.overdue;
        case static_cast<int>(Filter::thisWeek):
            return meeting && Model::SmartFolder(Model::SmartFolder::Kind::thisWeek())
                                  .matches(*meeting, now, calendar);
        case static_cast<int>(Filter::workshops):
            // A case-blind substring search, so a template called "Design Workshop" passes too.
            return meeting && platform::text::lowercased(meeting->template_).find("workshop") !=
                                  std::string::npos;
        // Any state other than sent counts here, not just notSent.
        case static_cast<int>(Filter::notSynced):
            return item.sync != Model::SyncState::sent;
        // An unknown number keeps every item. setFilter() does not check its range, so such a
        // value shows the whole list rather than an empty one.
        default:
            return true;
    }
}

std::vector<ActionItem> filtered(const MeetingStore& store, const std::vector<ActionItem>& items,
                                 int filter, double now, const Model::Calendar& calendar) {
    // Only two filters read the meeting; a meeting's items come together,
    // so its look-up serves the run of them.
    const bool readsMeeting = filter == static_cast<int>(Filter::thisWeek) ||
                              filter == static_cast<int>(Filter::workshops);
    std::vector<ActionItem> kept;
    std::optional<Model::Meeting> meeting;
    // Points into items, which outlives the loop, so no ID is copied. Null means nothing has been
    // looked up yet. Items that are not in runs still get the right meeting, at the cost of more
    // look-ups: A, A, B, A takes three.
    const std::string* meetingID = nullptr;
    for (const ActionItem& item : items) {
        if (readsMeeting && (!meetingID || *meetingID != item.meetingID)) {
            meeting = store.meeting(item.meetingID);
            meetingID = &item.meetingID;
        }
        if (passes(filter, item, meeting, now, calendar)) kept.push_back(item);
    }
    return kept;
}

// Groups follow the first appearance of each meeting, and items keep their order within a group:
// items of B, A, B give B with two and then A with one. Items whose meeting the store no longer
// has are dropped, so the result can be empty although items is not.
std::vector<Group> groups(const MeetingStore& store, const std::vector<ActionItem>& items) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<ActionItem>> byMeeting;
    for (const ActionItem& item : items) {
        auto& list = byMeeting[item.meetingID];
        // An empty list means the meeting is new, so this test has to come before the push. The
        // separate order is needed because the map sorts by ID.
        if (list.empty()) order.push_back(item.meetingID);
        list.push_back(item);
    }
    std::vector<Group> result;
    // Each ID stands in order once, which is why its list can be moved out of the map.
    for (const std::string& id : order)
        if (auto meeting = store.meeting(id))
            result.push_back({std::move(*meeting), std::move(byMeeting[id])});
    return result;
}

std::string groupHeader(const Group& group) {
    return group.meeting.when + " · " + std::to_string(group.items.size()) +
           (group.items.size() < 2 ? " item" : " items");
}

// The status is asked of the store, and it indexes the array without a range check, so a fourth
// ActionStatus would need a fourth column here. Unlike groups(), this keeps items whose meeting is
// gone.
std::array<std::vector<ActionItem>, 3> columns(const MeetingStore& store,
                                               const std::vector<ActionItem>& items) {
    std::array<std::vector<ActionItem>, 3> result;
    for (const ActionItem& item : items)
        result[static_cast<std::size_t>(store.status(item))].push_back(item);
    return result;
}

// Keeps the dropped IDs that belong to items, in the order of the drop and with repeats.
// takesDrop() and drop() both use it, so what is accepted while hovering agrees with what is moved
// on release.
std::vector<std::string> droppedIDs(const std::vector<ActionItem>& items,
                                    const QStringList& dropped) {
    std::set<std::string> known;
    for (const ActionItem& item : items) known.insert(item.id);
    std::vector<std::string> kept;
    for (const QString& text : dropped)
        if (known.contains(text.toStdString())) kept.push_back(text.toStdString());
    return kept;
}

std::string cardLabel(const ActionItem& item, const std::string& ownerName) {
    return item.task + ", " + ownerName + ", " + item.dueLabel();
}

// Size class 1 and below gets no widths, 2 gets two, and 3 and above gets four.
std::vector<double> rowColumns(int sizeClass) {
    if (sizeClass <= 1) return {};
    if (sizeClass == 2) return {140, 120};
    return {140, 130, 100, 104};
}

}  // namespace ActionItemRules

namespace {

// The people a list names, each read from the store once.
class OwnerCache {
  public:
    explicit OwnerCache(const MeetingStore& store) : store_(store) {}
    // The reference stays valid while more people are added, since an unordered_map does not move
    // its elements when it grows. It ends with the cache, so callers copy out what they keep.
    const Model::Person& operator()(const std::string& id) {
        auto found = people_.find(id);
        if (found == people_.end()) found = people_.emplace(id, store_.person(id)).first;
        return found->second;
    }

  private:
    // Held by reference, so the cache must not outlive the store. People are not read again once
    // cached; listLines() and boardCards() make a new cache for each build, which lets changed
    // names through.
    const MeetingStore& store_;
    std::unordered_map<std::string, Model::Person> people_;
};

// Offers the columns the card is not in: for status 1 the entries carry 0 and 2, the same indices
// moveTo() takes.
QVariantList cardMenu(int status) {
    QVariantList menu;
    for (int other = 0; other < 3; ++other) {
        if (other == status) continue;
        menu.append(QVariantMap{
            {"label", "Move to " + qtText(std::string(Model::rawValue(statusAt(other))))},
            {"status", other}});
    }
    return menu;
}

}  // namespace

// Flattens the groups into one sequence, each heading followed directly by its items, so a group
// of two items gives three lines. The kind field tells the two sorts of line apart, and each sort
// fills only its own fields.
std::vector<ActionListLine> listLines(const MeetingStore& store,
                                      const std::vector<ActionItemRules::Group>& groups) {
    OwnerCache owners(store);
    std::vector<ActionListLine> lines;
    for (const ActionItemRules::Group& group : groups) {
        ActionListLine heading;
        // The "group:" and "item:" prefixes keep row keys distinct even if a meeting and an item
        // have the same ID.
        heading.key = "group:" + group.meeting.id;
        heading.kind = "group";
        heading.meetingID = group.meeting.id;
        heading.title = group.meeting.title;
        heading.header = ActionItemRules::groupHeader(group);
        lines.push_back(std::move(heading));
        for (const ActionItem& item : group.items) {
            const Model::Person& owner = owners(item.ownerID);
            ActionListLine line;
            line.key = "item:" + item.id;
            line.kind = "item";
            line.meetingID = item.meetingID;
            line.itemID = item.id;
            line.task = item.task;
            // Asked of the store, as columns() does for the status, so list and board draw on the
            // same source.
            line.done = store.isDone(item);
            line.ownerName = owner.name;
            line.ownerInitials = owner.initials;
            line.ownerSlot = owner.slot;
            line.due = item.dueLabel();
            line.overdue = item.overdue;
            line.sourceTime = item.sourceTime;
            line.syncLabel = item.syncLabel();
            line.syncIcon = ActionItemLook::syncIcon(item.sync);
            line.syncTone = ActionItemLook::syncTone(item.sync);
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The first argument gives each line its identity and the strings name the values handed out. The
// owner slot is cast to a plain int on the way.
ActionListLines::ActionListLines(QObject* parent)
    : RecordListModel(
          [](const ActionListLine& line) { return line.key; },
          {
              field("kind", &ActionListLine::kind),
              field("meetingID", &ActionListLine::meetingID),
              field("title", &ActionListLine::title),
              field("header", &ActionListLine::header),
              field("itemID", &ActionListLine::itemID),
              field("task", &ActionListLine::task),
              field("done", &ActionListLine::done),
              field("ownerName", &ActionListLine::ownerName),
              field("ownerInitials", &ActionListLine::ownerInitials),
              computed("ownerSlot",
                       [](const ActionListLine& line) { return static_cast<int>(line.ownerSlot); }),
              field("due", &ActionListLine::due),
              field("overdue", &ActionListLine::overdue),
              field("sourceTime", &ActionListLine::sourceTime),
              field("syncLabel", &ActionListLine::syncLabel),
              field("syncIcon", &ActionListLine::syncIcon),
              field("syncTone", &ActionListLine::syncTone),
          },
          parent) {}

// Expects items that already belong to the given column: status is stamped on each card, not
// looked up again. An item without a meeting still gets its card, only with an empty prefix.
std::vector<ActionBoardCard> boardCards(const MeetingStore& store,
                                        const std::vector<ActionItem>& items, int status) {
    OwnerCache owners(store);
    std::vector<ActionBoardCard> cards;
    std::optional<Model::Meeting> meeting;
    const std::string* meetingID = nullptr;
    for (const ActionItem& item : items) {
        // One look-up serves a run of items from the same meeting, as in filtered().
        if (!meetingID || *meetingID != item.meetingID) {
            meeting = store.meeting(item.meetingID);
            meetingID = &item.meetingID;
        }
        const Model::Person& owner = owners(item.ownerID);
        const std::string syncWord(Model::rawValue(item.sync));
        ActionBoardCard card;
        card.itemID = item.id;
        card.task = item.task;
        card.status = status;
        card.ownerName = owner.name;
        card.ownerInitials = owner.initials;
        card.ownerSlot = owner.slot;
        card.due = item.dueLabel();
        card.overdue = item.overdue;
        card.meetingID = item.meetingID;
        card.sourceTime = item.sourceTime;
        // A meeting without a short title reads like a missing one.
        if (meeting) card.prefix = meeting->short_;
        card.accessibleLabel = ActionItemRules::cardLabel(item, owner.name);
        card.syncIcon = ActionItemLook::syncIcon(item.sync);
        card.syncTone = ActionItemLook::syncTone(item.sync);
        card.syncText = syncWord;
        card.syncHelp = "Jira: " + platform::text::lowercased(syncWord);
        // An item that was never sent shows no icon, though its sync text and help are filled all
        // the same.
        card.syncShowsIcon = item.sync != Model::SyncState::notSent;
        cards.push_back(std::move(card));
    }
    return cards;
}

// The strike-through, the value text and the menu are all derived from the card's status, so the
// record stores one index and the three cannot disagree.
ActionBoardCards::ActionBoardCards(QObject* parent)
    : RecordListModel(
          [](const ActionBoardCard& card) { return card.itemID; },
          {
              field("itemID", &ActionBoardCard::itemID),
              field("task", &ActionBoardCard::task),
              computed("struck",
                       [](const ActionBoardCard& card) {
                           return card.status == static_cast<int>(ActionStatus::done);
                       }),
              computed("value",
                       [](const ActionBoardCard& card) {
                           return std::string(Model::rawValue(statusAt(card.status)));
                       }),
              computed("menu", [](const ActionBoardCard& card) { return cardMenu(card.status); }),
              field("ownerName", &ActionBoardCard::ownerName),
              field("ownerInitials", &ActionBoardCard::ownerInitials),
              computed(
                  "ownerSlot",
                  [](const ActionBoardCard& card) { return static_cast<int>(card.ownerSlot); }),
              field("due", &ActionBoardCard::due),
              field("overdue", &ActionBoardCard::overdue),
              field("meetingID", &ActionBoardCard::meetingID),
              field("sourceTime", &ActionBoardCard::sourceTime),
              field("prefix", &ActionBoardCard::prefix),
              field("accessibleLabel", &ActionBoardCard::accessibleLabel),
              field("syncIcon", &ActionBoardCard::syncIcon),
              field("syncTone", &ActionBoardCard::syncTone),
              field("syncText", &ActionBoardCard::syncText),
              field("syncHelp", &ActionBoardCard::syncHelp),
              field("syncShowsIcon", &ActionBoardCard::syncShowsIcon),
          },
          parent) {}

// The cards field is a pointer to one of the screen model's own card lists. A column record owns
// nothing and must not outlive that model.
ActionBoardColumns::ActionBoardColumns(QObject* parent)
    : RecordListModel([](const ActionBoardColumn& column) { return column.key; },
                      {
                          field("key", &ActionBoardColumn::key),
                          field("status", &ActionBoardColumn::status),
                          field("title", &ActionBoardColumn::title),
                          field("dotTone", &ActionBoardColumn::dotTone),
                          field("count", &ActionBoardColumn::count),
                          field("label", &ActionBoardColumn::label),
                          field("cards", &ActionBoardColumn::cards),
                      },
                      parent) {}

ActionItemsScreenModel::ActionItemsScreenModel(QObject* parent)
    : App::Presenter(parent),
      lines_(this),
      cards_{ActionBoardCards(this), ActionBoardCards(this), ActionBoardCards(this)},
      columns_(this) {
    // Gives the board its columns before any model is followed.
    showColumns();
}

// Meetings and people are followed as well as items, because the rows carry meeting titles and
// owner names.
App::Presenter::TopicTable ActionItemsScreenModel::topics() {
    using T = MeetingStore::Topic;
    return {
        on({Model::AppModelLibraryTopic::pendingActionDeletions}, &ActionItemsScreenModel::refresh),
        on({T::actionItems, T::meetings, T::people}, &ActionItemsScreenModel::refresh),
    };
}

void ActionItemsScreenModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
}

// Rebuilds everything on show from the model. The filter reaches only the list: board cards and
// column counts take all items, so with five items of which two pass, the counts still add up to
// five.
void ActionItemsScreenModel::refresh() {
    const auto model = held();
    const std::vector<ActionItem> items =
        model ? libraryOf(*model).libraryActionItems() : std::vector<ActionItem>{};
    // Taken before filtering, so that emptyTitle() and emptyDetail() can tell an empty library
    // from a filter that matches nothing.
    libraryEmpty_ = items.empty();
    // Must start from zero, since the list branch below adds to the counts one by one.
    counts_ = {};
    std::array<std::vector<ActionItem>, 3> columns{};
    if (model) {
        const MeetingStore& store = storeOf(*model);
        // The board needs the sorted items for its cards, so the counts are simply the sizes.
        if (showsBoard_) {
            columns = ActionItemRules::columns(store, items);
            for (std::size_t c = 0; c < columns.size(); ++c)
                counts_[c] = static_cast<int>(columns[c].size());
        } else {
            // The list needs only the numbers, so nothing is copied into columns.
            for (const ActionItem& item : items)
                ++counts_[static_cast<std::size_t>(store.status(item))];
        }
        const auto& environment = environmentOf(*model);
        // Worked out even while the board shows, because listEmpty_ depends on it. It can be true
        // with a filter that keeps everything, when the meetings of all items are gone.
        const auto groups = ActionItemRules::groups(
            store, ActionItemRules::filtered(store, items, filter_, environment.wallClock(),
                                             environment.calendar));
        listEmpty_ = groups.empty();
        // The view not on show is given no rows, which is why setShowsBoard() has to refresh and
        // not just flip the flag.
        lines_.show(showsBoard_ ? std::vector<ActionListLine>{} : listLines(store, groups));
        for (std::size_t c = 0; c < columns.size(); ++c)
            cards_[c].show(showsBoard_ ? boardCards(store, columns[c], static_cast<int>(c))
                                       : std::vector<ActionBoardCard>{});
    } else {
        // Without a model the old rows are cleared, so nothing of a former model stays on screen.
        listEmpty_ = true;
        lines_.show({});
        for (ActionBoardCards& cards : cards_) cards.show({});
    }
    // Comes after the counts are final, as the column records copy them. The signal goes last so
    // that listeners read finished content.
    showColumns();
    emit contentChanged();
}

// Builds the column records from the counts of the last refresh() without reading the model. In
// one-column mode only boardColumn_ is kept, and its record still carries its true status index,
// not its position in the list.
void ActionItemsScreenModel::showColumns() {
    std::vector<ActionBoardColumn> shown;
    for (std::size_t c = 0; c < cards_.size(); ++c) {
        if (oneColumn_ && static_cast<int>(c) != boardColumn_) continue;
        const std::string title = std::string(Model::rawValue(statusAt(static_cast<int>(c))));
        const auto count = static_cast<std::size_t>(counts_[c]);
        shown.push_back({columnKeys[c], static_cast<int>(c), title, columnDots[c], counts_[c],
                         title + " column, " + plural(count, "item"), &cards_[c]});
    }
    columns_.show(std::move(shown));
}

void ActionItemsScreenModel::setOneColumn(bool one) {
    if (one == oneColumn_) return;
    oneColumn_ = one;
    // Only the choice of columns changes, not the cards or counts, so no refresh is needed.
    showColumns();
    emit oneColumnChanged();
}

void ActionItemsScreenModel::setShowsBoard(bool board) {
    if (board == showsBoard_) return;
    showsBoard_ = board;
    // Fills the newly shown view before its signal goes out; contentChanged is therefore emitted
    // ahead of showsBoardChanged.
    refresh();
    emit showsBoardChanged();
}

const ActionBoardCards& ActionItemsScreenModel::cards(int status) const {
    return cards_[static_cast<std::size_t>(std::clamp(status, 0, 2))];
}

QStringList ActionItemsScreenModel::filters() const {
    QStringList list;
    for (const char* title : ActionItemRules::filterTitles) list.append(QString::fromUtf8(title));
    return list;
}

void ActionItemsScreenModel::setFilter(int filter) {
    if (filter == filter_) return;
    filter_ = filter;
    refresh();
    emit filterChanged();
}

void ActionItemsScreenModel::setBoardColumn(int column) {
    // Clamped before the comparison, so asking for 9 while column 2 is shown counts as no change
    // and emits nothing.
    column = std::clamp(column, 0, 2);
    if (column == boardColumn_) return;
    boardColumn_ = column;
    showColumns();
    emit boardColumnChanged();
}

// Holds the index of the highlighted column, or -1 for none.
void ActionItemsScreenModel::setDropTarget(int status) {
    if (status == dropTarget_) return;
    dropTarget_ = status;
    emit dropTargetChanged();
}

QString ActionItemsScreenModel::emptyTitle() const {
    // Items of meetings gone still count as the library's.
    if (libraryEmpty_) return QStringLiteral("No action items yet");
    return QStringLiteral("Nothing here");
}

QString ActionItemsScreenModel::emptyDetail() const {
    if (libraryEmpty_)
        return QStringLiteral(
            "Summaries suggest action items from the transcript; confirm them to keep them.");
    return QStringLiteral("No action items match this filter.");
}

// The numbers cover all items in each status, whatever the filter.
QStringList ActionItemsScreenModel::pickerLabels() const {
    QStringList labels;
    for (std::size_t c = 0; c < counts_.size(); ++c) {
        labels.append(qtText(std::string(Model::rawValue(statusAt(static_cast<int>(c))))) + " · " +
                      QString::number(counts_[c]));
    }
    return labels;
}

QVariantList ActionItemsScreenModel::rowColumns(int sizeClass) const {
    QVariantList list;
    for (const double width : ActionItemRules::rowColumns(sizeClass)) list.append(width);
    return list;
}

// drawnDone is the state the row showed when it was used, and its opposite is stored. A row that
// lags behind the store thus gives the result the user saw coming, where a blind toggle could undo
// it.
void ActionItemsScreenModel::setDone(const QString& itemID, bool drawnDone) {
    if (const auto model = held())
        libraryOf(*model).setActionDone(itemID.toStdString(), !drawnDone);
}

void ActionItemsScreenModel::openSource(const QString& meetingID) {
    if (const auto model = held())
        navigationOf(*model).go(
            Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::transcript));
}

void ActionItemsScreenModel::swipeDelete(const QString& itemID) {
    if (const auto model = held()) libraryOf(*model).swipeDeleteActionItem(itemID.toStdString());
}

void ActionItemsScreenModel::search() {
    if (const auto model = held())
        navigationOf(*model).go(Model::Screen{Model::Screen::Kind::search});
}

void ActionItemsScreenModel::moveTo(const QString& itemID, int status) {
    // Refused here because statusAt() would clamp, turning a 5 into the last column.
    if (status < 0 || status > 2) return;
    if (const auto model = held())
        storeOf(*model).setStatus(itemID.toStdString(), statusAt(status));
}

void ActionItemsScreenModel::dragEntered(int status) {
    setDropTarget(status);
}

// Clears the highlight only if it is still this column's. When the pointer enters column 2 before
// column 1 reports the leave, the late leave finds 2 and lets it stand.
void ActionItemsScreenModel::dragLeft(int status) {
    if (dropTarget_ == status) setDropTarget(-1);
}

bool ActionItemsScreenModel::dropData(int status, const QString& type, const QByteArray& data) {
    const auto strings = type == QString::fromLatin1(DesignSystem::DragPayload::actionItemType)
                             ? DesignSystem::DragPayload::decode(type, data)
                             : std::nullopt;
    // drop() is not reached with a foreign type or unreadable data, so the highlight has to be
    // cleared here.
    if (!strings) {
        setDropTarget(-1);
        return false;
    }
    return drop(status, *strings);
}

// Answers without changing anything, the highlight included. One known item among those dragged is
// enough.
bool ActionItemsScreenModel::takesDrop(const QString& type, const QByteArray& data) const {
    const auto model = held();
    if (!model || type != QString::fromLatin1(DesignSystem::DragPayload::actionItemType))
        return false;
    const auto strings = DesignSystem::DragPayload::decode(type, data);
    return strings &&
           !ActionItemRules::droppedIDs(libraryOf(*model).libraryActionItems(), *strings).empty();
}

bool ActionItemsScreenModel::drop(int status, const QStringList& dropped) {
    // Done before the checks, so that a refused drop also ends the highlight.
    setDropTarget(-1);
    const auto model = held();
    if (!model || status < 0 || status > 2) return false;
    // The IDs are copied out before the first write, so changes set off by setStatus() cannot
    // disturb the loop. Unknown IDs are passed over, and the drop counts as taken if at least one
    // was known.
    const std::vector<std::string> ids =
        ActionItemRules::droppedIDs(libraryOf(*model).libraryActionItems(), dropped);
    for (const std::string& id : ids) storeOf(*model).setStatus(id, statusAt(status));
    return !ids.empty();
}

// Wraps the single ID in a list, the form that decode() gives back in dropData() and takesDrop().
QByteArray ActionItemsScreenModel::dragData(const QString& itemID) {
    return DesignSystem::DragPayload::encode({itemID});
}

void ActionItemsScreenModel::startDrag(QQuickItem* source, const QString& itemID,
                                       const QImage& preview) {
    if (!source) return;
    // Out of the pointer handler that asked: the drag runs a loop of its own.
    QTimer::singleShot(0, source, [source = QPointer<QQuickItem>(source), itemID, preview] {
        // The item can be destroyed before the timer fires, so it is held weakly and checked
        // again. The screen model itself is not captured, which works only as long as dragData()
        // is static.
        if (!source) return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(DesignSystem::DragPayload::actionItemType),
                      dragData(itemID));
        auto* drag = new QDrag(source.data());
        // The drag takes ownership of the mime data, and Qt disposes of the drag object once it is
        // over, so neither is deleted here.
        drag->setMimeData(data);
        if (!preview.isNull()) {
            drag->setPixmap(QPixmap::fromImage(preview));
            drag->setHotSpot(QPoint(16, 16));
        }
        // Blocks until the drag ends. The result is not read, as the status change is made by
        // drop() on the receiving side.
        drag->exec(Qt::MoveAction);
    });
}

// Paints a rounded card with at most two lines of the task; text beyond them is left out with no
// ellipsis. The width is fixed and the height follows the text: lines wrap at 220 - 16 = 204, and
// two lines of 17.5 give 35 + 16 = 51.
QImage ActionItemsScreenModel::dragPreview(const QString& task, const QFont& font,
                                           const QColor& text, const QColor& fill,
                                           const QColor& border) const {
    constexpr int width = 220;
    constexpr int padding = 8;
    const qreal lineWidth = width - 2 * padding;
    QTextLayout layout(task, font);
    layout.beginLayout();
    qreal height = 0;
    for (int line = 0; line < 2; ++line) {
        QTextLine next = layout.createLine();
        // The text is used up, so a short task makes a lower card.
        if (!next.isValid()) break;
        next.setLineWidth(lineWidth);
        next.setPosition(QPointF(0, height));
        height += next.height();
    }
    layout.endLayout();
    // Rounded up so that a fractional line height does not cut the last line. The image exists
    // only now because its height depends on the finished layout.
    QImage image(width, static_cast<int>(std::ceil(height)) + 2 * padding,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by half a pixel so that the one-pixel border falls on whole pixels and stays inside
    // the image.
    card.addRoundedRect(QRectF(0.5, 0.5, width - 1, image.height() - 1), 8, 8);
    painter.fillPath(card, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
    // The layout draws with the painter's current pen, so the border colour must be replaced
    // before the text.
    painter.setPen(text);
    layout.draw(&painter, QPointF(padding, padding));
    return image;
}

}  // namespace OrvoUI::Screens
