// The status views in a window: the pill's phases, size and dot, the
// readiness badge's tones and elision, the skeleton's bars and pulse, the
// toolbar overflow's buttons and menu, and the update button's states,
// clicks and motion.

#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonFaces.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonRules.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/SteppedAnimationDriver.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Wraps a fragment of QML in a sized root item with the imports the status views need. The body is
// pasted in as it stands, so it must be complete QML with balanced quotes and braces; a mistake
// there makes the load fail, not this function.
QByteArray statusScene(const QByteArray& body, int width = 320, int height = 60) {
    return "import QtQuick\nimport QtQuick.Controls\nimport Orvo.DesignSystem\nItem {\nobjectName: "
           "\"scene\"; width: " +
           QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n" + body +
           "\n}";
}

// Reads one accessible property as a string, so a property that is unset or has no text form
// compares as an empty string.
QString accessible(QObject* object, const char* property) {
    return controlAccessible(object, property).toString();
}

// Loads the pill once per phase and compares what is drawn with what is spoken. The name and the
// tooltip give the phase word, while the description repeats the visible text. A recording pill
// showing 04:12 is therefore named "Recording" and described as "04:12". The last case has no
// time, which hides the text and leaves the description empty.
TEST(StatusPillQml, EachPhaseShowsItsTextAndSpeaksItsWord) {
    struct Case {
        const char* phase;
        const char* time;
        bool textShown;
        const char* text;
        const char* value;
        Token bg;
    };
    const std::vector<Case> cases = {
        {"starting", "04:12", true, "Starting", "Starting", Token::fill},
        {"recording", "04:12", true, "04:12", "04:12", Token::liveSoft},
        {"paused", "04:12", true, "04:12", "04:12", Token::warnSoft},
        {"saving", "04:12", true, "Saving", "Saving", Token::fill},
        {"recording", "", false, "", "", Token::liveSoft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + " \"" + c.time + "\"");
        // A new harness for each case gives each one its own scene, so no state from the phase
        // before can leak into the next.
        Testing::QmlHarness harness;
        // Both values are filled in by a single arg call, which replaces the markers in one pass.
        // A time holding a percent sign would not be taken for another marker.
        ASSERT_NE(harness.loadInline(statusScene(
                      QStringLiteral(R"(StatusPill { objectName: "pill"; phase: "%1"; time: "%2";
                                                     animated: false })")
                          .arg(QLatin1String(c.phase), QLatin1String(c.time))
                          .toUtf8())),
                  nullptr);
        QQuickItem* pill = harness.findItem("pill");
        QQuickItem* text = harness.findItem("statusPill.text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(pill->height(), 24);
        EXPECT_EQ(text->isVisible(), c.textShown);
        EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(c.text));
        const QString word = QString::fromLatin1(c.phase);
        // The expected word is built from the phase itself: "paused" gives "P" + "aused", so
        // "Paused". A phase whose spoken word differs from its raw value would need its own column
        // in the table.
        const QString capitalised = word.left(1).toUpper() + word.mid(1);
        EXPECT_EQ(accessible(pill, "name"), capitalised);
        EXPECT_EQ(attachedOf(pill, "ToolTip.text").toString(), capitalised);
        EXPECT_EQ(accessible(pill, "description"), QString::fromUtf8(c.value));
        // Colours are compared as packed RGBA against the token's light value, so the expectation
        // holds only while the harness shows the scene in the light scheme.
        EXPECT_EQ(pill->property("color").value<QColor>().rgba(),
                  toQColor(Tok::color(c.bg).rgba(ColorScheme::light)).rgba());
        // With no text the width is fixed: a dot of 9 plus 10 on either side makes 29. With text
        // it depends on the font, so it is not checked.
        if (!c.textShown) {
            // The dot alone, with its 10 points either side.
            EXPECT_EQ(pill->width(), 9 + 20);
        }
    }
}

// The first case meets every condition for blinking, and each later one changes a single
// condition: animated off, reduce motion on, static motion on, or another phase. A failure
// therefore points to the one condition that is not respected.
TEST(StatusPillQml, TheDotBlinksOnlyWhileRecordingAnimatedWithMotion) {
    struct Case {
        const char* phase;
        bool animated, reduceMotion, staticMotion, blinks;
    };
    const std::vector<Case> cases = {
        {"recording", true, false, false, true}, {"recording", false, false, false, false},
        {"recording", true, true, false, false}, {"recording", true, false, true, false},
        {"paused", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + (c.animated ? " animated" : "") +
                     (c.reduceMotion ? " reduce" : "") + (c.staticMotion ? " static" : ""));
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.reduceMotion = c.reduceMotion;
        change.staticMotion = c.staticMotion;
        // The overrides go in before the scene is loaded, so the pill is created under them and
        // does not have to react to a later change.
        harness.setEnvironment(change);
        ASSERT_NE(harness.loadInline(statusScene(
                      QStringLiteral(R"(StatusPill { phase: "%1"; time: "01:00"; animated: %2 })")
                          .arg(QLatin1String(c.phase), c.animated ? "true" : "false")
                          .toUtf8())),
                  nullptr);
        QQuickItem* dot = harness.findItem("statusPill.dot");
        // Outside recording the dot item must not exist at all, rather than exist and stand still.
        // The loop moves on here because the checks below read a property of the dot.
        if (std::string(c.phase) != "recording") {
            EXPECT_EQ(dot, nullptr);
            continue;
        }
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->property("pulsing").toBool(), c.blinks);
    }
}

// Runs through each tone in both sizes. Only the compact ready badge drops its text; the other
// compact badges keep theirs. The name, description and tooltip carry the full text in all cases,
// so the state can still be read where only a dot is drawn.
TEST(ReadinessBadgeQml, ToneAndSizeDrawTheIndicatorAndKeepTheTextForTools) {
    struct Case {
        const char* tone;
        bool compact;
        double indicator;
        bool textShown;
    };
    // The working rows are smaller than the sizes the rules give. The rules ask for a spinner of
    // 12, or 10 when compact, and the ring measured here is 2 less: 10 and 8. The dots of the
    // other tones match the rules directly, at 7 and 6.
    const std::vector<Case> cases = {
        {"ready", false, 7, true},   {"ready", true, 6, false},  {"working", false, 10, true},
        {"working", true, 8, true},  {"idle", false, 7, true},   {"idle", true, 6, true},
        {"problem", false, 7, true}, {"problem", true, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tone) + (c.compact ? " compact" : ""));
        Testing::QmlHarness harness;
        ASSERT_NE(harness.loadInline(statusScene(
                      QStringLiteral(R"(ReadinessBadge { objectName: "badge"; text: "Models ready";
                                                         tone: "%1"; compact: %2 })")
                          .arg(QLatin1String(c.tone), c.compact ? "true" : "false")
                          .toUtf8())),
                  nullptr);
        QQuickItem* badge = harness.findItem("badge");
        QQuickItem* indicator = harness.findItem("readinessBadge.indicator");
        QQuickItem* text = harness.findItem("readinessBadge.text");
        // A spinner's ring is 2 points inside its size.
        EXPECT_EQ(indicator->width(), c.indicator);
        EXPECT_EQ(text->isVisible(), c.textShown);
        // Without its text the compact ready badge is exactly as wide as its dot, 6, so no spacing
        // may be left over from the hidden text.
        if (!c.textShown) {
            EXPECT_EQ(badge->width(), 6);
        }
        EXPECT_EQ(accessible(badge, "name"), "Models ready");
        EXPECT_EQ(accessible(badge, "description"), "Models ready");
        EXPECT_EQ(attachedOf(badge, "ToolTip.text").toString(), "Models ready");
        // Only a problem changes the text colour. The colour is checked for the hidden text as
        // well, since the item still exists when it is not visible.
        const Token colour = std::string(c.tone) == "problem" ? Token::warnText : Token::t2;
        EXPECT_EQ(text->property("color").value<QColor>().rgba(),
                  toQColor(Tok::color(colour).rgba(ColorScheme::light)).rgba());
    }
}

// Gives the badge a width of 90, far too little for its sentence. The text must be cut on one line
// instead of wrapping or growing past the badge.
TEST(ReadinessBadgeQml, ALongTextElidesOnOneLine) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(statusScene(R"(
        ReadinessBadge {
            objectName: "badge"; width: 90; tone: "problem"
            text: "The speech models could not be loaded from the disk"
        })")),
              nullptr);
    harness.settle();
    QQuickItem* text = harness.findItem("readinessBadge.text");
    EXPECT_TRUE(text->property("truncated").toBool());
    EXPECT_EQ(text->property("lineCount").toInt(), 1);
    // The text begins after the indicator, so its own width is not enough: the offset plus the
    // width must stay within the badge's 90.
    EXPECT_LE(text->x() + text->width(), 90);
}

// Measures the bars in a view 200 wide. The last bar takes lastWidth as a fraction of that width
// and the bars before it are full, so 3 lines at 0.6 give 200, 200 and 120.
TEST(SkeletonTextQml, BarsCountAndWidths) {
    struct Case {
        int lines;
        double lastWidth;
        std::vector<double> widths;
    };
    // Counts of 0 and -2 still draw one bar, which is then also the last: 200 × 0.5 = 100 and 200
    // × 0.4 = 80. A fraction above one is not cut off, so 1.5 gives a bar of 300, wider than the
    // view.
    const std::vector<Case> cases = {
        {0, 0.5, {100}}, {-2, 0.4, {80}}, {3, 0.6, {200, 200, 120}}, {2, 1.5, {200, 300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Testing::QmlHarness harness;
        ASSERT_NE(
            harness.loadInline(statusScene(QStringLiteral("SkeletonText { width: 200; lines: %1; "
                                                          "lastWidth: %2 }")
                                               .arg(c.lines)
                                               .arg(c.lastWidth)
                                               .toUtf8())),
            nullptr);
        harness.settle();
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            QQuickItem* bar = harness.findItem(QStringLiteral("skeleton.bar.%1").arg(i));
            ASSERT_NE(bar, nullptr) << i;
            EXPECT_DOUBLE_EQ(bar->width(), c.widths[i]) << i;
            EXPECT_EQ(bar->height(), 9);
        }
        // Bars are numbered from zero, so the index equal to the expected count must find nothing.
        // Without this check, surplus bars would go unnoticed.
        EXPECT_EQ(harness.findItem(QStringLiteral("skeleton.bar.%1").arg(c.widths.size())),
                  nullptr);
    }
}

// Steps the animation clock by hand and reads the opacity of the first bar. Reduce motion and
// static motion are tested separately, since either one alone must hold the bars still.
TEST(SkeletonTextQml, ThePulseRunsOnlyWithMotion) {
    struct Case {
        const char* name;
        bool reduceMotion, staticMotion, fades;
    };
    for (const Case& c : std::vector<Case>{{"motion", false, false, true},
                                           {"reduce motion", true, false, false},
                                           {"static motion", false, true, false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the harness, so the driver exists when the scene's animations start and
        // is destroyed only after the scene is gone. Swapping the two lines would break both ends
        // of that order.
        SteppedAnimationDriver clock;
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.reduceMotion = c.reduceMotion;
        change.staticMotion = c.staticMotion;
        harness.setEnvironment(change);
        ASSERT_NE(harness.loadInline(statusScene("SkeletonText { width: 200; lines: 2 }")),
                  nullptr);
        harness.settle();
        clock.step(450);
        QQuickItem* bar = harness.findItem("skeleton.bar.0");
        // The moving bar is caught part way through its fade, so the test asks for a range instead
        // of one value that would tie it to the exact easing curve. Without motion the opacity
        // must be exactly 1, not some dimmed resting value.
        if (c.fades) {
            EXPECT_LT(bar->opacity(), 0.9);
            EXPECT_GT(bar->opacity(), 0.55);
        } else {
            EXPECT_EQ(bar->opacity(), 1);
        }
    }
}

// A JavaScript array literal that is pasted into the QML. The ids matter most: they form the
// object names, such as toolbar.share and toolbar.moreItem.delete, and they are what the activated
// signal reports.
constexpr const char* overflowItems =
    R"([{id: "share", title: "Share", icon: "ios_share"},
        {id: "export", title: "Export", icon: "download"},
        {id: "delete", title: "Delete", icon: "delete"}])";

// Holds a loaded toolbar together with a spy on its activated signal. The spy is declared last and
// so destroyed first, while the object it watches still exists. The overflow pointer is borrowed
// from the harness's scene and must not be deleted here.
struct OverflowRig {
    Testing::QmlHarness harness;
    QObject* overflow = nullptr;
    std::unique_ptr<QSignalSpy> activated;

    // A constructor cannot use the fatal ASSERT macros, so a failed load only leaves overflow
    // null. Each test must check overflow before it touches activated, which stays null in that
    // case too.
    OverflowRig(const char* items, int visible) {
        // The two arg calls run one after the other, so an items text with a %2 of its own would
        // be filled in by the second call. The item lists used here hold no percent signs.
        harness.loadInline(statusScene(QStringLiteral(R"(
            ToolbarOverflow { objectName: "overflow"; items: %1; visibleCount: %2 })")
                                           .arg(QLatin1String(items))
                                           .arg(visible)
                                           .toUtf8(),
                                       320, 200));
        overflow = harness.find("overflow");
        if (overflow)
            activated = std::make_unique<QSignalSpy>(overflow, SIGNAL(activated(QString)));
        harness.settle();
    }
    // Gives false both for an item that is missing and for one that exists but is hidden, so
    // callers test what the user sees and not how the view hides it.
    bool shows(const QString& name) const {
        QQuickItem* item = harness.findItem(name);
        return item && item->isVisible();
    }
};

// Checks which items become buttons for a given visibleCount, and when the More button appears.
// More must be there exactly when at least one item has no button.
TEST(ToolbarOverflowQml, ButtonsForTheFirstItemsAndTheRestBehindMore) {
    struct Case {
        const char* items;
        int visible;
        std::vector<QString> buttons;
        bool more;
    };
    // Out-of-range counts are pulled back into range: -3 acts like 0 and leaves three items behind
    // More, and 7 acts like 3 and leaves none. An empty list has nothing to put in a menu, so More
    // stays away even with room for two.
    const std::vector<Case> cases = {
        {overflowItems, 0, {}, true},
        {overflowItems, -3, {}, true},
        {overflowItems, 1, {"share"}, true},
        {overflowItems, 3, {"share", "export", "delete"}, false},
        {overflowItems, 7, {"share", "export", "delete"}, false},
        {"[]", 2, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.visible).arg(c.items).toStdString());
        OverflowRig rig(c.items, c.visible);
        ASSERT_NE(rig.overflow, nullptr);
        // Goes through all three ids and not just the expected ones, so a button that should have
        // moved into the menu fails as surely as one that is absent.
        for (const QString& id :
             {QStringLiteral("share"), QStringLiteral("export"), QStringLiteral("delete")}) {
            EXPECT_EQ(rig.shows("toolbar." + id),
                      c.buttons.end() != std::find(c.buttons.begin(), c.buttons.end(), id))
                << id.toStdString();
        }
        EXPECT_EQ(rig.shows("toolbar.more"), c.more);
        // Only the empty list gets here, and it must take no room at all, not even leftover
        // padding or spacing.
        if (c.buttons.empty() && !c.more) {
            EXPECT_EQ(qobject_cast<QQuickItem*>(rig.overflow)->implicitWidth(), 0);
        }
    }
}

// With one visible item, share is a button, and export and delete sit in the menu in their listed
// order. The test then activates one item by each route and expects the same signal from both.
TEST(ToolbarOverflowQml, TheMenuKeepsTheOrderAndEveryEntryReportsItsItem) {
    OverflowRig rig(overflowItems, 1);
    ASSERT_NE(rig.overflow, nullptr);
    QQuickItem* more = rig.harness.findItem("toolbar.more");
    EXPECT_EQ(accessible(more, "name"), "More");
    // The ellipsis inside is no second "More" for a screen reader.
    const std::vector<QAccessibleInterface*> spoken = Testing::accessibleTree(more);
    EXPECT_EQ(std::count_if(
                  spoken.begin(), spoken.end(),
                  [](QAccessibleInterface* at) { return at->text(QAccessible::Name) == "More"; }),
              1);
    EXPECT_EQ(attachedOf(more, "ToolTip.text").toString(), "More");
    // The menu is opened by a real click, and the harness settles before the menu's state and
    // entries are read.
    rig.harness.click(more);
    rig.harness.settle();
    QObject* menu = rig.harness.find("toolbar.moreMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("count").toInt(), 2);
    const std::vector<QString> order{"export", "delete"};
    for (int i = 0; i < 2; ++i) {
        QQuickItem* entry = nullptr;
        // itemAt is called by name through the meta-object, so the test needs no menu type. If the
        // call fails, entry keeps its null and the next check stops the test.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->objectName(), "toolbar.moreItem." + order[i]);
    }
    // The menu entry is clicked first and the button second, which is why the spy must hold delete
    // before share.
    rig.harness.click(rig.harness.findItem("toolbar.moreItem.delete"));
    rig.harness.settle();
    rig.harness.click(rig.harness.findItem("toolbar.share"));
    // A fatal check, because the two lines below index into the spy's list and would read past its
    // end if a signal were missing.
    ASSERT_EQ(rig.activated->count(), 2);
    EXPECT_EQ(rig.activated->at(0).at(0).toString(), "delete");
    EXPECT_EQ(rig.activated->at(1).at(0).toString(), "share");
}

// Walks the toolbar with Tab and Space alone. The first Tab must land on share, so nothing else in
// the scene may take focus before it. Pressing Space there must leave the focus in place, or the
// next Tab would not reach More.
TEST(ToolbarOverflowQml, TheKeyboardReachesTheButtonsAndTheMenu) {
    OverflowRig rig(overflowItems, 1);
    ASSERT_NE(rig.overflow, nullptr);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(rig.harness.findItem("toolbar.share")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    ASSERT_EQ(rig.activated->count(), 1);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(rig.harness.findItem("toolbar.more")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_TRUE(rig.harness.find("toolbar.moreMenu")->property("visible").toBool());
}

// Holds a loaded update button and a spy on its install signal. view is the whole component, which
// has the status and motion properties; button is the item inside it that takes focus and clicks.
// Both are borrowed from the scene and stay null if the load fails, so tests check one of them
// first.
struct UpdateRig {
    Testing::QmlHarness harness;
    QQuickItem* view = nullptr;
    QQuickItem* button = nullptr;
    std::unique_ptr<QSignalSpy> installs;

    explicit UpdateRig(const Model::AppUpdateStatus& status, double size = 28,
                       EnvironmentOverrides environment = {}) {
        // The environment and the firstStatus context property must both be set before the load,
        // because the scene's status binding looks up firstStatus as soon as the component is
        // created.
        harness.setEnvironment(environment);
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("firstStatus"), QVariant::fromValue(UpdateStatusFace(status)));
        harness.loadInline(statusScene(QByteArray("UpdateButton { objectName: \"update\"; x: 10; "
                                                  "y: 10; size: ") +
                                           QByteArray::number(size) + "; status: firstStatus }",
                                       80, 60));
        view = harness.findItem("update");
        if (!view) return;
        installs = std::make_unique<QSignalSpy>(view, SIGNAL(install()));
        set(status);
        // Looked up only after set has settled the scene, so the button is found in the state that
        // belongs to the given status.
        button = harness.findItem("sidebar.update");
    }
    // Moves the same button on to another status. The status is wrapped in UpdateStatusFace, the
    // form QML reads, and the scene settles before returning, so callers can check properties
    // straight away.
    void set(const Model::AppUpdateStatus& status) {
        view->setProperty("status", QVariant::fromValue(UpdateStatusFace(status)));
        harness.settle();
    }
};

// Hovers and clicks the button in each status. Only an available update may show the hover tile
// and emit install; in the other statuses the button must be disabled and the same click must do
// nothing. The expected texts come from updateButtonLook, so this test covers the wiring, while
// the wording itself is fixed by the rules tests.
TEST(UpdateButtonQml, OnlyAnOfferedUpdateTakesAClickAndShowsTheTile) {
    using Model::AppUpdateStatus;
    using Model::InstallPhase;
    struct Case {
        const char* name;
        AppUpdateStatus status;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"available", AppUpdateStatus::available("2.1", 7), true},
        {"needs a newer system", AppUpdateStatus::needsNewerMacOS("2.1", "Debian GNU/Linux 13"),
         false},
        {"updating", AppUpdateStatus::updating("2.1"), false},
        {"downloading", AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.3), false},
        {"failed", AppUpdateStatus::failed("No network"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig(c.status);
        ASSERT_NE(rig.button, nullptr);
        EXPECT_EQ(rig.button->isEnabled(), c.offered);
        // The centre of the button: it starts at 10 and is 28 wide, so 10 + 14 = 24 on both axes.
        // Changing the default size or position in the rig moves this point.
        QTest::mouseMove(static_cast<QWindow*>(rig.harness.window()), QPoint(24, 24));
        rig.harness.settle();
        EXPECT_EQ(rig.view->property("tileShown").toBool(), c.offered);
        rig.harness.click(rig.button);
        rig.harness.settle();
        EXPECT_EQ(rig.installs->count(), c.offered ? 1 : 0);
        EXPECT_EQ(accessible(rig.button, "name"),
                  QString::fromStdString(updateButtonLook(c.status).accessibleName));
        EXPECT_EQ(accessible(rig.button, "description"),
                  QString::fromStdString(updateButtonLook(c.status).accessibleValue));
        EXPECT_EQ(attachedOf(rig.view, "ToolTip.text").toString(),
                  QString::fromStdString(updateButtonLook(c.status).tooltip));
    }
}

// An offered update must be reachable with one Tab, and one press of Space must emit install
// exactly once.
TEST(UpdateButtonQml, TheKeyboardInstallsAnOfferedUpdate) {
    UpdateRig rig(Model::AppUpdateStatus::available("2.1", 7));
    ASSERT_NE(rig.button, nullptr);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(rig.button->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    EXPECT_EQ(rig.installs->count(), 1);
}

TEST(UpdateButtonQml, TheRingsArcAndBarFollowTheDownload) {
    using Model::AppUpdateStatus;
    using Model::InstallPhase;
    // Static motion keeps the arc from turning, so the rotation can be compared with exactly 0.
    EnvironmentOverrides still;
    still.staticMotion = true;
    // Both values sit below a lower limit. A tenth of size 10 would be a ring 1 wide, which is
    // raised to 2, and a progress of 0.004 is drawn as an arc of 0.04 so that something can be
    // seen.
    UpdateRig rig(AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.004), 10, still);
    ASSERT_NE(rig.view, nullptr);
    EXPECT_DOUBLE_EQ(rig.view->property("ringWidth").toDouble(), 2);
    EXPECT_DOUBLE_EQ(rig.view->property("arcShown").toDouble(), 0.04);
    EXPECT_DOUBLE_EQ(rig.view->property("arcRotation").toDouble(), 0);
    EXPECT_TRUE(rig.harness.findItem("update.ring")->isVisible());
    EXPECT_FALSE(rig.harness.findItem("update.glyph")->isVisible());
    QQuickItem* bar = rig.harness.findItem("update.bar");
    // The names of the bars drawn under the ring.
    const auto barNames = [&] {
        QStringList names;
        // Children without an accessible name are skipped. The list must hold exactly one name, so
        // the bars for known and unknown progress may not both be exposed at once.
        for (QQuickItem* child : bar->childItems()) {
            const QString name = controlAccessible(child, "name").toString();
            if (!name.isEmpty()) names << name;
        }
        return names;
    };
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(barNames(), QStringList{"App update download"});
    // Without a known fraction the arc takes a fixed share of 0.28, and the bar stays on show
    // under the same accessible name. The bar pointer from before is used again, so the bar item
    // must survive a change of status.
    rig.set(AppUpdateStatus::installing("2.1", InstallPhase::downloading, std::nullopt));
    EXPECT_DOUBLE_EQ(rig.view->property("arcShown").toDouble(), 0.28);
    EXPECT_EQ(barNames(), QStringList{"App update download"});
    // Extracting is still part of the installation, but the bar belongs to the download alone and
    // must disappear.
    rig.set(AppUpdateStatus::installing("2.1", InstallPhase::extracting, std::nullopt));
    EXPECT_FALSE(bar->isVisible());
}

// Runs the pulse of an offered update and then the spin of a running one, first with motion and
// then with static motion. Still values must be exactly 1 and 0, so a frozen animation may not
// stop at some halfway value.
TEST(UpdateButtonQml, MotionPulsesTheDotAndSpinsTheArcUnlessStill) {
    using Model::AppUpdateStatus;
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "static motion" : "motion");
        SteppedAnimationDriver clock;
        EnvironmentOverrides environment;
        environment.staticMotion = still;
        UpdateRig rig(AppUpdateStatus::available("2.1", 7), 28, environment);
        ASSERT_NE(rig.view, nullptr);
        // After this step the pulse must have clearly left its resting scale without passing 1.18.
        // A range keeps the test free of the exact curve.
        clock.step(600);
        const double scale = rig.view->property("pulseScale").toDouble();
        if (still) {
            EXPECT_EQ(scale, 1);
        } else {
            EXPECT_GT(scale, 1.02);
            EXPECT_LE(scale, 1.18);
        }
        rig.set(AppUpdateStatus::updating("2.1"));
        clock.step(50);  // the ring fades in, and its turn starts as it shows
        rig.harness.settle();
        // The arc must turn more than a quarter of a circle during this step, which tells a real
        // spin from a slight drift.
        clock.step(400);
        const double angle = rig.view->property("arcRotation").toDouble();
        if (still) {
            EXPECT_EQ(angle, 0);
        } else {
            EXPECT_GT(angle, 90);
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
