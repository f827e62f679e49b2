// The meeting list's group header on an offscreen window over the bridge and
// the kit's fakes: what it speaks and its toggle, its title following its
// workspace, and the meeting drags it takes and files in order.

#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

namespace Payload = DesignSystem::DragPayload;
using Model::ContractKit::AppModelTesting;

// One group header over the bridge, with the meetings of the screen's rig,
// asking the workspaces of the screen's model as the list hands them.
const char* groupHeaderQml = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: 260; height: 80
        color: Tok.win
        property string folderID: "f1"
        property int count: 1
        property bool expanded: true
        property int toggles: 0
        MeetingDetailModel {
            id: detail
            bridge: AppBridge
        }
        MeetingListGroupHeader {
            objectName: "header"
            width: 240
            folderID: host.folderID
            folders: detail.folders
            count: host.count
            expanded: host.expanded
            onToggle: host.toggles += 1
        }
    })";

// Members are destroyed in reverse order, so the harness with its QML goes first, then the bridge,
// then the model both stand on. Keep this declaration order. A failed load leaves `header` null,
// so each test asserts on it before calling the helpers, which dereference it.
struct HeaderRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* host = nullptr;
    QQuickItem* header = nullptr;

    explicit HeaderRig(const char* folderID) {
        // m1 starts with no folder while m3 and m4 start in f1, so the drag test can move meetings
        // in both directions.
        testing.store->addFolder(Model::MeetingFolder{"f1", "Work", std::nullopt, std::nullopt, 0});
        testing.store->addMeeting(TestMeetings::ready("m1", "Weekly sync", std::nullopt, 300));
        testing.store->addMeeting(TestMeetings::ready("m3", "Kick-off", "f1", 200));
        testing.store->addMeeting(TestMeetings::ready("m4", "Loose ends", "f1", 100));
        // Set before the QML is loaded, because the tests read the chevron's rotation and the drag
        // highlight directly after settling or sending an event.
        DesignSystem::EnvironmentOverrides still;
        still.staticMotion = true;
        harness.setEnvironment(still);
        App::AppBridge::install(harness.engine(), bridge);
        host = harness.loadInline(groupHeaderQml);
        if (!host) return;
        // The QML starts on "f1". The header's folderID is bound to the host's, so writing the
        // host property here or later in a test re-targets the same header.
        host->setProperty("folderID", QString::fromLatin1(folderID));
        header = harness.findItem("header");
        harness.settle();
    }
    QQuickItem* button() { return header->property("button").value<QQuickItem*>(); }
    // The lookup is dereferenced unchecked, so pass only an ID the constructor added. nullopt
    // means the meeting is in no folder.
    std::optional<std::string> folderOf(const char* meetingID) {
        return testing.store->meeting(meetingID)->folderID;
    }
    // Enter, move and drop at the header's centre; whether it was taken.
    bool dropOnHeader(QMimeData* data) {
        QQuickWindow* window = harness.window();
        const QPoint at =
            header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint();
        // The events only borrow `data`, so the caller keeps it alive until this returns. They are
        // sent synchronously to the window, which has to find the header from the position.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        // Read between move and drop, since the drop itself must end the highlight. The result
        // needs both this and an accepted drop.
        const bool lit = header->property("targeted").toBool();
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        harness.settle();
        // This holds for refused drags too, as it runs on every call.
        EXPECT_FALSE(header->property("targeted").toBool()) << "the highlight ends";
        return lit && drop.isAccepted();
    }
};

// Builds a drag carrying only the meeting format, with no plain text. The default token is this
// process's own; passing another one stands for a drag begun elsewhere. The caller owns the data.
std::unique_ptr<QMimeData> sealedMeetingDrag(const QStringList& texts,
                                             const QString& token = Payload::token()) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromUtf8(Payload::meetingType.data()), Payload::encode(texts, token));
    return data;
}

TEST(MeetingListGroupHeaderQml, SpeaksTitleCountAndStateAndClicksToggle) {
    struct LabelCase {
        const char* folderID;
        int count;
        bool expanded;
        QString spoken;
        QString value;
        QString help;
        QString handle;
        QString icon;
    };
    // The count comes from the host and not the store: f1 holds two meetings, yet the first row
    // speaks "1 meeting". Only 1 takes the singular, so 0 reads "0 meetings". An unknown folder ID
    // borrows the title "Unfiled" but keeps its own ID in the handle, which sets "gone" apart from
    // the truly unfiled group.
    const LabelCase cases[] = {
        {"f1", 1, true, "Work, 1 meeting", "Expanded", "Collapse Work", "detail.list.group.f1",
         "folder"},
        {"f1", 0, false, "Work, 0 meetings", "Collapsed", "Expand Work", "detail.list.group.f1",
         "folder"},
        {"", 2, true, "Unfiled, 2 meetings", "Expanded", "Collapse Unfiled",
         "detail.list.group.unfiled", "inbox"},
        {"gone", 2, false, "Unfiled, 2 meetings", "Collapsed", "Expand Unfiled",
         "detail.list.group.gone", "folder"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.spoken.toStdString());
        // A new rig for each row starts `toggles` at 0, so one click must give exactly 1.
        HeaderRig rig(c.folderID);
        ASSERT_NE(rig.header, nullptr);
        rig.host->setProperty("count", c.count);
        rig.host->setProperty("expanded", c.expanded);
        rig.harness.settle();
        EXPECT_EQ(Testing::accessibleName(rig.button()), c.spoken);
        EXPECT_EQ(rig.header->property("accessibleValue").toString(), c.value);
        EXPECT_EQ(rig.header->property("help").toString(), c.help);
        EXPECT_EQ(rig.button()->objectName(), c.handle);
        const auto* chevron = rig.header->property("chevron").value<QQuickItem*>();
        EXPECT_EQ(chevron->rotation(), c.expanded ? 90 : 0);
        rig.harness.click(rig.button());
        EXPECT_EQ(rig.host->property("toggles").toInt(), 1);
        // A click only emits the toggle signal. The host's handler counts it and leaves `expanded`
        // alone, so a header that flipped the state itself would fail here.
        EXPECT_EQ(rig.host->property("expanded").toBool(), c.expanded) << "the host's state";
    }
}

TEST(MeetingListGroupHeaderQml, TheTitleFollowsItsWorkspacesNameUntilItIsGone) {
    HeaderRig rig("f1");
    ASSERT_NE(rig.header, nullptr);
    EXPECT_EQ(rig.header->property("title").toString(), "Work");
    // nullopt is the success result here; anything else stops the test before the title is
    // checked.
    ASSERT_EQ(workspacesOf(*rig.testing).renameFolder("f1", "Clients"), std::nullopt);
    rig.harness.settle();
    EXPECT_EQ(rig.header->property("title").toString(), "Clients");
    EXPECT_EQ(Testing::accessibleName(rig.button()), "Clients, 1 meeting");
    // The host still holds "f1" after the deletion, so the title has to fall back because the ID
    // no longer matches a folder.
    workspacesOf(*rig.testing).deleteFolder("f1");
    rig.harness.settle();
    EXPECT_EQ(rig.header->property("title").toString(), "Unfiled");
}

TEST(MeetingListGroupHeaderQml, TakesOnlyThisProcesssMeetingDragsAndMovesEachInOrder) {
    HeaderRig rig("f1");
    ASSERT_NE(rig.header, nullptr);
    // The text names a real meeting, but in the wrong format. The next two have the right format
    // and a wrong or empty token, so each drag fails for one reason.
    auto plain = std::make_unique<QMimeData>();
    plain->setText("orvo-meeting:m1");
    const auto foreign = sealedMeetingDrag({"orvo-meeting:m1"}, "another process");
    const auto untokened = sealedMeetingDrag({"orvo-meeting:m1"}, "");
    for (QMimeData* data : {plain.get(), foreign.get(), untokened.get()}) {
        EXPECT_FALSE(rig.dropOnHeader(data)) << data->formats().join(",").toStdString();
    }
    EXPECT_EQ(rig.folderOf("m1"), std::nullopt);

    // Format and token decide whether a drag is taken, not its text: this one is accepted and
    // moves nothing.
    const auto text = sealedMeetingDrag({"just some words"});
    EXPECT_TRUE(rig.dropOnHeader(text.get()));
    EXPECT_EQ(rig.folderOf("m1"), std::nullopt);

    // m3 moves out of Work first, then m1 in: the order shows in what m1
    // holds when m4's move is told.
    std::vector<std::optional<std::string>> m1WhenMoved;
    // The lambda runs during each store change and records where m1 is at that moment, which a
    // check after the drop could not show.
    QObject::connect(
        rig.testing.store.get(), &Model::MeetingStore::changed, rig.host,
        [&](Model::MeetingStore::Topic) { m1WhenMoved.push_back(rig.folderOf("m1")); });
    // An empty folder ID makes this the unfiled header, so dropping m4 and m3 clears their folder.
    rig.host->setProperty("folderID", QString());
    rig.harness.settle();
    const auto two = sealedMeetingDrag({"orvo-meeting:m4", "orvo-meeting:m3"});
    EXPECT_TRUE(rig.dropOnHeader(two.get()));
    EXPECT_EQ(rig.folderOf("m4"), std::nullopt) << "the unfiled header moves them out";
    EXPECT_EQ(rig.folderOf("m3"), std::nullopt);

    rig.host->setProperty("folderID", QStringLiteral("f1"));
    rig.harness.settle();
    // The previous drop recorded m1 while it was still unfiled, and those entries would otherwise
    // come first.
    m1WhenMoved.clear();
    const auto one = sealedMeetingDrag({"orvo-meeting:m1", "orvo-meeting:m4"});
    EXPECT_TRUE(rig.dropOnHeader(one.get()));
    EXPECT_EQ(rig.folderOf("m1"), "f1");
    EXPECT_EQ(rig.folderOf("m4"), "f1");
    // Guards `front()`, which is undefined on an empty vector. Had m4 moved first, the first entry
    // would be nullopt, with m1 not yet filed.
    ASSERT_FALSE(m1WhenMoved.empty());
    EXPECT_EQ(m1WhenMoved.front(), "f1") << "m1, the first dragged, moved first";

    rig.host->setProperty("folderID", QStringLiteral("gone"));
    rig.harness.settle();
    const auto dead = sealedMeetingDrag({"orvo-meeting:m1"});
    // Whether the drop is accepted is left open; only the store counts. m1 is in f1 by now, so
    // treating "gone" as unfiled, as the title does, would show up as nullopt.
    rig.dropOnHeader(dead.get());
    EXPECT_EQ(rig.folderOf("m1"), "f1") << "a workspace that is gone takes nothing";
}

}  // namespace
}  // namespace OrvoUI::Screens
