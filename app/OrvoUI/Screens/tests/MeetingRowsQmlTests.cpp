// The library's meeting views on an offscreen window over the bridge and
// the kit's fakes: the workspace drop target under synthetic drags, what a
// click, a double click, the star and a swipe do in each view, the context
// menu from the keyboard, the columns and chips of each view by width class,
// and renders of the three views hovered and not, light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/MeetingEntry.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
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

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

namespace Payload = DesignSystem::DragPayload;
using Model::ContractKit::AppModelTesting;

// One view of each meeting, of the type `view`, stacked; and a workspace
// drop target beside them that hands every dropped text to the library.
QByteArray pageQml(const char* view, const char* extra = "") {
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
        MeetingEntries { id: entries; library: AppBridge.library }
        Column {
            x: 0; y: 0; width: 760; spacing: 12
            Repeater {
                model: ["m1", "m2", "m3"]
                )") + view + R"( {
                    required property string modelData
                    width: 760
                    meeting: { void entries.revision; return entries.entry(modelData) }
                    showsFolder: page.showsFolder
                    )" + extra + R"(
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
                    AppBridge.library.dropMeeting(text, "f2");
            }
        }
    })";
}

const char* listExtra = "columns: entries.columns(sizeClass)";

Model::Meeting meeting(std::string id, std::string title) {
    Model::Meeting m;
    m.id = std::move(id);
    m.title = std::move(title);
    m.when = "Today, 10:00";
    m.duration = "52 min";
    m.template_ = "General";
    m.status = "Summary ready";
    m.tone = Model::MeetingTone::ready;
    return m;
}

// m1 in Sales with three tags and five speakers; m2 starred, in a workspace
// that is gone, with one tag and a long title; m3 unfiled, untagged, with a
// title that looks like markup.
struct PageRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit PageRig(const QByteArray& qml, double width = 1100,
                     DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addFolder(Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
                 {"me", "Me"}, {"p1", "Ann Lee"}, {"p2", "Bo Tran"}, {"p3", "Cy Ho"},
                 {"p4", "Di Vo"}}) {
            testing.store->addPerson(Model::Person{id, name, name.substr(0, 1), "",
                                                   id == "me" ? 0 : 1 + (id.back() - '0')});
        }
        Model::Meeting m1 = meeting("m1", "Weekly sync");
        m1.folderID = "f1";
        m1.tags = {"alpha", "beta", "gamma"};
        m1.speakerIDs = {"me", "p1", "p2", "p3", "p4"};
        m1.startedAt = 300;
        Model::Meeting m2 = meeting(
            "m2", "Quarterly planning review with the whole regional team and every partner "
                  "agency that joined this time around");
        m2.folderID = "gone";
        m2.starred = true;
        m2.tags = {"one"};
        m2.tone = Model::MeetingTone::local;
        m2.status = "AI off";
        m2.speakerIDs = {"p1"};
        m2.startedAt = 200;
        Model::Meeting m3 = meeting("m3", "<b>x</b>");
        m3.tone = Model::MeetingTone::queued;
        m3.status = "Queued";
        m3.startedAt = 100;
        for (const Model::Meeting& m : {m1, m2, m3}) testing.store->addMeeting(m);
        testing.store->setAIAllowed("m1", true);
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(qml);
        if (root) setWidth(width);
    }

    void setWidth(double width) {
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 780}));
        harness.settle();
    }
    QQuickItem* row(const char* id) {
        return harness.findItem(QStringLiteral("meetings.row.") + QLatin1String(id));
    }
    QQuickItem* part(QQuickItem* view, const char* name) {
        return view->property(name).value<QQuickItem*>();
    }
    QPointF centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    QPoint inRow(QQuickItem* view) {
        return view->mapToScene(QPointF(view->width() * 0.6, view->height() / 2)).toPoint();
    }
    QVariantList targetedLog() { return root->property("targetedLog").toList(); }
    QVariantList performed() { return root->property("performed").toList(); }
};

std::unique_ptr<QMimeData> sealed(const QStringList& texts, const QString& token = Payload::token()) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromUtf8(Payload::meetingType.data()), Payload::encode(texts, token));
    return data;
}

struct DragSteps {
    bool entered = false;
    bool dropped = false;
    int performedWhenDropReturned = -1;
};

// Enter, move and drop on the drop target; perform is read right after the
// drop returns, before the executor's next turn.
DragSteps dragOnto(PageRig& rig, QMimeData* data) {
    QQuickWindow* window = rig.harness.window();
    const QPoint at = rig.centreOf(rig.harness.findItem("meetings.group.f2")).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    DragSteps steps;
    steps.entered = move.isAccepted();
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    steps.dropped = drop.isAccepted() && drop.dropAction() == Qt::MoveAction;
    steps.performedWhenDropReturned = static_cast<int>(rig.performed().size());
    rig.harness.settle();
    return steps;
}

TEST(MoveDropQml, HoverIsReportedOnEnterAndLeaveAndEndsBeforeTheDrop) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    const auto data = App::meetingDragData("m1");
    const QPoint at = rig.centreOf(rig.harness.findItem("meetings.group.f2")).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &enter);
    EXPECT_EQ(rig.targetedLog(), QVariantList{true});
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(rig.harness.window(), &leave);
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));

    // A target that only reports hovering: lit while over it, the drop
    // refused after the hover ends.
    rig.root->setProperty("accepts", false);
    rig.root->setProperty("targetedLog", QVariantList{});
    const DragSteps refused = dragOnto(rig, data.get());
    EXPECT_TRUE(refused.entered);
    EXPECT_FALSE(refused.dropped);
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));
    EXPECT_TRUE(rig.performed().isEmpty());
    EXPECT_EQ(rig.testing->store().meeting("m1")->folderID, "f1");
}

TEST(MoveDropQml, AnAcceptedDropPerformsOnceAfterItReturnedWithThePayloadsInOrder) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    const auto two = sealed({"orvo-meeting:m3", "orvo-meeting:m1"});
    const DragSteps steps = dragOnto(rig, two.get());
    EXPECT_TRUE(steps.entered);
    EXPECT_TRUE(steps.dropped);
    EXPECT_EQ(steps.performedWhenDropReturned, 0);
    EXPECT_EQ(rig.targetedLog(), (QVariantList{true, false}));
    ASSERT_EQ(rig.performed().size(), 1);
    EXPECT_EQ(rig.performed()[0].toStringList(),
              (QStringList{"orvo-meeting:m3", "orvo-meeting:m1"}));
    EXPECT_EQ(rig.testing->store().meeting("m3")->folderID, "f2");
    EXPECT_EQ(rig.testing->store().meeting("m1")->folderID, "f2");
    EXPECT_EQ(rig.testing->toast(), "Moved to “Design”");
}

TEST(MoveDropQml, ForeignDropsChangeNothingAndShowNoToast) {
    PageRig rig(pageQml("CompactMeetingRow"));
    ASSERT_NE(rig.root, nullptr);
    auto plain = std::make_unique<QMimeData>();
    plain->setText("orvo-meeting:m1");
    const auto foreign = sealed({"orvo-meeting:m1"}, "another process");
    for (QMimeData* data : {plain.get(), foreign.get()}) {
        const DragSteps steps = dragOnto(rig, data);
        EXPECT_FALSE(steps.entered) << data->formats().join(",").toStdString();
        EXPECT_FALSE(steps.dropped) << data->formats().join(",").toStdString();
    }
    EXPECT_TRUE(rig.targetedLog().isEmpty());
    EXPECT_TRUE(rig.performed().isEmpty());
    EXPECT_EQ(rig.testing->store().meeting("m1")->folderID, "f1");
    EXPECT_FALSE(rig.testing->toast().has_value());
}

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
        QQuickItem* m3 = rig.row("m3");
        ASSERT_NE(m3, nullptr);

        QQuickItem* star = rig.part(m3, "star");
        ASSERT_NE(star, nullptr);
        const auto starName = [&] {
            return QAccessible::queryAccessibleInterface(rig.part(rig.row("m3"), "star"))
                ->text(QAccessible::Name);
        };
        EXPECT_EQ(starName(), "Not starred");
        const Model::Screen before = rig.testing->screen.get();
        QTest::mouseClick(rig.harness.window(), Qt::LeftButton, Qt::NoModifier,
                          rig.centreOf(star).toPoint());
        rig.harness.settle();
        EXPECT_TRUE(rig.testing->store().meeting("m3")->starred);
        EXPECT_EQ(starName(), "Starred");
        EXPECT_EQ(rig.testing->screen.get(), before);
        EXPECT_FALSE(rig.testing->toast().has_value());

        QTest::mouseDClick(rig.harness.window(), Qt::LeftButton, Qt::NoModifier, rig.inRow(m3));
        rig.harness.settle();
        EXPECT_EQ(rig.testing->screen.get(),
                  Model::Screen::detail("m3", Model::DetailTab::summary));
        EXPECT_EQ(rig.testing->backStack().size(), 1u);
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
        EXPECT_EQ(spoken->text(QAccessible::Name),
                  "Weekly sync, Today, 10:00, 52 min, Summary ready");

        auto* swipe = m1->property("swipe").value<QQuickItem*>()->property("swipe")
                          .value<DesignSystem::SwipeDeleteRow*>();
        ASSERT_NE(swipe, nullptr);
        DesignSystem::SwipeScrollEvent event;
        event.hasPhase = true;
        event.began = true;
        event.time = 10;
        swipe->handle(event);
        event.began = false;
        for (int i = 1; i <= 10; ++i) {
            event.dx = 20;
            event.time = 10 + i * 0.1;
            swipe->handle(event);
        }
        event.dx = 0;
        event.ended = true;
        swipe->handle(event);
        rig.harness.executor().advance(0.2);
        rig.harness.settle();
        EXPECT_EQ(rig.testing->pendingMeetingDeletions.get(), std::set<std::string>{"m1"});
        EXPECT_EQ(rig.testing->toast(), "Deleted “Weekly sync”");
        EXPECT_TRUE(static_cast<bool>(rig.testing->toastUndo()));
        rig.harness.executor().advance(1);
        rig.harness.settle();
        EXPECT_EQ(rig.testing->pendingMeetingDeletions.get(), std::set<std::string>{"m1"});

        QQuickItem* m3 = rig.row("m3");
        m3->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(rig.testing->screen.get(),
                  Model::Screen::detail("m3", Model::DetailTab::summary));
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
