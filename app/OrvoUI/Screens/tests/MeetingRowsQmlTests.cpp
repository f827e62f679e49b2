// The library's meeting views on an offscreen window over the bridge and
// the kit's fakes: the workspace drop target under synthetic drags, what a
// click, a double click, the star and a swipe do in each view, the context
// menu from the keyboard, the columns and chips of each view by width class,
// and renders of the three views hovered and not, light and dark.

#include "SwipeGesture.h"
#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace OrvoUI::Screens {
namespace {

namespace Payload = DesignSystem::DragPayload;
using Model::ContractKit::AppModelTesting;

// One view of each meeting, of the type `view`, stacked; and a workspace
// drop target beside them that hands every dropped text to the library.
QByteArray pageQml(const char* view, const char* extra = "") {
    // The page is joined from raw string pieces so that the view type, its width and the `extra`
    // bindings can be spliced into the Repeater's delegate. A grid card gets 280, the two rows
    // 760. The `void entries.revision` read makes the meeting binding depend on the revision, so a
    // view looks its entry up again when the store changes. The drop target starts at x 800, clear
    // of the 760 wide column.
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: page
        width: 1100; height: 560
        color: Tok.win
        property bool accepts: true
        property var targetedLog: []
        property var performed: []
        property bool showsFolder: true
        MeetingEntries { id: entries; bridge: AppBridge }
        readonly property MeetingEntries sharedEntries: entries
        FolderLookup { id: target; bridge: AppBridge; folderID: "f2" }
        Column {
            x: 0; y: 0; width: 760; spacing: 12
            Repeater {
                model: ["m1", "m2", "m3"]
                )") +
           view + R"( {
                    required property string modelData
                    width: )" +
           (std::string_view(view) == "MeetingGridCard" ? "280" : "760") + R"(
                    meeting: { void entries.revision; return entries.entry(modelData) }
                    entries: page.sharedEntries
                    folders: target
                    showsFolder: page.showsFolder
                    )" +
           extra + R"(
                }
            }
        }
        MoveDrop {
            objectName: "meetings.group.f2"
            x: 800; y: 20; width: 260; height: 60
            accepts: page.accepts
            onTargeted: on => page.targetedLog = page.targetedLog.concat([on])
            onPerform: texts => {
                page.performed = page.performed.concat([texts]);
                for (const text of texts)
                    target.dropMeeting(text);
            }
        }
    })";
}

// The extra binding a MeetingRow needs: its columns come from the shared entries by width class,
// so a new class written by PageRig::setWidth() reaches the row without a reload.
const char* listExtra = "columns: entries.columns(sizeClass)";

Model::Meeting rowMeeting(std::string id, std::string title) {
    return TestMeetings::ready(std::move(id), std::move(title));
}

// m1 in Sales with three tags and five speakers; m2 starred, in a workspace
// that is gone, with one tag and a long title; m3 unfiled, untagged, of
// another year (the longest date text), with a title that looks like markup.
struct PageRig {
    // Declaration order matters here. The bridge is built from testing.model, and members are
    // destroyed in reverse, so the harness with its engine and QML goes first, while the bridge
    // and the model it uses are still alive.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Null when the page fails to load, so every test asserts on it before it touches a row.
    QObject* root = nullptr;

    // Fills the store first, then installs the bridge and loads the page, so the views find their
    // meetings the first time their bindings run. The width picks the layout class only.
    explicit PageRig(const QByteArray& qml, double width = 1100,
                     DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addFolder(
            Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        for (const auto& [id, name] :
             std::vector<std::pair<std::string, std::string>>{{"me", "Me"},
                                                              {"p1", "Ann Lee"},
                                                              {"p2", "Bo Tran"},
                                                              {"p3", "Cy Ho"},
                                                              {"p4", "Di Vo"}}) {
            // The initial is the first character of the name, "A" for Ann Lee. The last field is 0
            // for "me" and one more than the id's digit for the others, so p1 gets 2 and p4 gets 5
            // and no two people share a value.
            testing.store->addPerson(Model::Person{id, name, name.substr(0, 1), "",
                                                   id == "me" ? 0 : 1 + (id.back() - '0')});
        }
        Model::Meeting m1 = rowMeeting("m1", "Weekly sync");
        m1.folderID = "f1";
        m1.tags = {"alpha", "beta", "gamma"};
        // Five speakers are one more than the list row draws as avatars, which gives the "+1" the
        // column test looks for.
        m1.speakerIDs = {"me", "p1", "p2", "p3", "p4"};
        m1.startedAt = 300;
        Model::Meeting m2 =
            rowMeeting("m2",
                       "Quarterly planning review with the whole regional team and every partner "
                       "agency that joined this time around");
        // No folder with this id is ever added. The views must then name no workspace, and the
        // menu must check "Unfiled".
        m2.folderID = "gone";
        m2.starred = true;
        m2.tags = {"one"};
        m2.tone = Model::MeetingTone::local;
        m2.status = "AI off";
        m2.speakerIDs = {"p1"};
        m2.startedAt = 200;
        Model::Meeting m3 = rowMeeting("m3", "<b>x</b>");
        m3.tone = Model::MeetingTone::queued;
        m3.status = "Queued";
        m3.when = "30 May 2023, 00:00";
        m3.startedAt = 100;
        for (const Model::Meeting& m : {m1, m2, m3}) testing.store->addMeeting(m);
        // Only m1 is allowed AI, so its menu offers "Turn AI Off" where m2 and m3 offer "Allow
        // AI…".
        testing.store->setAIAllowed("m1", true);
        harness.setEnvironment(environment);
        // The bridge must be installed before loadInline(), because the page binds to AppBridge as
        // soon as it is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(qml);
        // Also settles and draws once, so a test starts from rows that already have their final
        // positions.
        if (root) setWidth(width);
    }

    // Writes a layout context to the window and leaves the items alone: the rows keep the 760 that
    // pageQml() gives them, and only what depends on the width class changes. A width of 600
    // therefore tests the narrow columns, not a narrow row.
    void setWidth(double width) {
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 780}));
        harness.settle();
        // Layouts are polished when the window draws.
        harness.grab();
    }
    QQuickItem* row(const char* id) {
        return harness.findItem(QStringLiteral("meetings.row.") + QLatin1String(id));
    }
    // Reads an item that the view exposes through a property, such as "star" or "titleText". The
    // result is null when the property is missing or holds no item.
    QQuickItem* part(QQuickItem* view, const char* name) {
        return view->property(name).value<QQuickItem*>();
    }
    // Scene coordinates, which are what the synthetic mouse and drag events sent to the window
    // expect.
    QPointF centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    // A point 60% across and halfway down, so 456 from the left edge of a 760 wide row and 168
    // from that of a card. It has to miss the star, since a press here is expected to open the
    // meeting.
    QPoint inRow(QQuickItem* view) {
        return view->mapToScene(QPointF(view->width() * 0.6, view->height() / 2)).toPoint();
    }
    QVariantList targetedLog() { return root->property("targetedLog").toList(); }
    QVariantList performed() { return root->property("performed").toList(); }
};

// Builds drag data of the meeting type by hand, so a test can choose several payloads and their
// order, or seal them with a token other than the current one. The caller owns the result and must
// keep it alive until the drag is over.
std::unique_ptr<QMimeData> sealedRowDrag(const QStringList& texts,
                                         const QString& token = Payload::token()) {
    auto data = std::make_unique<QMimeData>();
    // Only the data pointer of meetingType is passed on, so the constant has to be null
    // terminated.
    data->setData(QString::fromUtf8(Payload::meetingType.data()), Payload::encode(texts, token));
    return data;
}

// What the sender of a drag sees. performedWhenDropReturned stays -1 until a drop has been sent,
// which keeps "no drop yet" apart from 0, a drop that returned before perform ran.
struct DragSteps {
    bool entered = false;
    bool dropped = false;
    int performedWhenDropReturned = -1;
};

// Enter, move and drop on the drop target; perform is read right after the
// drop returns, before the executor's next turn.
DragSteps dragOnto(PageRig& rig, QMimeData* data) {
    // The events go straight to the window with sendEvent(), which returns once they are handled,
    // so their accepted state can be read on the next line. No real drag session runs, and `data`
    // remains the caller's.
    QQuickWindow* window = rig.harness.window();
    const QPoint at = rig.centreOf(rig.harness.findItem("meetings.group.f2")).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    DragSteps steps;
    // Taken from the move and not from the enter, so it tells whether the target still accepts
    // while the drag is over it.
    steps.entered = move.isAccepted();
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    // Both parts are needed: a drop accepted with another action would not count as a move.
    steps.dropped = drop.isAccepted() && drop.dropAction() == Qt::MoveAction;
    // Must be read before settle(). A target that performed inside the drop event would already
    // show 1 here.
    steps.performedWhenDropReturned = static_cast<int>(rig.performed().size());
    // Gives the executor its turn, in which a deferred perform runs; the callers check the store
    // after this.
    rig.harness.settle();
    return steps;
}

TEST(MoveDropQml, HoverIsReportedOnEnterAndLeaveAndEndsBeforeTheDrop) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    // The payload the app makes for a dragged meeting, so this test covers the real drag data and
    // not only the hand built kind.
    const auto data = App::meetingDragData("m1");
    const QPoint at = rig.centreOf(rig.harness.findItem("meetings.group.f2")).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &enter);
    // The enter event alone lights the target; no move has been sent yet.
    EXPECT_EQ(rig.targetedLog(), QVariantList{true});
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(rig.harness.window(), &leave);
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));

    // A target that only reports hovering: lit while over it, the drop
    // refused after the hover ends.
    rig.root->setProperty("accepts", false);
    // Emptied so that the second drag's entries can be compared on their own.
    rig.root->setProperty("targetedLog", QVariantList{});
    const DragSteps refused = dragOnto(rig, data.get());
    EXPECT_TRUE(refused.entered);
    EXPECT_FALSE(refused.dropped);
    // No leave event is sent in this drag, so the closing false comes from the drop itself.
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));
    EXPECT_TRUE(rig.performed().isEmpty());
    // m1 began in f1, and a performed drop would have put it in f2.
    EXPECT_EQ(storeOf(*rig.testing).meeting("m1")->folderID, "f1");
}

TEST(MoveDropQml, AnAcceptedDropPerformsOnceAfterItReturnedWithThePayloadsInOrder) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    // m3 before m1 is the reverse of their order on the page, so a target that sorted the payloads
    // or took them in page order would fail the comparison below.
    const auto two = sealedRowDrag({"orvo-meeting:m3", "orvo-meeting:m1"});
    const DragSteps steps = dragOnto(rig, two.get());
    EXPECT_TRUE(steps.entered);
    EXPECT_TRUE(steps.dropped);
    // The drop was accepted but nothing has been performed at this point; the page's onPerform
    // runs in the settle() that follows.
    EXPECT_EQ(steps.performedWhenDropReturned, 0);
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));
    // One call that carries both texts, not one call for each. The page then hands them to the
    // library one by one.
    ASSERT_EQ(rig.performed().size(), 1);
    EXPECT_EQ(rig.performed()[0].toStringList(),
              (QStringList{"orvo-meeting:m3", "orvo-meeting:m1"}));
    EXPECT_EQ(storeOf(*rig.testing).meeting("m3")->folderID, "f2");
    EXPECT_EQ(storeOf(*rig.testing).meeting("m1")->folderID, "f2");
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Moved to “Design”");
}

TEST(MoveDropQml, ForeignDropsChangeNothingAndShowNoToast) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    // Two ways to be foreign: this one has the right words but only as plain text, and the next
    // has the right type but is sealed with another token.
    auto plain = std::make_unique<QMimeData>();
    plain->setText("orvo-meeting:m1");
    const auto foreign = sealedRowDrag({"orvo-meeting:m1"}, "another process");
    for (QMimeData* data : {plain.get(), foreign.get()}) {
        const DragSteps steps = dragOnto(rig, data);
        EXPECT_FALSE(steps.entered) << data->formats().join(",").toStdString();
        EXPECT_FALSE(steps.dropped) << data->formats().join(",").toStdString();
    }
    // Stricter than a refused drop: the target must not even light up for such data.
    EXPECT_TRUE(rig.targetedLog().isEmpty());
    EXPECT_TRUE(rig.performed().isEmpty());
    EXPECT_EQ(storeOf(*rig.testing).meeting("m1")->folderID, "f1");
    // Both drags name a real meeting, so a toast would be the sign that one of them got through to
    // the library.
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());
}

// A view type with the extra bindings it needs to load. Only MeetingRow needs one, for its
// columns.
struct ViewCase {
    const char* view;
    const char* extra;
};
const ViewCase views[] = {
    {"MeetingRow", listExtra}, {"CompactMeetingRow", ""}, {"MeetingGridCard", ""}};

TEST(MeetingInteractionsQml, AClickOpensTheSummaryOnceAndTheStarOnlyToggles) {
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.view);
        PageRig rig(pageQml(c.view, c.extra));
        ASSERT_NE(rig.root, nullptr);
        // m3 starts without a star, and its title looks like markup, so the one meeting shows both
        // the change of the star's label and that the title is spoken as typed.
        QQuickItem* m3 = rig.row("m3");
        ASSERT_NE(m3, nullptr);

        QQuickItem* star = rig.part(m3, "star");
        ASSERT_NE(star, nullptr);
        // Named by what a press does to which meeting (its title as plain
        // words).
        const auto starAccess = [&] {
            // Looks up the row, its star and the interface again on each call, so the reading
            // after the toggle does not lean on anything found before it.
            return QAccessible::queryAccessibleInterface(rig.part(rig.row("m3"), "star"));
        };
        const auto starName = [&] { return starAccess()->text(QAccessible::Name); };
        EXPECT_EQ(starName(), "Star <b>x</b>");
        // A copy, not a reference, so that it still holds the old screen after the click.
        const Model::Screen before = navigationOf(*rig.testing).screen.get();
        QTest::mouseClick(rig.harness.window(), Qt::LeftButton, Qt::NoModifier,
                          rig.centreOf(star).toPoint());
        rig.harness.settle();
        EXPECT_TRUE(storeOf(*rig.testing).meeting("m3")->starred);
        EXPECT_EQ(starName(), "Unstar <b>x</b>");
        // The press on the star must not pass through to the row beneath it, which would open the
        // meeting.
        EXPECT_EQ(navigationOf(*rig.testing).screen.get(), before);
        EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());

        // A double click holds two presses, and the first alone is enough to open. The second must
        // not open the meeting again.
        QTest::mouseDClick(rig.harness.window(), Qt::LeftButton, Qt::NoModifier, rig.inRow(m3));
        rig.harness.settle();
        EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
                  Model::Screen::detail("m3", Model::DetailTab::summary));
        // One entry on the back stack means the double click navigated once.
        EXPECT_EQ(navigationOf(*rig.testing).backStack().size(), 1u);
    }
}

TEST(MeetingInteractionsQml, ReturnOpensAndACompletedSwipeDeletesOnceBehindTheUndoToast) {
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.view);
        PageRig rig(pageQml(c.view, c.extra));
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* m1 = rig.row("m1");
        ASSERT_NE(m1, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(m1);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::Button);
        // The row is spoken as one button: title, date, duration and status, joined by commas.
        EXPECT_EQ(spoken->text(QAccessible::Name),
                  "Weekly sync, Today, 10:00, 52 min, Summary ready");

        // The swipe belongs to the row that wraps the view, so it is looked up from m1 and not
        // read as one of its parts.
        auto* swipe = SwipeGesture::rowOf(m1);
        ASSERT_NE(swipe, nullptr);
        SwipeGesture::across(*swipe);
        rig.harness.executor().advance(0.2);
        rig.harness.settle();
        // The deletion is only pending here. The library keeps the id in this set while the toast
        // offers the undo.
        EXPECT_EQ(libraryOf(*rig.testing).pendingMeetingDeletions.get(),
                  std::set<std::string>{"m1"});
        EXPECT_EQ(toastsOf(*rig.testing).toast(), "Deleted “Weekly sync”");
        EXPECT_TRUE(static_cast<bool>(toastsOf(*rig.testing).toastUndo()));
        // Later on the executor's clock the set must be the same: the swipe has not fired again,
        // and the pending deletion has not yet been carried out.
        rig.harness.executor().advance(1);
        rig.harness.settle();
        EXPECT_EQ(libraryOf(*rig.testing).pendingMeetingDeletions.get(),
                  std::set<std::string>{"m1"});

        // Return is tried on m3, since m1 is now waiting to be deleted.
        QQuickItem* m3 = rig.row("m3");
        m3->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
                  Model::Screen::detail("m3", Model::DetailTab::summary));
    }
}

// Rows make their focus rings only once they take the focus; the ring must
// still show then, around the row, and go with it. The star never takes the
// keys: a click on it leaves them, and the ring, on the row.
TEST(MeetingInteractionsQml, TheFocusRingShowsOnlyWhileTheRowHasTheFocus) {
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.view);
        DesignSystem::EnvironmentOverrides environment;
        // The images below are compared pixel by pixel, so no animation may be under way when they
        // are taken.
        environment.staticMotion = true;
        PageRig rig(pageQml(c.view, c.extra), 1100, environment);
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* m1 = rig.row("m1");
        QQuickItem* m3 = rig.row("m3");
        ASSERT_NE(m1, nullptr);
        ASSERT_NE(m3, nullptr);
        auto* star = m1->property("star").value<QQuickItem*>();
        ASSERT_NE(star, nullptr);
        m3->forceActiveFocus();
        // The baseline, with the focus on another row. It is compared around m1 first and as a
        // whole image later.
        const QImage apart = rig.harness.grab();
        // The Tab reason makes this a focus that comes from the keyboard; without an argument
        // forceActiveFocus() reports a different reason.
        m1->forceActiveFocus(Qt::TabFocusReason);
        const QImage ringed = rig.harness.grab();
        // Four more on each side, because the ring lies around the row and not inside it.
        const QRectF around = m1->mapRectToScene(QRectF(-4, -4, m1->width() + 8, m1->height() + 8));
        int changed = 0;
        // The first row sits at the page's corner, so the grown rectangle starts at -4 on both
        // axes. The limits bring it back to 0 and stop it at the image's far edges, as
        // QImage::pixel() must not be asked for a point outside the image.
        for (int y = std::max(0, static_cast<int>(around.top()));
             y < std::min(ringed.height(), static_cast<int>(around.bottom())); ++y) {
            for (int x = std::max(0, static_cast<int>(around.left()));
                 x < std::min(ringed.width(), static_cast<int>(around.right())); ++x) {
                changed += ringed.pixel(x, y) != apart.pixel(x, y);
            }
        }
        // Low enough for a thin ring and high enough that a few stray pixels do not pass for one.
        EXPECT_GT(changed, 40);
        m3->forceActiveFocus();
        // The whole image has to match, so the ring must be gone and nothing else about m1 may
        // have stayed changed.
        EXPECT_TRUE(rig.harness.grab() == apart);
        m1->forceActiveFocus(Qt::TabFocusReason);
        QTest::mouseClick(rig.harness.window(), Qt::LeftButton, Qt::NoModifier,
                          rig.centreOf(star).toPoint());
        rig.harness.settle();
        // The star took the click but not the focus, so the next key still goes to the row.
        EXPECT_EQ(rig.harness.window()->activeFocusItem(), m1);
    }
}

// The first visible text item under `root` that reads `text`, drawn inside
// the window (the drag preview is laid out far outside it).
QQuickItem* visibleText(QQuickItem* root, const QString& text) {
    // Searches depth first and returns the first match. A hidden child is skipped with everything
    // below it, so a null result also means "not shown", which the column and workspace tests rely
    // on. `root` itself is not tested.
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible()) continue;
        // Matched by class name because QQuickText is not part of Qt's public headers. The text
        // must be equal as a whole, so "General" does not match a longer label that contains it.
        if (child->inherits("QQuickText") && child->property("text").toString() == text &&
            child->mapToScene(QPointF(0, 0)).x() >= 0) {
            return child;
        }
        if (QQuickItem* found = visibleText(child, text)) return found;
    }
    return nullptr;
}

// The menu key goes to the item that has the focus, so the row must take it first.
void openMenuOf(PageRig& rig, const char* id) {
    rig.row(id)->forceActiveFocus();
    rig.harness.key(Qt::Key_Menu);
    rig.harness.settle();
}

// The workspace submenu of the open meeting menu.
QObject* workspaceMenu(PageRig& rig) {
    // Null when no menu is found, and null from here makes the calling test stop at its assertion.
    QObject* menu = rig.harness.find("meetings.menu");
    if (!menu) return nullptr;
    // The submenu is known by two signs together: it has an offersNewFolder property at all,
    // whatever its value, and it carries the expected title.
    for (QObject* child : menu->findChildren<QObject*>()) {
        if (child->property("offersNewFolder").isValid() &&
            child->property("title").toString() == "Move to Workspace") {
            return child;
        }
    }
    return nullptr;
}

// Each entry of the submenu, as its text with a "*" when checked.
QStringList workspaceEntries(QObject* submenu) {
    QStringList entries;
    const int count = submenu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        // Stays null if the call fails or there is no item at this index, and such an entry is
        // skipped below.
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(submenu, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, i));
        // Dividers have no text; the closed menu reports every entry hidden.
        if (!item || item->property("text").toString().isEmpty()) continue;
        // With m1 in Sales the list reads "Unfiled", "Sales*", "Design", "New workspace…", so one
        // comparison covers the order, the texts and the check mark.
        entries.append(item->property("text").toString() +
                       (item->property("marked").toBool() ? "*" : ""));
    }
    return entries;
}

TEST(MeetingMenuItemsQml, LabelsSymbolsAndTheCheckedWorkspaceFollowTheMeetingWhenItOpens) {
    // What the menu of one meeting must show. dropFolders removes both workspaces first, which
    // leaves only "Unfiled" and "New workspace…" to choose from.
    struct Case {
        const char* id;
        bool dropFolders;
        const char* star;
        const char* ai;
        const char* aiGlyph;
        QStringList workspaces;
    };
    const std::vector<Case> cases{
        {"m1",
         false,
         "Star",
         "Turn AI Off",
         "lock",
         {"Unfiled", "Sales*", "Design", "New workspace…"}},
        // Starred, AI off, its workspace deleted.
        {"m2",
         false,
         "Remove Star",
         "Allow AI…",
         "cloud",
         {"Unfiled*", "Sales", "Design", "New workspace…"}},
        {"m3", true, "Star", "Allow AI…", "cloud", {"Unfiled*", "New workspace…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PageRig rig(pageQml("CompactMeetingRow"));
        ASSERT_NE(rig.root, nullptr);
        if (c.dropFolders) {
            // Done before the menu opens, because the menu takes its entries at that moment.
            rig.testing.store->deleteFolder("f1");
            rig.testing.store->deleteFolder("f2");
            rig.harness.settle();
        }
        openMenuOf(rig, c.id);
        const auto entry = [&](const char* name) {
            return rig.harness.find(QStringLiteral("meetings.menu.") + QLatin1String(name));
        };
        // The entries whose text and symbol are checked for each meeting. Only the star's text and
        // the AI entry's text and symbol vary with the case.
        const std::vector<std::tuple<const char*, QString, QString>> fixed{
            {"open", "Open", "description"}, {"rename", "Rename…", "edit"},
            {"star", c.star, "star"},        {"ask", "Ask About This Meeting", "auto_awesome"},
            {"ai", c.ai, c.aiGlyph},         {"export", "Export…", "ios_share"},
            {"delete", "Delete", "delete"},  {"move", "Move to Workspace", "folder"},
        };
        for (const auto& [name, text, glyph] : fixed) {
            QObject* item = entry(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->property("text").toString(), text) << name;
            EXPECT_EQ(item->property("glyph").toString(), glyph) << name;
        }
        QObject* submenu = workspaceMenu(rig);
        ASSERT_NE(submenu, nullptr);
        EXPECT_EQ(workspaceEntries(submenu), c.workspaces);

        // An open menu keeps its labels.
        libraryOf(*rig.testing).toggleStar(c.id);
        // Sets the opposite of what the label said. For m1, "Turn AI Off" gives false; for m2 and
        // m3, "Allow AI…" gives true. Both labels would change if the open menu followed the
        // store.
        rig.testing.store->setAIAllowed(c.id, std::string(c.ai) != "Turn AI Off");
        rig.harness.settle();
        EXPECT_EQ(entry("star")->property("text").toString(), c.star);
        EXPECT_EQ(entry("ai")->property("text").toString(), c.ai);
    }
}

TEST(MeetingMenuItemsQml, EachEntryCallsItsOperation) {
    using Check = std::function<void(AppModelTesting&)>;
    // An entry's name and what must be true of the model after it is triggered on m1.
    struct Case {
        const char* entry;
        Check check;
    };
    const std::vector<Case> cases{
        {"open",
         [](AppModelTesting& t) {
             EXPECT_EQ(navigationOf(*t).screen.get(),
                       Model::Screen::detail("m1", Model::DetailTab::summary));
         }},
        {"rename",
         [](AppModelTesting& t) {
             const Model::Screen& shown = navigationOf(*t).screen.get();
             // The place is compared without the request, and the request is then checked on its
             // own: "rename" opens the same summary as "open" but also asks to edit the title.
             EXPECT_TRUE(shown.samePlace(Model::Screen::detail("m1", Model::DetailTab::summary)));
             EXPECT_TRUE(shown.request.editTitle);
         }},
        {"star", [](AppModelTesting& t) { EXPECT_TRUE(storeOf(*t).meeting("m1")->starred); }},
        {"ask",
         [](AppModelTesting& t) {
             EXPECT_EQ(navigationOf(*t).screen.get(),
                       Model::Screen::detail("m1", Model::DetailTab::chat));
         }},
        {"ai", [](AppModelTesting& t) { EXPECT_FALSE(storeOf(*t).isAIAllowed("m1")); }},
        {"export",
         [](AppModelTesting& t) {
             EXPECT_EQ(navigationOf(*t).sheet.get(), Model::SheetKind::exportMeeting("m1"));
         }},
        {"delete",
         [](AppModelTesting& t) {
             EXPECT_EQ(libraryOf(*t).pendingMeetingDeletions.get(), std::set<std::string>{"m1"});
             EXPECT_EQ(toastsOf(*t).toast(), "Deleted “Weekly sync”");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A fresh page and model for each entry, so the screen, sheet or toast left by one cannot
        // satisfy the check of another.
        PageRig rig(pageQml("CompactMeetingRow"));
        ASSERT_NE(rig.root, nullptr);
        openMenuOf(rig, "m1");
        QObject* item = rig.harness.find(QStringLiteral("meetings.menu.") + c.entry);
        ASSERT_NE(item, nullptr);
        // Emits the item's signal directly. This tests what the entry is wired to, not the press
        // that would lead to it.
        QMetaObject::invokeMethod(item, "triggered");
        rig.harness.settle();
        c.check(rig.testing);
    }

    // The workspace chooser moves the meeting, or opens the name sheet with it.
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    openMenuOf(rig, "m1");
    QObject* submenu = workspaceMenu(rig);
    ASSERT_NE(submenu, nullptr);
    QMetaObject::invokeMethod(submenu, "choose", Q_ARG(QString, "f2"));
    rig.harness.settle();
    EXPECT_EQ(storeOf(*rig.testing).meeting("m1")->folderID, "f2");
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Moved to “Design”");
    // The same submenu object is used again after the move. It still stands for m1, so the sheet
    // carries that id.
    QMetaObject::invokeMethod(submenu, "newFolder");
    rig.harness.settle();
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::newFolder("m1"));
}

TEST(MeetingViewsQml, ListRowColumnsFollowTheWidthClass) {
    struct Case {
        double width;
        double when;  // its column's width
        bool wide;    // template, duration and speakers shown
    };
    // The date column does not simply grow: it is 136 at the narrowest, where the status sits
    // under it, then 118, and 130 at the widest. The template, duration and speakers come in
    // between 800 and 1000.
    const std::vector<Case> cases{
        {600, 136, false}, {800, 118, false}, {1000, 118, true}, {1400, 130, true}};
    // One page goes through all the widths, so the columns must follow a change of class in a row
    // that already exists.
    PageRig rig(pageQml("MeetingRow", listExtra));
    ASSERT_NE(rig.root, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        rig.setWidth(c.width);
        QQuickItem* m1 = rig.row("m1");
        QQuickItem* when = visibleText(m1, "Today, 10:00");
        ASSERT_NE(when, nullptr);
        EXPECT_EQ(when->width(), c.when);
        QQuickItem* status = visibleText(m1, "Summary ready");
        ASSERT_NE(status, nullptr);
        const QPointF whenAt = when->mapToScene(QPointF(0, 0));
        const QPointF statusAt = status->mapToScene(QPointF(0, 0));
        // At 600 date and status share one column and are compared by height. From 800 on the
        // status has its own column, which must start at or beyond the date's right edge, its x
        // plus 118 or 130.
        if (c.width < 700) {
            EXPECT_LT(whenAt.y(), statusAt.y());  // date above status
        } else {
            EXPECT_GE(statusAt.x(), whenAt.x() + c.when);
        }
        // The longest date text is drawn whole.
        QQuickItem* longest = visibleText(rig.row("m3"), "30 May 2023, 00:00");
        ASSERT_NE(longest, nullptr);
        EXPECT_FALSE(longest->property("truncated").toBool());
        EXPECT_EQ(visibleText(m1, "General") != nullptr, c.wide);
        EXPECT_EQ(visibleText(m1, "52 min") != nullptr, c.wide);
        // Five speakers: four avatars and the count of the fifth.
        EXPECT_EQ(visibleText(m1, "+1") != nullptr, c.wide);
    }
}

TEST(MeetingViewsQml, WorkspaceTagsAndTitlesAsEachViewDrawsThem) {
    // Each rig has its own store and library, so showing one workspace in a rig does not reach the
    // other two.
    PageRig list(pageQml("MeetingRow", listExtra), 1000);
    PageRig compact(pageQml("CompactMeetingRow"), 1000);
    PageRig cards(pageQml("MeetingGridCard"), 1000);
    for (PageRig* rig : {&list, &compact, &cards}) ASSERT_NE(rig->root, nullptr);

    // Every tag in the list row; the first and the count of the others on
    // the card.
    for (const char* tag : {"#alpha", "#beta", "#gamma"}) {
        EXPECT_NE(visibleText(list.row("m1"), tag), nullptr) << tag;
    }
    struct Tags {
        const char* id;
        const char* first;
        const char* more;
    };
    // An empty string means the chip must be hidden. m1 has three tags, so the card shows "#alpha"
    // and "+2"; m2 has one, so there is nothing left to count; m3 has none.
    for (const Tags& t : {Tags{"m1", "#alpha", "+2"}, Tags{"m2", "#one", ""}, Tags{"m3", "", ""}}) {
        QQuickItem* card = cards.row(t.id);
        EXPECT_EQ(cards.part(card, "firstTag")->isVisible(), std::string(t.first) != "") << t.id;
        if (std::string(t.first) != "") {
            EXPECT_EQ(cards.part(card, "firstTag")->property("text").toString(), t.first);
        }
        EXPECT_EQ(cards.part(card, "moreTags")->isVisible(), std::string(t.more) != "") << t.id;
        if (std::string(t.more) != "") {
            EXPECT_EQ(cards.part(card, "moreTags")->property("text").toString(), t.more);
        }
    }

    // The workspace: named by all three while the library shows every
    // workspace, a gone one by none; the list row alone stops naming it
    // once the library shows one workspace.
    const auto named = [](PageRig& rig, const char* id) {
        return visibleText(rig.row(id), "Sales") != nullptr;
    };
    for (PageRig* rig : {&list, &compact, &cards}) {
        EXPECT_TRUE(named(*rig, "m1"));
        // Looks for the raw id, which is all that is left of a deleted workspace and must not show
        // up as a name.
        EXPECT_EQ(visibleText(rig->row("m2"), "gone"), nullptr);
        // m2 and m3 are not in f1, yet their rows stay, because the page's Repeater runs over a
        // fixed list of ids. The title checks below still need them.
        rig->bridge.library()->showFolder("f1");
        rig->harness.settle();
    }
    EXPECT_FALSE(named(list, "m1"));
    EXPECT_TRUE(named(compact, "m1"));
    EXPECT_TRUE(named(cards, "m1"));
    // The rig was at 1000, where the compact row does name the workspace; 800 is in a class below
    // that.
    compact.setWidth(800);
    EXPECT_FALSE(named(compact, "m1"));  // below M the compact row names none

    // Long titles: one elided line in the rows, at most two on the card;
    // markup is shown as typed.
    for (PageRig* rig : {&list, &compact, &cards}) {
        QQuickItem* title = rig->part(rig->row("m2"), "titleText");
        EXPECT_TRUE(title->property("truncated").toBool());
        // The address tells the card's rig from the other two.
        EXPECT_EQ(title->property("lineCount").toInt(), rig == &cards ? 2 : 1);
        QQuickItem* markup = rig->part(rig->row("m3"), "titleText");
        EXPECT_EQ(markup->property("text").toString(), "<b>x</b>");
        EXPECT_EQ(markup->property("textFormat").toInt(), 0);  // Text.PlainText
    }
}

// A right-to-left title or template starts at its column's left edge, as
// every other does, rather than at the side its direction would pick.
TEST(MeetingViewsQml, RightToLeftTextsStartAtTheirColumnsLeftEdge) {
    // Arabic first and Latin after it, so the text as a whole counts as right to left while it
    // mixes both directions.
    const std::string title = "اجتماع التخطيط Sprint 14";
    const std::string templateName = "قالب";
    struct View {
        const char* view;
        const char* extra;
    };
    for (const View& v : {View{"MeetingRow", listExtra}, View{"CompactMeetingRow", ""},
                          View{"MeetingGridCard", ""}}) {
        SCOPED_TRACE(v.view);
        PageRig rig(pageQml(v.view, v.extra), 1000);
        ASSERT_NE(rig.root, nullptr);
        // Set after the page has loaded, so the rows also have to pick up the new texts through
        // the entries' revision.
        rig.testing.store->setTitle("m1", title);
        rig.testing.store->setTemplate("m1", templateName);
        rig.harness.settle();
        std::vector<QQuickItem*> texts = {rig.part(rig.row("m1"), "titleText")};
        // Of the three views only the list row draws the template, and at 1000 its column is
        // shown.
        if (std::string_view(v.view) == "MeetingRow")
            texts.push_back(visibleText(rig.row("m1"), QString::fromStdString(templateName)));
        for (QQuickItem* text : texts) {
            ASSERT_NE(text, nullptr);
            // Guards the next check: a text that ran left to right would be aligned left in any
            // case and prove nothing.
            EXPECT_TRUE(text->property("text").toString().isRightToLeft());
            // The effective alignment is the one Qt Quick really uses. A Text with no alignment of
            // its own follows the direction of its words, which would put these on the right.
            EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft)
                << text->property("text").toString().toStdString();
        }
    }
}

TEST(MeetingViewsQml, RendersHoveredAndNotInLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-meeting-views";
    // The file names are fixed, so each run replaces the images of the last. The checks use the
    // images in memory, not the files.
    QDir().mkpath(folder);
    for (const ViewCase& c : views) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::string(c.view) + (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            PageRig rig(pageQml(c.view, c.extra), 1100, environment);
            ASSERT_NE(rig.root, nullptr);
            QQuickItem* m1 = rig.row("m1");
            // Parks the pointer in the page's far corner, beyond the 760 wide column and below the
            // drop target, so no view is hovered in the first pass.
            QTest::mouseMove(rig.harness.window(), QPoint(1090, 550));
            rig.harness.settle();
            // Not hovered comes first, because the second pass leaves the pointer on m1.
            for (const bool hovered : {false, true}) {
                if (hovered) {
                    QTest::mouseMove(rig.harness.window(), rig.inRow(m1));
                    rig.harness.settle();
                }
                EXPECT_EQ(m1->property("hovering").toBool(), hovered);
                if (std::string(c.view) == "MeetingGridCard") {
                    EXPECT_DOUBLE_EQ(m1->scale(), hovered ? 1.008 : 1.0);
                }
                const QImage image = rig.harness.grab();
                EXPECT_EQ(image.size(), QSize(1100, 560));
                // Sampled where nothing is drawn, so it gives the page colour of the current
                // scheme without naming it.
                const QColor background = image.pixelColor(1090, 550);
                // Shows that the views were drawn at all. Every fourth pixel both ways over 760 by
                // 560 makes 190 times 140, or 26600 samples, of which more than 200 must differ
                // from the page.
                int differing = 0;
                for (int y = 0; y < image.height(); y += 4) {
                    for (int x = 0; x < 760; x += 4)
                        differing += image.pixelColor(x, y) != background;
                }
                EXPECT_GT(differing, 200);
                image.save(folder + "/" + c.view + (dark ? "-dark" : "-light") +
                           (hovered ? "-hover" : "") + ".png");
            }
            // The least height of each view: 32 for the compact row, 52 for the list row and the
            // card.
            EXPECT_GE(m1->height(), std::string(c.view) == "CompactMeetingRow" ? 32 : 52);
            // The menu over the view, in the same appearance.
            openMenuOf(rig, "m1");
            ASSERT_NE(rig.harness.find("meetings.menu"), nullptr);
            const QImage menu = rig.harness.grab();
            menu.save(folder + "/" + c.view + (dark ? "-dark" : "-light") + "-menu.png");
            // The menu is drawn inside the same window, so the image keeps the page's size.
            EXPECT_EQ(menu.size(), QSize(1100, 560));
        }
    }
    // The list row at the narrow classes.
    for (const double width : {600.0, 800.0}) {
        PageRig rig(pageQml("MeetingRow", listExtra), width);
        ASSERT_NE(rig.root, nullptr);
        const QImage image = rig.harness.grab();
        // arg() applies to the literal alone, before it is joined to the folder, so a percent sign
        // in the temporary path is left as it is. The files end in -600.png and -800.png.
        image.save(folder + QStringLiteral("/MeetingRow-%1.png").arg(width));
        EXPECT_EQ(rig.row("m3")->height(), 52);  // no chips: the minimum
        // m1 carries a workspace and three tags, and even at the narrow classes these may add less
        // than 8 to the minimum of 52.
        EXPECT_LT(rig.row("m1")->height(), 60);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
