/*
 * Turns the library's action items into the lists and maps QML draws, and carries taps, menu moves
 * and drops back to the store. groups() and board() work everything out again from the model on
 * each call, and contentChanged tells the view to read them again. The filter narrows the list
 * alone; the board takes every library item. setBridge() brings a model and follow() listens to
 * it; each read or action locks that model first, giving empty content or doing nothing once it is
 * gone. A drag starts in startDrag(), claims a column through dragEntered() and ends in
 * dropData(), which hands the decoded ids to drop().
 */
#include "OrvoUI/Screens/ActionItemsScreenModel.h"
#include "OrvoUI/Model/QtText.h"

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/SmartFolder.h"
#include "OrvoUI/Screens/DetailActionsTabModel.h"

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

namespace OrvoUI::Screens {

using Model::ActionItem;
using Model::ActionStatus;
using Model::AppModel;
using Model::MeetingStore;

namespace {

// Indexed by status, like the dots below, so both must keep the order of the ActionStatus values.
constexpr std::array<const char*, 3> columnKeys{"todo", "inProgress", "done"};
constexpr std::array<const char*, 3> columnDots{"t3", "info", "local"};

// Out-of-range numbers land on the nearest end, so 7 gives done. Callers that must refuse a bad
// status check it before they call.
ActionStatus statusAt(int index) {
    return static_cast<ActionStatus>(std::clamp(index, 0, 2));
}

std::string plural(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

namespace ActionItemRules {

// The filter is a plain int because it is compared with whatever index the screen holds. Filters
// that ask about the meeting fail an item whose meeting is gone, while the others still let it
// through.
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
            // The week is judged on the meeting, not on the item's due date.
            return meeting && Model::SmartFolder(Model::SmartFolder::Kind::thisWeek())
                                  .matches(*meeting, now, calendar);
        case static_cast<int>(Filter::workshops):
            // A match anywhere in the template's name counts, in any case: "Design Workshop"
            // passes.
            return meeting && platform::text::lowercased(meeting->template_).find("workshop") !=
                                  std::string::npos;
        case static_cast<int>(Filter::notSynced):
            // Every state but sent passes, so an item part way through syncing is listed too.
            return item.sync != Model::SyncState::sent;
        default:
            return true;
    }
}

std::vector<ActionItem> filtered(const MeetingStore& store, const std::vector<ActionItem>& items,
                                 int filter, double now, const Model::Calendar& calendar) {
    std::vector<ActionItem> kept;
    for (const ActionItem& item : items)
        if (passes(filter, item, store.meeting(item.meetingID), now, calendar))
            kept.push_back(item);
    return kept;
}

// The map sorts by id, so `order` separately remembers which meeting came first. Items of m2, m1,
// m2 give the group m2 with two items, then m1 with one.
std::vector<Group> groups(const MeetingStore& store, const std::vector<ActionItem>& items) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<ActionItem>> byMeeting;
    for (const ActionItem& item : items) {
        auto& list = byMeeting[item.meetingID];
        // An empty list means the meeting is new here, since an item is added right after; testing
        // later would miss every first one.
        if (list.empty()) order.push_back(item.meetingID);
        list.push_back(item);
    }
    std::vector<Group> result;
    // Each id stands in `order` once, so its items can be moved out of the map. A meeting the
    // store no longer has takes its items out of the result with it.
    for (const std::string& id : order)
        if (auto meeting = store.meeting(id))
            result.push_back({std::move(*meeting), std::move(byMeeting[id])});
    return result;
}

std::string groupHeader(const Group& group) {
    // groups() makes no group without items, so the singular is for exactly one.
    return group.meeting.when + " · " + std::to_string(group.items.size()) +
           (group.items.size() < 2 ? " item" : " items");
}

std::array<std::vector<ActionItem>, 3> columns(const MeetingStore& store,
                                               const std::vector<ActionItem>& items) {
    std::array<std::vector<ActionItem>, 3> result;
    // The store's status is used directly as the array index, so ActionStatus has to stay within 0
    // to 2; a fourth status needs a wider array here and in the key and dot tables.
    for (const ActionItem& item : items)
        result[static_cast<std::size_t>(store.status(item))].push_back(item);
    return result;
}

// Unknown strings are skipped without failing the rest, and an id dropped twice is kept twice.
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

// Classes 0 and 1 get no fixed columns, class 2 gets two (260 in all), and 3 and above get four
// (474 in all).
std::vector<double> rowColumns(int sizeClass) {
    if (sizeClass <= 1) return {};
    if (sizeClass == 2) return {140, 120};
    return {140, 130, 100, 104};
}

}  // namespace ActionItemRules

ActionItemsScreenModel::ActionItemsScreenModel(QObject* parent) : QObject(parent) {}

// The new model is followed before bridgeChanged goes out, so a handler of that signal already
// reads the new content.
void ActionItemsScreenModel::setBridge(App::AppBridge* bridge) {
    if (!held_.setBridge(bridge)) return;
    follow(held_.lentModel());
    emit bridgeChanged();
}

// Also takes null: nothing is connected then, but contentChanged still goes out so that the view
// drops the old rows.
void ActionItemsScreenModel::follow(const std::shared_ptr<AppModel>& model) {
    held_.reset(model);
    if (model) {
        held_.add(connect(model.get(), &AppModel::changed, this, [this](AppModel::Topic topic) {
            if (topic == AppModel::Topic::pendingActionDeletions) emit contentChanged();
        }));
        held_.add(connect(
            &model->store(), &MeetingStore::changed, this, [this](MeetingStore::Topic topic) {
                using T = MeetingStore::Topic;
                // Meetings and people count as well as items, because headings, card prefixes and
                // the meeting filters read the meeting, and cards read the owner's name.
                if (topic == T::actionItems || topic == T::meetings || topic == T::people)
                    emit contentChanged();
            }));
    }
    emit contentChanged();
}

QStringList ActionItemsScreenModel::filters() const {
    QStringList list;
    for (const char* title : ActionItemRules::filterTitles) list.append(QString::fromUtf8(title));
    return list;
}

// The index is kept as given, without clamping; one outside the titles shows every item, by the
// default case of passes(). The list depends on the filter, hence the second signal.
void ActionItemsScreenModel::setFilter(int filter) {
    if (filter == filter_) return;
    filter_ = filter;
    emit filterChanged();
    emit contentChanged();
}

void ActionItemsScreenModel::setBoardColumn(int column) {
    // Clamped before the comparison, so asking for 5 while column 2 shows emits nothing.
    column = std::clamp(column, 0, 2);
    if (column == boardColumn_) return;
    boardColumn_ = column;
    emit boardColumnChanged();
}

void ActionItemsScreenModel::setDropTarget(int status) {
    if (status == dropTarget_) return;
    dropTarget_ = status;
    emit dropTargetChanged();
}

QVariantList ActionItemsScreenModel::groups() const {
    QVariantList list;
    // The lock keeps the model alive to the end of the call, and with it the store and environment
    // references taken below.
    const auto model = held_.lock();
    if (!model) return list;
    const MeetingStore& store = model->store();
    const auto& environment = model->environment();
    // The clock is read once, so all items are judged against the same moment.
    const auto kept = ActionItemRules::filtered(store, model->libraryActionItems(), filter_,
                                                environment.wallClock(), environment.calendar);
    for (const ActionItemRules::Group& group : ActionItemRules::groups(store, kept)) {
        QVariantList items;
        for (const ActionItem& item : group.items)
            items.append(ActionItemLook::rowMap(store, item));
        list.append(QVariantMap{{"meetingID", qtText(group.meeting.id)},
                                {"title", qtText(group.meeting.title)},
                                {"header", qtText(ActionItemRules::groupHeader(group))},
                                {"items", items}});
    }
    return list;
}

// Asks for the groups rather than the filtered items: when the only matches belong to meetings
// that are gone, the list has nothing to draw and counts as empty. Each read builds the whole
// list.
bool ActionItemsScreenModel::listEmpty() const {
    return groups().isEmpty();
}

QString ActionItemsScreenModel::emptyTitle() const {
    const auto model = held_.lock();
    // Items of meetings gone still count as the library's.
    if (!model || model->libraryActionItems().empty()) return QStringLiteral("No action items yet");
    return QStringLiteral("Nothing here");
}

// Makes the same test as emptyTitle(), so title and detail always belong together; change both at
// once.
QString ActionItemsScreenModel::emptyDetail() const {
    const auto model = held_.lock();
    if (!model || model->libraryActionItems().empty())
        return QStringLiteral(
            "Summaries suggest action items from the transcript; confirm them to keep them.");
    return QStringLiteral("No action items match this filter.");
}

// Without a model the three columns still come back, each with a count of 0, so the board keeps
// its shape.
QVariantList ActionItemsScreenModel::board() const {
    QVariantList list;
    const auto model = held_.lock();
    const std::vector<ActionItem> items =
        model ? model->libraryActionItems() : std::vector<ActionItem>{};
    std::array<std::vector<ActionItem>, 3> columns{};
    if (model) columns = ActionItemRules::columns(model->store(), items);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ActionStatus status = statusAt(static_cast<int>(c));
        // The status's raw value is shown as it is: as the heading, as each card's value and in
        // the menu labels.
        const QString title = qtText(std::string(Model::rawValue(status)));
        QVariantList cards;
        // `model` may be null up to here; without one the columns are empty and this loop never
        // runs, which is what allows the dereference.
        for (const ActionItem& item : columns[c]) {
            const MeetingStore& store = model->store();
            QVariantMap card = ActionItemLook::rowMap(store, item);
            const auto meeting = store.meeting(item.meetingID);
            const std::string syncWord(Model::rawValue(item.sync));
            const std::string lowered = platform::text::lowercased(syncWord);
            QVariantList menu;
            // Offers the two other columns: a card in progress (1) gets moves to 0 and 2.
            for (int other = 0; other < 3; ++other) {
                if (other == static_cast<int>(c)) continue;
                menu.append(QVariantMap{
                    {"label", "Move to " + qtText(std::string(Model::rawValue(statusAt(other))))},
                    {"status", other}});
            }
            // Inserting replaces an entry of the same key, so the values set from here on win over
            // those of rowMap().
            card.insert("struck", status == ActionStatus::done);
            // A meeting without a short title reads like a missing one.
            card.insert("prefix", meeting && !meeting->short_.empty()
                                      ? QVariant(qtText(meeting->short_))
                                      : QVariant());
            card.insert("accessibleLabel",
                        qtText(ActionItemRules::cardLabel(item, store.person(item.ownerID).name)));
            card.insert("value", title);
            card.insert("menu", menu);
            card.insert("syncText", qtText(syncWord));
            card.insert("syncHelp", qtText("Jira: " + lowered));
            // An item not sent shows its sync word without an icon.
            card.insert("syncShowsIcon", item.sync != Model::SyncState::notSent);
            cards.append(card);
        }
        list.append(QVariantMap{
            {"title", title},
            {"key", QString::fromLatin1(columnKeys[c])},
            {"status", static_cast<int>(c)},
            {"dotTone", QString::fromLatin1(columnDots[c])},
            {"count", static_cast<int>(columns[c].size())},
            {"label", title + " column, " + qtText(plural(columns[c].size(), "item"))},
            {"items", cards},
        });
    }
    return list;
}

// Read off the board itself, so the counts agree with its columns. The options come in column
// order, which makes an option's position the value for setBoardColumn().
QVariantList ActionItemsScreenModel::pickerOptions() const {
    QVariantList options;
    for (const QVariant& column : board()) {
        const QVariantMap map = column.toMap();
        options.append(QVariantMap{{"label", map.value("title").toString() + " · " +
                                                 QString::number(map.value("count").toInt())}});
    }
    return options;
}

QVariantList ActionItemsScreenModel::rowColumns(int sizeClass) const {
    QVariantList list;
    for (const double width : ActionItemRules::rowColumns(sizeClass)) list.append(width);
    return list;
}

void ActionItemsScreenModel::setDone(const QString& itemID, bool drawnDone) {
    // Sends the opposite of what was drawn instead of flipping the stored value. If the item
    // became done after the row was drawn open, a tap still means done and does not reopen it.
    if (const auto model = held_.lock()) model->store().setDone(itemID.toStdString(), !drawnDone);
}

void ActionItemsScreenModel::openSource(const QString& meetingID) {
    if (const auto model = held_.lock())
        model->go(Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::transcript));
}

void ActionItemsScreenModel::swipeDelete(const QString& itemID) {
    if (const auto model = held_.lock()) model->swipeDeleteActionItem(itemID.toStdString());
}

void ActionItemsScreenModel::search() {
    if (const auto model = held_.lock()) model->go(Model::Screen{Model::Screen::Kind::search});
}

void ActionItemsScreenModel::moveTo(const QString& itemID, int status) {
    // Checked here because statusAt() clamps: a status of 5 would otherwise mark the item done.
    if (status < 0 || status > 2) return;
    if (const auto model = held_.lock())
        model->store().setStatus(itemID.toStdString(), statusAt(status));
}

void ActionItemsScreenModel::dragEntered(int status) {
    setDropTarget(status);
}

void ActionItemsScreenModel::dragLeft(int status) {
    // Entering the next column may be reported before leaving the last: after dragEntered(1), a
    // late dragLeft(0) finds the target at 1 and leaves it alone.
    if (dropTarget_ == status) setDropTarget(-1);
}

bool ActionItemsScreenModel::dropData(int status, const QString& type, const QByteArray& data) {
    const auto strings = type == QString::fromLatin1(DesignSystem::DragPayload::actionItemType)
                             ? DesignSystem::DragPayload::decode(type, data)
                             : std::nullopt;
    // Reached for a foreign type and for data that does not decode alike. The target is cleared
    // here because drop() is not called.
    if (!strings) {
        setDropTarget(-1);
        return false;
    }
    return drop(status, *strings);
}

bool ActionItemsScreenModel::drop(int status, const QStringList& dropped) {
    // Comes before any return, so the column's highlight goes out even when the drop is refused.
    setDropTarget(-1);
    const auto model = held_.lock();
    if (!model || status < 0 || status > 2) return false;
    // The ids are gathered before the first status is set, so changes made in the loop cannot
    // alter which items are moved.
    const std::vector<std::string> ids =
        ActionItemRules::droppedIDs(model->libraryActionItems(), dropped);
    for (const std::string& id : ids) model->store().setStatus(id, statusAt(status));
    return !ids.empty();
}

QByteArray ActionItemsScreenModel::dragData(const QString& itemID) {
    return DesignSystem::DragPayload::encode({itemID});
}

void ActionItemsScreenModel::startDrag(QQuickItem* source, const QString& itemID,
                                       const QImage& preview) {
    if (!source) return;
    // Out of the pointer handler that asked: the drag runs a loop of its own.
    QTimer::singleShot(0, source, [source = QPointer<QQuickItem>(source), itemID, preview] {
        // The item may be destroyed before the timer fires. The lambda holds copies of the id and
        // preview and does not capture this object, so it does not need the screen model to
        // outlive the wait.
        if (!source) return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(DesignSystem::DragPayload::actionItemType),
                      dragData(itemID));
        // The drag takes ownership of the data, and the source item is the drag's parent.
        auto* drag = new QDrag(source.data());
        drag->setMimeData(data);
        if (!preview.isNull()) {
            drag->setPixmap(QPixmap::fromImage(preview));
            drag->setHotSpot(QPoint(16, 16));
        }
        // Blocks in its own event loop until the drag ends.
        drag->exec(Qt::MoveAction);
    });
}

QImage ActionItemsScreenModel::dragPreview(const QString& task, const QFont& font,
                                           const QColor& text, const QColor& fill,
                                           const QColor& border) const {
    constexpr int width = 220;
    constexpr int padding = 8;
    // 220 less 8 on each side leaves 204 for the text.
    const qreal lineWidth = width - 2 * padding;
    QTextLayout layout(task, font);
    layout.beginLayout();
    qreal height = 0;
    for (int line = 0; line < 2; ++line) {
        QTextLine next = layout.createLine();
        // No line is left when the task fits on one; text beyond the second line is simply not
        // drawn.
        if (!next.isValid()) break;
        next.setLineWidth(lineWidth);
        next.setPosition(QPointF(0, height));
        height += next.height();
    }
    layout.endLayout();
    // The height follows the text and is rounded up so the last line is not cut: 34.4 of text
    // gives 35 + 16 = 51.
    QImage image(width, static_cast<int>(std::ceil(height)) + 2 * padding,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show outside the rounded corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1-wide border on whole pixels, from 0.5 to 219.5 across, so
    // it stays sharp and inside the image.
    card.addRoundedRect(QRectF(0.5, 0.5, width - 1, image.height() - 1), 8, 8);
    painter.fillPath(card, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
    // The layout draws with the painter's pen, so the border's colour has to be replaced before
    // the text.
    painter.setPen(text);
    layout.draw(&painter, QPointF(padding, padding));
    return image;
}

}  // namespace OrvoUI::Screens
