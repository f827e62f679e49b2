#pragma once
// The meetings screen's one scroller model: `MeetingsList`, made in QML over
// `AppBridge`, flattens the library (Model::MeetingsFlattening) into group
// headers, the column header, meeting rows and card rows, in the layout the
// model holds, with the screen's collapsed groups and the card grid of the
// screen's width. It follows the shown meetings, the groups, the workspaces,
// the people, both filters, the layout, the collapsed set, the width and
// each new local day (Today and This Week move): a wait for midnight on the
// wall clock, which a set clock ends early, or the store's `today`; what
// changes in one event-loop turn is applied once, on the model's executor,
// as a keyed diff of the old items and the new (never a reset). A meeting's
// entry (its workspace's name and speakers) is resolved again only when that
// meeting, the workspaces or the people change. When the store (or a pending
// deletion) names the meetings a change touched and each stays where it was
// shown, or stays unshown, only their rows are updated; one meeting that
// leaves, joins or changes its group is taken out and put in by library
// order (in cards, the card rows of the groups it leaves and joins are laid
// again), its headers recounted, without reading the library again; a group
// that opens or shuts puts in or takes out its own rows. Anything else reads
// it whole. Holds the model weakly. Main thread only.
//
// The bridge keeps one list for the meetings screens it shows
// (`AppBridge.meetingsList`): a screen holds it while it is made and lets
// it go when it goes, and while no screen holds it the list applies
// nothing, only gathering what changed; the next screen that holds it gets
// that applied at once (a patch where the store named the meetings), so
// coming back to the meetings reads the library again only when something
// changed that a patch cannot follow.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/LibraryOrder.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Lists/MeetingEntryCache.h"
#include "OrvoUI/App/Lists/MeetingsHeaderFace.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/MeetingsFlattening.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OrvoUI::App {

// One item of the scroller with its meetings' entries. An entry is shared
// with the cache until its meeting changes, so rows compare entries by
// identity.
struct MeetingsRow {
    Model::MeetingsItem::Kind kind = Model::MeetingsItem::Kind::meeting;
    std::string key{};
    std::string groupKey{};
    std::string headerKey{};
    // A header's workspace id; "" for Unfiled.
    std::string folderID{};
    std::string name{};
    bool expanded = true;
    // A card row that ends its grid, which gets the grid's bottom padding.
    bool closesGrid = false;
    std::vector<std::shared_ptr<const MeetingEntry>> entries{};

    bool operator==(const MeetingsRow&) const = default;
};

// Roles: key, kind ("group", "columns", "meeting", "cards"), groupKey,
// headerKey, folderID, name, expanded, closesGrid, meeting (the row's
// `meetingEntry`, an empty one for other kinds), cards (a card row's
// entries). A header's count is the list's (`groupCounts`), not its row's.
class MeetingsListModel : public RecordListModel<MeetingsRow, true> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MeetingsList")

  public:
    explicit MeetingsListModel(QObject* parent = nullptr);
};

class MeetingsList : public OrvoUI::App::Presenter, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The keys of the collapsed groups, the screen's own state.
    Q_PROPERTY(QStringList collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    // The scroller's width and the window's width class (0 for XS up to 4).
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int sizeClass READ sizeClass WRITE setSizeClass NOTIFY sizeClassChanged)
    Q_PROPERTY(OrvoUI::App::MeetingsListModel* items READ items CONSTANT)
    // Moves after each change of the items, for bindings that look rows up.
    Q_PROPERTY(int revision READ revision NOTIFY applied)
    // The meetings of each shown group, by its key: the headers read their
    // counts here, so a meeting that leaves one group for another touches
    // its own row alone, and the counts change in one notification.
    Q_PROPERTY(QVariantMap groupCounts READ groupCounts NOTIFY groupCountsChanged)
    // The meetings after both filters, grouped or not.
    Q_PROPERTY(int shownCount READ shownCount NOTIFY contentChanged)
    Q_PROPERTY(bool grouped READ grouped NOTIFY contentChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY contentChanged)
    Q_PROPERTY(int cardColumns READ cardColumns NOTIFY gridChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY gridChanged)

  public:
    explicit MeetingsList(QObject* parent = nullptr);
    ~MeetingsList() override;

    QStringList collapsed() const { return collapsed_; }
    void setCollapsed(const QStringList& collapsed);
    double width() const { return width_; }
    void setWidth(double width);
    int sizeClass() const { return sizeClass_; }
    void setSizeClass(int sizeClass);
    MeetingsListModel* items() { return &items_; }
    int revision() const { return revision_; }
    // How many times the list read the whole library, its first build
    // included; a change it patches reads none.
    int wholeReadings() const { return wholeReadings_; }
    QVariantMap groupCounts() const;
    // A shown group's count, 0 for any other key.
    std::int64_t groupCount(const std::string& groupKey) const;
    int shownCount() const { return static_cast<int>(shownCount_); }
    bool grouped() const { return grouped_; }
    QString emptyTitle() const { return QString::fromStdString(empty_.title); }
    QString emptyDetail() const { return QString::fromStdString(empty_.detail); }
    int cardColumns() const { return grid_.columns; }
    double cardWidth() const { return grid_.cardWidth; }
    // Adds the key to the collapsed set, or takes it out.
    Q_INVOKABLE void toggle(const QString& groupKey);
    // The row of the header that `row` scrolls under, -1 for none.
    Q_INVOKABLE int headerRow(int row) const;
    Q_INVOKABLE int rowOf(const QString& key) const;
    // That header; not `present` for none.
    Q_INVOKABLE OrvoUI::App::MeetingsHeaderFace headerOf(int row) const;
    // A card row's height from its cards' own heights.
    Q_INVOKABLE static double cardRowHeight(const QVariantList& cardHeights);

    // Applies what is pending now rather than on the next turn.
    void applyNow();

    // Makes this the list kept across screens: it applies only while held.
    void keepAcrossScreens();
    // A screen that shows the list from now on, and one that no longer
    // does. The first hold applies what changed while none held it.
    Q_INVOKABLE void hold();
    Q_INVOKABLE void release();
    bool held() const { return holds_ > 0; }
    // Its owner went while a screen held it: it goes once none does.
    void outliveOwner() { orphaned_ = true; }

    void classBegin() override { complete_ = false; }
    void componentComplete() override;

  signals:
    void collapsedChanged();
    void widthChanged();
    void sizeClassChanged();
    void contentChanged();
    void gridChanged();
    void applied();
    void groupCountsChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // A kept list that no screen holds: it only gathers what changed.
    bool dormant() const { return kept_ && holds_ == 0; }
    // Queues one application of the whole library for the next turn.
    void schedule();
    // Queues one application without asking for the whole library.
    void queue();
    // Names the meetings a pending deletion hid or showed again.
    void nameDeletions();
    void apply();
    // Announces the group counts when they differ from those last announced.
    void announceCounts();
    // Updates the rows of the meetings named since the last application;
    // false, changing no row, when one of them entered, left or changed its
    // group, so the whole library must be read.
    bool patch(const Model::AppModel& model);
    // Takes the one named meeting out of its place and puts it in its new
    // one; false, changing nothing, where that needs the whole library.
    bool relocate(const Model::AppModel& model, const std::string& id,
                  const std::optional<Model::Meeting>& meeting,
                  const std::optional<std::string>& place);
    // Meetings not shown before that join their groups' shown rows at once
    // (a page of the library read after the first frame): the rows landing
    // together go in as one insertion, a group's cards are laid once.
    // False, changing nothing, where a group is new, the list was empty or
    // the rows land in too many places apart: the whole library is read.
    struct Joining {
        Model::Meeting meeting;
        std::string group;
    };
    bool join(const Model::AppModel& model, std::vector<Joining> joining);
    // Takes a group's rows out or puts them in by the collapsed set; false,
    // where the group's meetings no longer add up to its count, so the whole
    // library must be read. Its header tells the new state by `flagFolded`.
    bool foldGroup(const Model::AppModel& model, const std::string& groupKey);
    void flagFolded(const std::set<std::string>& groupKeys);
    bool groupOpen(const std::string& groupKey) const;
    std::vector<MeetingsRow> rowsOf(const Model::AppModel& model,
                                    std::vector<Model::MeetingsItem> items);
    // Puts in the header and row of a group whose first meeting this is, in
    // the groups' order.
    void putGroup(const Model::AppModel& model, const std::string& group,
                  const Model::Meeting& meeting);
    // Where the card rows from `first` end.
    std::size_t cardsEnd(std::size_t first) const;
    // Lays a shown group's cards (the flat list's, unless grouped) again
    // without the meeting `id`, or with `joining` at its rank; nothing for a
    // collapsed group.
    void relayCards(const std::string& group, const std::string& id,
                    std::shared_ptr<const MeetingEntry> joining, double rank);
    // The same with every card of `joining` (by rank) going in.
    using RankedEntry = std::pair<double, std::shared_ptr<const MeetingEntry>>;
    void relayCards(const std::string& group, const std::string& id,
                    std::vector<RankedEntry> joining);
    // A shown meeting's list row in group `group`.
    MeetingsRow listRow(const Model::AppModel& model, const std::string& group,
                        const Model::Meeting& meeting);
    // The row of a group's header, none when it is not shown.
    std::optional<std::size_t> groupRow(const std::string& groupKey) const;
    // The rows [first, end) that hold group `group`'s meetings (flat: the
    // list's); none when the group's header is not shown.
    std::optional<std::pair<std::size_t, std::size_t>> meetingSpan(const std::string& group) const;
    // The row that shows meeting `id` of group `group`, found by its place
    // in library order; none while the group is shut or no row holds it.
    std::optional<std::size_t> meetingRow(const std::string& id, const std::string& group) const;
    void restartMidnight(Model::AppModel& model);
    Model::SizeClass sizeClassValue() const;
    std::shared_ptr<const MeetingEntry> entryOf(const Model::AppModel& model,
                                                const Model::Meeting& meeting);

    MeetingsListModel items_;
    QStringList collapsed_;
    double width_ = 0;
    int sizeClass_ = static_cast<int>(Model::SizeClass::m);
    bool complete_ = true;
    bool scheduled_ = false;
    bool kept_ = false;
    bool orphaned_ = false;
    int holds_ = 0;
    std::size_t shownCount_ = 0;
    bool grouped_ = false;
    Model::MeetingsEmptyNote empty_;
    Model::MeetingsGrid grid_;
    // The entries of the model's meetings, shared with the lists made
    // before and after this one over the same bridge.
    std::shared_ptr<MeetingEntryCache> entries_ = std::make_shared<MeetingEntryCache>();
    // The workspaces as of this application, read once for it rather than
    // by every entry and new group.
    std::vector<Model::MeetingFolder> folders_;
    // Every shown meeting's group key ("" when flat), as of the last
    // application.
    struct Placed {
        std::string group;
    };
    std::unordered_map<std::string, Placed> placed_;
    bool wholeList_ = true;
    std::set<std::string> namedMeetings_;
    // The groups opened or shut since the last application.
    std::set<std::string> foldedGroups_;
    // The library order of every meeting shown at the last full reading.
    LibraryOrder order_;
    // The pending deletions as last applied.
    std::set<std::string> pendingSeen_;
    std::optional<std::stop_source> midnight_;
    // Bumped by each scheduling, so a queued application left from a model
    // followed before does nothing.
    std::uint64_t generation_ = 0;
    int revision_ = 0;
    int wholeReadings_ = 0;
    // The meetings of each shown group, as of this application, and as last
    // announced.
    std::map<std::string, std::int64_t> counts_;
    std::map<std::string, std::int64_t> announcedCounts_;
};

}  // namespace OrvoUI::App
