#pragma once
// What the action items screen reads and does, for QML: the six filters
// over `AppModel::libraryActionItems` (done and column from the store,
// never the item's own fields), the list grouped by meeting with its empty
// texts, the board's three columns with their cards, the drop-target claim
// of a drag over the columns, the drops (only this process's private
// action item payload), the card menus, and the row and card actions. The
// screen state (filter, board column, drop target) lives as long as this
// object. The rules are plain functions, tested without QML. Main thread
// only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/HeldModel.h"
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

class ActionItemsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY bridgeChanged)
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY filterChanged)
    // The board column shown at xs and s: 0, 1 or 2.
    Q_PROPERTY(int boardColumn READ boardColumn WRITE setBoardColumn NOTIFY boardColumnChanged)
    // The status (0 to do, 1 in progress, 2 done) of the column under a
    // drag, -1 for none.
    Q_PROPERTY(int dropTarget READ dropTarget NOTIFY dropTargetChanged)
    // Maps of meetingID, title, header and items (ActionItemLook::rowMap).
    Q_PROPERTY(QVariantList groups READ groups NOTIFY contentChanged)
    Q_PROPERTY(bool listEmpty READ listEmpty NOTIFY contentChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY contentChanged)
    // Three maps of title, key, status, dotTone, count, label and items
    // (card maps: a row map with struck, prefix, accessibleLabel, value,
    // menu, syncText, syncHelp and syncShowsIcon).
    Q_PROPERTY(QVariantList board READ board NOTIFY contentChanged)
    // The narrow board's picker: maps of label ("To do · 3").
    Q_PROPERTY(QVariantList pickerOptions READ pickerOptions NOTIFY contentChanged)

  public:
    explicit ActionItemsScreenModel(QObject* parent = nullptr);

    App::AppBridge* bridge() const { return held_.bridge(); }
    void setBridge(App::AppBridge* bridge);
    QStringList filters() const;
    int filter() const { return filter_; }
    void setFilter(int filter);
    int boardColumn() const { return boardColumn_; }
    void setBoardColumn(int column);
    int dropTarget() const { return dropTarget_; }
    QVariantList groups() const;
    bool listEmpty() const;
    QString emptyTitle() const;
    QString emptyDetail() const;
    QVariantList board() const;
    QVariantList pickerOptions() const;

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
    void bridgeChanged();
    void filterChanged();
    void boardColumnChanged();
    void dropTargetChanged();
    void contentChanged();

  private:
    void follow(const std::shared_ptr<Model::AppModel>& model);
    void setDropTarget(int status);

    App::HeldModel held_;
    int filter_ = 1;
    int boardColumn_ = 0;
    int dropTarget_ = -1;
};

}  // namespace OrvoUI::Screens
