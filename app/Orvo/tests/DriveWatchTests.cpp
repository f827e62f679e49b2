// The app hears a drive mounted and unmounted from the kernel's mount table
// on its event loop, without looking again and again.

#include "Orvo/DriveWatch.h"

#include "OrvoUI/Testing/EventLoopWait.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/SmallFileSystem.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>

namespace Orvo {
namespace {

TEST(DriveWatch, TellsOfADriveMountedAndUnmounted) {
    OrvoUI::Testing::ensureGuiApplication();
    QObject owner;
    int heard = 0;
    ASSERT_TRUE(watchDrives(owner, [&heard] { ++heard; }));
    std::optional<platform::testing::SmallFileSystem> drive;
    drive.emplace("orvo-drive-watch", 1 << 20);
    if (!drive->mounted()) GTEST_SKIP() << drive->problem();
    EXPECT_TRUE(OrvoUI::Testing::processEventsUntil([&] { return heard >= 1; }))
        << "the mount was not heard";
    const int beforeUnmount = heard;
    drive.reset();
    EXPECT_TRUE(OrvoUI::Testing::processEventsUntil([&] { return heard > beforeUnmount; }))
        << "the unmount was not heard";
}

}  // namespace
}  // namespace Orvo
