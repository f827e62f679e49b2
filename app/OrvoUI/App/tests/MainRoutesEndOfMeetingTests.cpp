// The app's routing table shows the end-of-meeting sheet at the step of its
// case over a paused recording, following the case from step to step; the
// scrim around it and Escape leave it open, and Resume closes it.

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

using Model::SheetKind;
using Model::ContractKit::AppModelTesting;

TEST(MainRoutesEndOfMeeting, TheSheetFollowsItsCaseAndStaysOpen) {
    AppModelTesting testing;
    Model::SummaryTemplate general;
    general.name = "General";
    testing.store->templateList = {general};
    testing.live->start();
    testing.live->setTitle("Weekly sync");
    testing.live->pause();

    MainRoutesWindow window(testing);
    ASSERT_NE(window.load(), nullptr);
    Testing::QmlHarness& harness = window.harness;
    const auto settle = [&] { window.settle(); };

    Staging::set(navigationOf(*testing).sheet, SheetKind::endOfMeeting(1));
    settle();
    QQuickItem* sheet = harness.findItem("endOfMeeting.sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(harness.findItem("endOfMeeting.skipNaming"), nullptr);

    Staging::set(navigationOf(*testing).sheet, SheetKind::endOfMeeting(2));
    settle();
    // The same card, now at the template step.
    EXPECT_EQ(harness.findItem("endOfMeeting.sheet"), sheet);
    EXPECT_NE(harness.findItem("endOfMeeting.template.General"), nullptr);

    harness.click(harness.findItem("root.sheetScrim"), QPointF(4, 700));
    harness.key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigationOf(*testing).sheet.get(), SheetKind::endOfMeeting(2));

    harness.click(harness.findItem("endOfMeeting.back"));
    settle();
    EXPECT_EQ(navigationOf(*testing).sheet.get(), SheetKind::endOfMeeting(1));
    harness.click(harness.findItem("endOfMeeting.resume"));
    settle();
    EXPECT_EQ(navigationOf(*testing).sheet.get(), std::nullopt);
    EXPECT_EQ(harness.findItem("endOfMeeting.sheet"), nullptr);
    EXPECT_EQ(testing.live->state(), Model::LiveState::recording);
}

}  // namespace
}  // namespace OrvoUI::App
