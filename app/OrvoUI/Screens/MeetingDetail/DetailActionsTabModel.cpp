/*
 * Turns one meeting's action items into rows for QML and passes the user's clicks on to the store,
 * library, toasts and navigation. No rows are kept: the list, its count and the caption are each
 * read afresh through meetingItems(), so itemsChanged only tells QML to read again. The selection
 * is a separate list of ids that meets the current items only when it is copied. Whatever needs
 * the model takes it through held() first and answers empty or does nothing without one.
 */
#include "OrvoUI/Screens/MeetingDetail/DetailActionsTabModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Icon.h"

#include <algorithm>

namespace OrvoUI::Screens {

using Model::ActionItem;
using Model::AppModel;

namespace {

// Zero takes the plural too: 0 gives "0 items", 1 gives "1 item".
std::string tabPlural(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

namespace ActionItemLook {

const char* priorityTone(Model::Priority priority) {
    switch (priority) {
        case Model::Priority::high:
            return "danger";
        case Model::Priority::medium:
            return "warnText";
        case Model::Priority::low:
            return "t3";
    }
    // The switch has no default, so a compiler can warn when a new enumerator is left out; until
    // it gets a case, it draws like low.
    return "t3";
}

const char* syncIcon(Model::SyncState sync) {
    switch (sync) {
        case Model::SyncState::notSent:
            return Model::rawValue(Model::Icon::radioUnchecked).data();
        case Model::SyncState::sent:
            return Model::rawValue(Model::Icon::checkCircle).data();
        case Model::SyncState::failed:
            return Model::rawValue(Model::Icon::error).data();
    }
    return "";
}

const char* syncTone(Model::SyncState sync) {
    switch (sync) {
        case Model::SyncState::notSent:
            return "t3";
        case Model::SyncState::sent:
            return "localText";
        case Model::SyncState::failed:
            return "danger";
    }
    return "t3";
}

// The row is a snapshot. Done, status and pending are asked of the store, the owner is looked up
// by id, and the rest is copied from the item, so a later change shows only when the list is read
// again.
ActionItemRow rowOf(const Model::MeetingStore& store, const ActionItem& item) {
    const Model::Person owner = store.person(item.ownerID);
    ActionItemRow row;
    row.id = qtText(item.id);
    row.task = qtText(item.task);
    row.done = store.isDone(item);
    row.status = qtText(Model::rawValue(store.status(item)));
    row.ownerName = qtText(owner.name);
    row.ownerInitials = qtText(owner.initials);
    row.ownerSlot = static_cast<int>(owner.slot);
    row.due = qtText(item.dueLabel());
    row.overdue = item.overdue;
    row.priority = qtText(Model::rawValue(item.priority));
    row.priorityTone = QString::fromLatin1(priorityTone(item.priority));
    row.sourceTime = qtText(item.sourceTime);
    row.meetingID = qtText(item.meetingID);
    row.syncLabel = qtText(item.syncLabel());
    row.syncIcon = QString::fromLatin1(syncIcon(item.sync));
    row.syncTone = QString::fromLatin1(syncTone(item.sync));
    row.pending = store.isPendingSuggestion(item);
    return row;
}

}  // namespace ActionItemLook

DetailActionsTabModel::DetailActionsTabModel(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

// The id is stored before either signal goes out, so a slot that reads back sees the new meeting's
// items. Setting the same id again emits nothing. The selection is left alone; selectionCopy()
// skips ids that are not among the meeting's items.
void DetailActionsTabModel::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit meetingIDChanged();
    emit itemsChanged();
}

void DetailActionsTabModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

// Each topic here feeds something a row shows: pending deletions change which items the library
// lists, people change the owner's name and initials, and the store's item and meeting topics
// change the rest.
App::Presenter::TopicTable DetailActionsTabModel::topics() {
    using T = Model::MeetingStore::Topic;
    return {
        on({Model::AppModelLibraryTopic::pendingActionDeletions},
           &DetailActionsTabModel::itemsChanged),
        on({T::actionItems, T::people, T::meetingData}, &DetailActionsTabModel::itemsChanged),
    };
}

void DetailActionsTabModel::following(const std::shared_ptr<AppModel>&) {
    emit itemsChanged();
}

// Filters its own copy of the library's list, so erasing leaves the library untouched and keeps
// the order that the rows and the copied text share.
std::vector<ActionItem> DetailActionsTabModel::meetingItems(const AppModel& model) const {
    const std::string meetingID = meetingID_.toStdString();
    std::vector<ActionItem> items = libraryOf(model).libraryActionItems();
    std::erase_if(items, [&](const ActionItem& item) { return item.meetingID != meetingID; });
    return items;
}

QList<ActionItemRow> DetailActionsTabModel::items() const {
    QList<ActionItemRow> list;
    const auto model = held();
    if (!model) return list;
    for (const ActionItem& item : meetingItems(*model))
        list.append(ActionItemLook::rowOf(storeOf(*model), item));
    return list;
}

int DetailActionsTabModel::count() const {
    const auto model = held();
    return model ? static_cast<int>(meetingItems(*model).size()) : 0;
}

QString DetailActionsTabModel::caption() const {
    const auto model = held();
    const std::vector<ActionItem> items = model ? meetingItems(*model) : std::vector<ActionItem>{};
    // Without a model the list is empty as well, so this return also keeps the lambda below from
    // dereferencing a null model.
    if (items.empty())
        return QStringLiteral("No action items yet · summaries suggest them from the transcript");
    const auto suggested = std::count_if(items.begin(), items.end(), [&](const ActionItem& item) {
        return storeOf(*model).isPendingSuggestion(item);
    });
    // Three items with one still pending read "3 items · 1 suggested by AI · select rows for bulk
    // actions"; with none pending the middle part is left out.
    std::string text = tabPlural(items.size(), "item");
    if (suggested > 0) text += " · " + std::to_string(suggested) + " suggested by AI";
    text += " · select rows for bulk actions";
    return qtText(text);
}

bool DetailActionsTabModel::isSelected(const QString& itemID) const {
    return selected_.contains(itemID);
}

void DetailActionsTabModel::toggleSelected(const QString& itemID) {
    // removeOne() reports whether the id was there, so one lookup decides between removing and
    // adding. Nothing else appends, so an id is in the list at most once; selecting it again puts
    // it at the end.
    if (!selected_.removeOne(itemID)) selected_.append(itemID);
    emit selectedChanged();
}

void DetailActionsTabModel::clearSelection() {
    if (selected_.isEmpty()) return;
    selected_.clear();
    emit selectedChanged();
}

// Walks the meeting's items and not selected_, so the lines follow the list's order whatever order
// the rows were picked in. A done "Send notes" and an open "Book room" give "- [x] Send notes" and
// "- [ ] Book room", with lines at 2.
DetailActionsTabModel::Copy DetailActionsTabModel::selectionCopy() const {
    Copy copy;
    const auto model = held();
    if (!model) return copy;
    for (const ActionItem& item : meetingItems(*model)) {
        if (!selected_.contains(qtText(item.id))) continue;
        // The break goes before each line but the first, so the text does not end in one.
        if (copy.lines > 0) copy.text += "\n";
        copy.text +=
            std::string("- [") + (storeOf(*model).isDone(item) ? "x" : " ") + "] " + item.task;
        ++copy.lines;
    }
    return copy;
}

void DetailActionsTabModel::copySelected() {
    const auto model = held();
    // Returns ahead of the clipboard, so without a model its old content stays.
    if (!model) return;
    const Copy copy = selectionCopy();
    if (clipboard_) clipboard_->setPlainText(qtText(copy.text));
    // Ids of items gone meanwhile are not copied, so they are not counted.
    toastsOf(*model).showToast("Copied " + tabPlural(static_cast<std::size_t>(copy.lines), "item"));
}

// Sends a definite state and not a toggle, so two clicks on a row that has not been redrawn yet
// ask for the same result twice.
void DetailActionsTabModel::setDone(const QString& itemID, bool drawnDone) {
    if (const auto model = held())
        libraryOf(*model).setActionDone(itemID.toStdString(), !drawnDone);
}

// Emits nothing itself, like rejectSuggestion(); the rows are read again only when one of the
// topics in topics() fires.
void DetailActionsTabModel::confirmSuggestion(const QString& itemID) {
    if (const auto model = held()) storeOf(*model).confirmSuggestion(itemID.toStdString());
}

void DetailActionsTabModel::rejectSuggestion(const QString& itemID) {
    if (const auto model = held()) storeOf(*model).rejectSuggestion(itemID.toStdString());
}

void DetailActionsTabModel::openSource(const QString& meetingID) {
    if (const auto model = held())
        navigationOf(*model).go(
            Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::transcript));
}

}  // namespace OrvoUI::Screens
