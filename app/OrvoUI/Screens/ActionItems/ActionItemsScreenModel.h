#pragma once
// What the action items screen reads and does, for QML: the six filters
// over `AppModel::libraryActionItems` (done and column from the store,
// never the item's own fields), the list grouped by meeting as one list
// model of headings and rows with its empty texts, the board's columns as
// a list model with a list model of cards each, the drop-target claim of a
// drag over the columns, the drops (only this process's private action item
// payload), the card menus, and the row and card actions. The lists are
// keyed diffs, so a view makes only the rows in sight and a change touches
// only its rows; only the mode on show (`showsBoard`) is kept up to date.
// The screen state (filter, board column, drop target) lives as long as
// this object. The rules are plain functions, tested without QML. Main
// thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Meeting.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class MeetingStore;
}

namespace OrvoUI::Screens {

namespace ActionItemRules {

enum class Filter { all, mine, overdue, thisWeek, workshops, notSynced };
inline constexpr std::array<const char*, 6> filterTitles{
    "All", "Assigned to me", "Overdue", "This week", "Workshops", "Not synced"};

// Whether the item passes the filter at index `filter` (any other index
// passes everything); `meeting` is the item's meeting when it still exists.
bool passes(int filter, const Model::ActionItem& item, const std::optional<Model::Meeting>& meeting,
            double now, const Model::Calendar& calendar);
std::vector<Model::ActionItem> filtered(const Model::MeetingStore& store,
                                        const std::vector<Model::ActionItem>& items, int filter,
                                        double now, const Model::Calendar& calendar);

struct Group {
    Model::Meeting meeting;
    std::vector<Model::ActionItem> items{};
};
// By meeting, in the order of each meeting's first item; groups of meetings
// that no longer exist are dropped.
std::vector<Group> groups(const Model::MeetingStore& store,
                          const std::vector<Model::ActionItem>& items);
// "<when> · 1 item" or "<when> · N items".
std::string groupHeader(const Group& group);

// The board's columns in order: to do, in progress, done, by the store's
// status of each item.
std::array<std::vector<Model::ActionItem>, 3> columns(const Model::MeetingStore& store,
                                                      const std::vector<Model::ActionItem>& items);
// The dropped strings that name one of `items`, in the order dropped.
std::vector<std::string> droppedIDs(const std::vector<Model::ActionItem>& items,
                                    const QStringList& dropped);
// "task, owner, due" with " · overdue" when overdue.
std::string cardLabel(const Model::ActionItem& item, const std::string& ownerName);
// The widths of the list row's fixed columns by width class (0 XS … 4 XL).
std::vector<double> rowColumns(int sizeClass);

}  // namespace ActionItemRules

// One line of the list: a meeting's heading (kind "group": its title and
// header) or one of its items (kind "item": the row's facts, as
// ActionItemLook::rowOf gives them).
struct ActionListLine {
    std::string key{};  // "group:" or "item:" and the id
    std::string kind{};
    std::string meetingID{};
    std::string title{};
    std::string header{};
    std::string itemID{};
    std::string task{};
    bool done = false;
    std::string ownerName{};
    std::string ownerInitials{};
    std::int64_t ownerSlot = 0;
    std::string due{};  // with " · overdue" when overdue
    bool overdue = false;
    std::string sourceTime{};
    std::string syncLabel{};
    std::string syncIcon{};
    std::string syncTone{};

    bool operator==(const ActionListLine&) const = default;
};

// The groups' headings, each followed by its items.
std::vector<ActionListLine> listLines(const Model::MeetingStore& store,
                                      const std::vector<ActionItemRules::Group>& groups);

// Roles: kind, meetingID, title, header, itemID, task, done, ownerName,
// ownerInitials, ownerSlot, due, overdue, sourceTime, syncLabel, syncIcon,
// syncTone.
class ActionListLines : public App::RecordListModel<ActionListLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ActionItemsScreenModel")

  public:
    explicit ActionListLines(QObject* parent = nullptr);
};

// One card of a board column.
struct ActionBoardCard {
    std::string itemID{};
    std::string task{};
    int status = 0;  // the column's: 0 to do, 1 in progress, 2 done
    std::string ownerName{};
    std::string ownerInitials{};
    std::int64_t ownerSlot = 0;
    std::string due{};
    bool overdue = false;
    std::string meetingID{};
    std::string sourceTime{};
    std::string prefix{};  // the meeting's short title; empty without one
    std::string accessibleLabel{};
    std::string syncIcon{};
    std::string syncTone{};
    std::string syncText{};
    std::string syncHelp{};
    bool syncShowsIcon = false;

    bool operator==(const ActionBoardCard&) const = default;
};

// The column's cards in order.
std::vector<ActionBoardCard> boardCards(const Model::MeetingStore& store,
                                        const std::vector<Model::ActionItem>& items, int status);

// Roles: itemID, task, struck, value (the column's title), menu (maps of
// label and status: the moves to the other columns), ownerName,
// ownerInitials, ownerSlot, due, overdue, meetingID, sourceTime, prefix,
// accessibleLabel, syncIcon, syncTone, syncText, syncHelp, syncShowsIcon.
class ActionBoardCards : public App::RecordListModel<ActionBoardCard> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ActionItemsScreenModel")

  public:
    explicit ActionBoardCards(QObject* parent = nullptr);
};

// A column's cards, as the columns' "cards" role.
inline QVariant roleValue(ActionBoardCards* cards) {
    return QVariant::fromValue(cards);
}

// One column of the board: its status (0 to do, 1 in progress, 2 done),
// its heading and the list model of its cards, which lives as long as the
// screen's presenter.
struct ActionBoardColumn {
    std::string key{};  // "todo", "inProgress" or "done"
    int status = 0;
    std::string title{};
    std::string dotTone{};  // a colour token
    int count = 0;
    std::string label{};  // "To do column, 3 items"
    ActionBoardCards* cards = nullptr;

    bool operator==(const ActionBoardColumn&) const = default;
};

// Roles: key, status, title, dotTone, count, label, cards.
class ActionBoardColumns : public App::RecordListModel<ActionBoardColumn> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ActionItemsScreenModel")

  public:
    explicit ActionBoardColumns(QObject* parent = nullptr);
};

class ActionItemsScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY filterChanged)
    // The board column shown at xs and s: 0, 1 or 2.
    Q_PROPERTY(int boardColumn READ boardColumn WRITE setBoardColumn NOTIFY boardColumnChanged)
    // The status (0 to do, 1 in progress, 2 done) of the column under a
    // drag, -1 for none.
    Q_PROPERTY(int dropTarget READ dropTarget NOTIFY dropTargetChanged)
    // Whether the board is on show rather than the list: only the one on
    // show is filled.
    Q_PROPERTY(bool showsBoard READ showsBoard WRITE setShowsBoard NOTIFY showsBoardChanged)
    // Whether the board shows only the column picked (`boardColumn`), as at
    // xs and s, rather than all three.
    Q_PROPERTY(bool oneColumn READ oneColumn WRITE setOneColumn NOTIFY oneColumnChanged)
    // The filtered items grouped by meeting: each meeting's heading, then
    // its items. Empty while the board shows.
    Q_PROPERTY(OrvoUI::Screens::ActionListLines* lines READ lines CONSTANT)
    Q_PROPERTY(bool listEmpty READ listEmpty NOTIFY contentChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY contentChanged)
    // The board's columns shown, in order; their cards are empty while the
    // list shows. A change of the items changes the rows of the columns
    // whose counts moved, never their place.
    Q_PROPERTY(OrvoUI::Screens::ActionBoardColumns* columns READ columns CONSTANT)
    // The narrow board's picker, a label per column ("To do · 3").
    Q_PROPERTY(QStringList pickerLabels READ pickerLabels NOTIFY contentChanged)

  public:
    explicit ActionItemsScreenModel(QObject* parent = nullptr);

    QStringList filters() const;
    int filter() const { return filter_; }
    void setFilter(int filter);
    int boardColumn() const { return boardColumn_; }
    void setBoardColumn(int column);
    int dropTarget() const { return dropTarget_; }
    bool showsBoard() const { return showsBoard_; }
    void setShowsBoard(bool board);
    bool oneColumn() const { return oneColumn_; }
    void setOneColumn(bool one);
    ActionListLines* lines() { return &lines_; }
    const ActionListLines& lines() const { return lines_; }
    // The cards of the column of `status` (0, 1 or 2).
    const ActionBoardCards& cards(int status) const;
    bool listEmpty() const { return listEmpty_; }
    QString emptyTitle() const;
    QString emptyDetail() const;
    ActionBoardColumns* columns() { return &columns_; }
    const ActionBoardColumns& columns() const { return columns_; }
    QStringList pickerLabels() const;

    Q_INVOKABLE QVariantList rowColumns(int sizeClass) const;
    // `drawnDone` is the state the row showed; the store gets its opposite.
    Q_INVOKABLE void setDone(const QString& itemID, bool drawnDone);
    Q_INVOKABLE void openSource(const QString& meetingID);
    Q_INVOKABLE void swipeDelete(const QString& itemID);
    Q_INVOKABLE void search();
    Q_INVOKABLE void moveTo(const QString& itemID, int status);

    // A drag over the column of `status`.
    Q_INVOKABLE void dragEntered(int status);
    // Clears the target only while it still names this column.
    Q_INVOKABLE void dragLeft(int status);
    // The data of a drop under `type`: only the private action item type
    // sealed by this process counts. Whether the drop is accepted.
    Q_INVOKABLE bool dropData(int status, const QString& type, const QByteArray& data);
    // Whether a drag that enters a column carries what dropData would take:
    // this process's sealed payload naming an item. Another program's drag
    // is refused as it enters, so that no column lights up for it and its
    // source never hears of a drop.
    Q_INVOKABLE bool takesDrop(const QString& type, const QByteArray& data) const;
    // Sets the column's status on each dropped string that names an item,
    // in the order dropped; clears the target; accepted when one did.
    bool drop(int status, const QStringList& dropped);

    // A drag of the card's id under the private type alone, with `preview`.
    Q_INVOKABLE void startDrag(QQuickItem* source, const QString& itemID, const QImage& preview);
    // The payload startDrag offers.
    static QByteArray dragData(const QString& itemID);
    // The card's task on a 220-point card, at most two lines.
    Q_INVOKABLE QImage dragPreview(const QString& task, const QFont& font, const QColor& text,
                                   const QColor& fill, const QColor& border) const;

  signals:
    void filterChanged();
    void boardColumnChanged();
    void dropTargetChanged();
    void showsBoardChanged();
    void oneColumnChanged();
    void contentChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void setDropTarget(int status);
    // Reads the items again into the mode on show, the counts and the
    // empty texts.
    void refresh();
    // The columns shown, from the counts.
    void showColumns();

    int filter_ = 1;
    int boardColumn_ = 0;
    int dropTarget_ = -1;
    bool showsBoard_ = false;
    bool oneColumn_ = false;
    ActionListLines lines_;
    std::array<ActionBoardCards, 3> cards_;
    ActionBoardColumns columns_;
    std::array<int, 3> counts_{};
    bool listEmpty_ = true;
    bool libraryEmpty_ = true;
};

}  // namespace OrvoUI::Screens
