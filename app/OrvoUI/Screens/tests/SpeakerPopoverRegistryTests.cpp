// The rename popover's registry without QML: the open turn's latest report
// wins, only its own header withdraws it, and its rectangle follows the
// header as the content between it and the layer moves.

#include "OrvoUI/Screens/Speakers/SpeakerPopoverRegistry.h"

#include <QQuickItem>
#include <QRectF>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

TEST(SpeakerPopoverRegistry, TheOpenTurnsLaterReportWinsAndFollowsItsHeader) {
    QQuickItem layer;
    layer.setSize({1000, 800});
    QQuickItem content(&layer);
    content.setParentItem(&layer);
    QQuickItem first(&content);
    first.setParentItem(&content);
    first.setPosition({40, 60});
    first.setSize({560, 40});
    QQuickItem second(&content);
    second.setParentItem(&content);
    second.setPosition({10, 200});
    second.setSize({100, 30});

    SpeakerPopoverRegistry registry;
    registry.setLayer(&layer);
    registry.report("t.l1", &first, "s1", 3);
    EXPECT_FALSE(registry.shown());  // no turn open

    registry.setOpenTurn("t.l1");
    EXPECT_TRUE(registry.shown());
    EXPECT_EQ(registry.speakerID(), "s1");
    EXPECT_EQ(registry.lineCount(), 3);
    EXPECT_EQ(registry.rect(), QRectF(40, 60, 560, 40));

    registry.report("t.l1", &second, "s2", 5);
    EXPECT_EQ(registry.speakerID(), "s2");
    EXPECT_EQ(registry.lineCount(), 5);
    EXPECT_EQ(registry.rect(), QRectF(10, 200, 100, 30));

    // Scrolling moves the content, and the rectangle with it.
    content.setY(-150);
    EXPECT_EQ(registry.rect(), QRectF(10, 50, 100, 30));
    // The earlier header cannot withdraw the later one's report.
    registry.withdraw("t.l1", &first);
    EXPECT_TRUE(registry.shown());
    registry.withdraw("t.l1", &second);
    EXPECT_FALSE(registry.shown());
    EXPECT_EQ(registry.rect(), QRectF());

    // Another turn's report shows nothing until that turn opens.
    registry.report("t.l9", &first, "s1", 1);
    EXPECT_FALSE(registry.shown());
    registry.setOpenTurn("t.l9");
    EXPECT_TRUE(registry.shown());
    registry.setOpenTurn("");
    EXPECT_FALSE(registry.shown());
}

}  // namespace
}  // namespace OrvoUI::Screens
