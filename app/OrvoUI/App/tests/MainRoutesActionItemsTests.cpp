// The app's routing table shows a meeting's Actions and Info tabs, the
// action items screen and the two deletion alerts, each alert with the
// meeting its sheet was opened with.

#include "MainRoutesWindow.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::Screen;
using Model::SheetKind;
using Model::ContractKit::AppModelTesting;

// Walks one window through the routes in turn, with a single meeting, action item and recording in
// the store. The steps build on each other: the first alert must be closed and the meeting intact
// before the second alert deletes it.
TEST(MainRoutesActionItems, TabsScreenAndAlertsAreRouted) {
    AppModelTesting testing;
    auto& store = *testing.store;
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Weekly sync";
    meeting.when = "Today, 10:00";
    store.addMeeting(meeting);
    Model::ActionItem item;
    item.id = "a1";
    item.task = "Send the deck";
    item.ownerID = "me";
    item.meetingID = "m1";
    item.sourceTime = "12:04";
    store.addActionItem(item);
    // Gives the meeting a recording, so that the check after Escape can show it was kept.
    store.addAudio("m1", {1});

    MainRoutesWindow window(testing);
    ASSERT_NE(window.load(), nullptr);
    Testing::QmlHarness& harness = window.harness;
    // Must follow each navigation, click or key: it runs the model's waiting work first and the
    // window's events after it, and only then can the new items be looked up.
    const auto settle = [&] { window.settle(); };

    navigationOf(*testing).go(Screen::detail("m1", Model::DetailTab::actions));
    settle();
    EXPECT_NE(harness.findItem("actions.done.a1"), nullptr);

    navigationOf(*testing).go(Screen::detail("m1", Model::DetailTab::info));
    settle();
    QQuickItem* deleteAudio = harness.findItem("detail.info.deleteAudio");
    ASSERT_NE(deleteAudio, nullptr);
    harness.click(deleteAudio);
    settle();
    // The sheet value carries the meeting's id, so this also checks that the button named the
    // right meeting.
    EXPECT_EQ(navigationOf(*testing).sheet.get(), SheetKind::deleteAudio("m1"));
    EXPECT_NE(harness.findItem("deleteAudio.confirm"), nullptr);
    harness.key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigationOf(*testing).sheet.get(), std::nullopt);
    // Escape only closes the alert; the recording goes nowhere without a confirmation.
    EXPECT_TRUE(store.hasAudio("m1"));

    // The alert keeps its meeting after the screen has moved on.
    Staging::set(navigationOf(*testing).sheet, SheetKind::deleteMeeting("m1"));
    // This screen value names no meeting, so the alert can learn about m1 only from its own sheet
    // value.
    navigationOf(*testing).go(Screen{Screen::Kind::actions});
    settle();
    EXPECT_NE(harness.findItem("actionItems.list"), nullptr);
    EXPECT_NE(harness.findItem("actionItems.row.a1"), nullptr);
    QQuickItem* confirm = harness.findItem("deleteMeeting.confirm");
    ASSERT_NE(confirm, nullptr);
    harness.click(confirm);
    settle();
    EXPECT_FALSE(store.meeting("m1").has_value());
}

}  // namespace
}  // namespace OrvoUI::App
