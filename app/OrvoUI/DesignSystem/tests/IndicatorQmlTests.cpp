/*
 * Runs the indicators inside real QML scenes and checks what a person would meet: the names and
 * values read aloud, the pixels drawn, and the movement over time. A test wraps a QML snippet in a
 * sized root item, loads it into a harness, then reads item properties, attached properties or a
 * grabbed picture. Overrides that the first frame depends on are set before loading, and a change
 * made later is followed by a settle before anything is read. Motion tests declare their clock
 * before the harness, so it outlives the scene it drives.
 */
#include "OrvoUI/DesignSystem/Components/CapsuleBar.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/SteppedAnimationDriver.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// The body goes straight inside the root item, so it can hold child items or property declarations
// of the root itself, as the speaker colour test does. Width and height fix the area that the
// pixel coordinates in a test refer to.
QByteArray indicatorScene(const QByteArray& body, int width, int height) {
    return "import QtQuick\nimport Orvo.DesignSystem\nItem {\nobjectName: \"scene\"; width: " +
           QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n" + body +
           "\n}";
}

// RGB32 holds no varying alpha, so colours can be compared by their three channels and two copied
// areas by plain equality.
QImage indicatorPixels(Testing::QmlHarness& harness) {
    return harness.grab().convertToFormat(QImage::Format_RGB32);
}

// Resolves a token in C++ for the named scheme, which gives the pixel tests an expected colour
// that did not pass through QML.
QColor tokenIn(const OrvoColor& token, ColorScheme scheme) {
    return toQColor(token.rgba(scheme));
}

// The colour `color` at `opacity` over white, at 8 bits.
QColor overWhite(const QColor& color, double opacity) {
    // Black at 0.05, for example, gives 255 * 0.95 = 242.25 in each channel, so 242.
    const auto mix = [&](double channel) {
        return qRound(255 * (1 - opacity) + 255 * channel * opacity);
    };
    return QColor(mix(color.redF()), mix(color.greenF()), mix(color.blueF()));
}

// The sum of the differences over three channels, from 0 to 765. A limit of 3 therefore allows one
// level of rounding in each channel, and larger limits leave room for blended edges or gradients.
int colorDistance(QRgb pixel, const QColor& color) {
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green()) +
           std::abs(qBlue(pixel) - color.blue());
}

// An attached property such as Accessible.name belongs to no property list of the object, so its
// type name has to be resolved through the imports of the object's own QML context. Without that
// context the name could not be found.
QVariant attached(QObject* object, const char* name) {
    return QQmlProperty(object, QString::fromLatin1(name), qmlContext(object)).read();
}

TEST(IndicatorAccessibility, NamesAndSpokenValues) {
    struct Case {
        const char* view;
        const char* name;
        const char* value;
    };
    // The meter and the waveform truncate and the progress bar rounds: 0.999 is read as 99
    // percent, 0.456 as 45, but 0.125 as 13. None of them clamps the value it speaks, so 1.5 is
    // 150 percent even where the drawing stops at the full width.
    const std::vector<Case> cases = {
        {R"(LevelMeter { width: 80; label: "Microphone"; level: -0.2 })", "Microphone level",
         "-20 percent"},
        {R"(LevelMeter { width: 80; label: "Microphone"; level: 0.999 })", "Microphone level",
         "99 percent"},
        {R"(LevelMeter { width: 80; label: "System audio"; level: 1.5 })", "System audio level",
         "150 percent"},
        {R"(LevelMeter { width: 80; label: "Microphone"; level: NaN })", "Microphone level",
         "0 percent"},
        {R"(LevelMeter { width: 80; label: "Microphone"; level: 1e12 })", "Microphone level",
         "1000000000 percent"},
        {R"(WaveformView { width: 100; height: 20; position: 0.456 })", "Audio waveform",
         "Playhead at 45 percent"},
        {R"(WaveformView { width: 100; height: 20; position: NaN })", "Audio waveform",
         "Playhead at 0 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: 0.125 })",
         "Exporting", "13 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: 0.005 })",
         "Exporting", "1 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: 1.2 })", "Exporting",
         "120 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: NaN })", "Exporting",
         "0 percent"},
        {R"(Spinner { size: 14 })", "Generating", ""},
        {R"(IndeterminateBar { width: 100; height: 4 })", "In progress", ""},
        {R"(SpeakerTimeline { width: 100; height: 4; colorFor: id => "red" })", "Speaker timeline",
         ""},
        {R"(BookmarkDiamond { size: 8 })", "Bookmark", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Testing::QmlHarness harness;
        // The replacement acts on each opening brace in the snippet, so a view in the table may
        // hold just one. With a second, a nested object or a function body would receive the
        // object name too.
        QObject* root = harness.loadInline(indicatorScene(
            QByteArray(c.view).replace("{", "{ objectName: \"indicator\";"), 120, 30));
        ASSERT_NE(root, nullptr);
        QObject* view = harness.find("indicator");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(attached(view, "Accessible.name").toString().toStdString(), c.name);
        EXPECT_EQ(attached(view, "Accessible.description").toString().toStdString(), c.value);
    }
}

// The bars are progress bars to a screen reader: the determinate one with
// its rounded percentage as the value it reads, the sweeping one named by its
// user, alone or in a download's pair.
TEST(IndicatorAccessibility, BarsReadAsProgressBars) {
    struct Case {
        const char* view;
        std::string name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: 0.125 })",
         "Exporting", "13 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: 1.2 })", "Exporting",
         "120 percent"},
        {R"(ProgressBar { width: 100; height: 4; label: "Exporting"; fraction: NaN })", "Exporting",
         "0 percent"},
        {R"(IndeterminateBar { width: 100; height: 4; label: "Model download" })", "Model download",
         ""},
        {R"(DownloadProgress { width: 100; height: 4; label: "Model download"; fraction: 0.5
                               determinate: false })",
         "Model download", ""},
        {R"(DownloadProgress { width: 100; height: 4; label: "Model download"; fraction: 0.5 })",
         "Model download", "50 percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Testing::QmlHarness harness;
        ASSERT_NE(harness.loadInline(indicatorScene(c.view, 120, 30)), nullptr);
        // Gathers the visible progress bars from the whole accessible tree and not from a named
        // item, so that a second bar showing beside the first would be noticed. Some interfaces
        // have no object behind them, hence the test before the cast.
        std::vector<QAccessibleInterface*> bars;
        for (QAccessibleInterface* at : Testing::accessibleTree(harness.window()))
            if (at->role() == QAccessible::ProgressBar && at->object() &&
                qobject_cast<QQuickItem*>(at->object())->isVisible())
                bars.push_back(at);
        // Also covers the download's pair: whichever of the two is in use, a screen reader should
        // meet one bar. With determinate set to false its value is empty, although a fraction of
        // 0.5 is given.
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars[0]->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(bars[0]->text(QAccessible::Description).toStdString(), c.value);
    }
}

TEST(SpeakerColorQml, TheUserIsTokMeAndOthersTheirSlot) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        property var ids: ["me", "s1", "s9", "s2", "nobody-known"]
        property var colors: ids.map(id => Tok.speakerColor(id))
        property var expected: [Tok.me, Tok.speaker(1), Tok.speaker(1), Tok.speaker(2),
                                Tok.speaker(1)])",
                                                4, 4)),
              nullptr);
    // The scheme changes on a scene that is already loaded, so this also asks whether the colour
    // bindings follow the appearance without a reload.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        EnvironmentOverrides change;
        change.colorScheme = scheme;
        harness.setEnvironment(change);
        harness.settle();
        QObject* root = harness.find("scene");
        ASSERT_NE(root, nullptr);
        const QVariantList colors = root->property("colors").toList();
        const QVariantList expected = root->property("expected").toList();
        ASSERT_EQ(colors.size(), 5);
        for (qsizetype i = 0; i < colors.size(); ++i) {
            SCOPED_TRACE(root->property("ids").toList()[i].toString().toStdString());
            EXPECT_EQ(colors[i].value<QColor>(), expected[i].value<QColor>());
        }
        // Both lists above come from QML and could be wrong together; this ties the user's colour
        // to the token read in C++.
        EXPECT_EQ(colors[0].value<QColor>(), tokenIn(Tok::me(), scheme));
    }
}

TEST(LevelMeterRender, TheFillEndsInWarnAndStopsAtTheWidth) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.colorScheme = scheme;
        // Keeps the fills from gliding, so that the grab shows their final widths.
        change.staticMotion = true;
        harness.setEnvironment(change);
        // Three meters 100 points wide; their middle rows are y 13, 33, 53.
        ASSERT_NE(harness.loadInline(indicatorScene(R"(
            LevelMeter { x: 10; y: 10; width: 100; level: 0.1; label: "a" }
            LevelMeter { x: 10; y: 30; width: 100; level: 1; label: "b" }
            LevelMeter { objectName: "over"; x: 10; y: 50; width: 100; level: 1.5; label: "c" })",
                                                    120, 70)),
                  nullptr);
        const QImage image = indicatorPixels(harness);
        const QColor local = tokenIn(Tok::local(), scheme);
        const QColor warn = tokenIn(Tok::warn(), scheme);
        // A tenth of the width, Tok.local at the start, Tok.warn at the tip.
        EXPECT_LE(colorDistance(image.pixel(12, 13), local), 6);
        // The short fill covers x 10 to 20 and turns from one colour to the other within a few
        // points, so its last pixel is a blend. The check asks which colour it is nearer to, not
        // for an exact match.
        EXPECT_LT(colorDistance(image.pixel(19, 13), warn),
                  colorDistance(image.pixel(19, 13), local));
        // Two points past the end of the fill, where the track shows.
        EXPECT_GT(colorDistance(image.pixel(22, 13), local), 100);
        // The full width: the first 70 % plain, the tip warn.
        EXPECT_LE(colorDistance(image.pixel(60, 33), local), 6);
        // Pixel 107 lies 97.5 points into the 100, just short of the pure end colour, which is why
        // the limit is wider here.
        EXPECT_LE(colorDistance(image.pixel(107, 33), warn), 30);
        // A level past full scale draws exactly the full meter.
        EXPECT_EQ(image.copy(10, 30, 100, 6), image.copy(10, 50, 100, 6));
        auto* over = harness.findItem("over")->findChild<CapsuleBar*>();
        ASSERT_NE(over, nullptr);
        // The geometry is clamped as well as the picture: without this, a fill of 150 points cut
        // off at the edge could look the same.
        EXPECT_EQ(over->fillWidth(), 100);
    }
}

// Changes a level from 0 to 0.8 and reads the fill's width partway. With static motion the width
// must be the final 80 at once; otherwise it has to be on its way there.
TEST(LevelMeterMotion, TheFillGlidesUnlessStill) {
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "static motion" : "motion");
        // Stands in for real time, so the animation moves by the steps asked for and the halfway
        // reading does not depend on how fast the machine is. Being declared first, it is
        // destroyed after the harness.
        SteppedAnimationDriver clock;
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.staticMotion = still;
        harness.setEnvironment(change);
        ASSERT_NE(
            harness.loadInline(indicatorScene(
                R"(LevelMeter { objectName: "meter"; width: 100; level: 0; label: "a" })", 100, 6)),
            nullptr);
        QQuickItem* meter = harness.findItem("meter");
        auto* bar = meter->findChild<CapsuleBar*>();
        meter->setProperty("level", 0.8);
        harness.settle();  // animations start on the next turn of the event loop
        clock.step(200);
        if (still) {
            EXPECT_EQ(bar->fillWidth(), 80);
        } else {
            // Halfway through an ease-in-out of 0.4 s, half way there.
            EXPECT_NEAR(bar->fillWidth(), 40, 1);
            // Brings the total to 450 ms, past the 400 of the animation, so the end value can be
            // compared exactly.
            clock.step(250);
            EXPECT_EQ(bar->fillWidth(), 80);
        }
    }
}

// The halo is drawn outside the item: the dot keeps a width of 9 for layout while 15 points are
// inked, 3 more on either side.
TEST(LevelDotRender, TheHaloIsFifteenPointsInBothStates) {
    Testing::QmlHarness harness;
    // Dots at x 15 and 45, 9 points; their middle row is y 19.
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        LevelDot { objectName: "on"; x: 15; y: 15; active: true }
        LevelDot { x: 45; y: 15; active: false })",
                                                70, 40)),
              nullptr);
    EXPECT_EQ(harness.findItem("on")->width(), 9);
    const QImage image = indicatorPixels(harness);
    // Counts the pixels of the middle row that are darker than near-white. The first halo spans x
    // 12 to 27 and the second 42 to 57, so a split at 35 keeps them apart. One pixel either way is
    // allowed for blended edges.
    const auto haloWidth = [&](int from, int to) {
        int drawn = 0;
        for (int x = from; x < to; ++x) drawn += qGray(image.pixel(x, 19)) < 252 ? 1 : 0;
        return drawn;
    };
    EXPECT_NEAR(haloWidth(0, 35), 15, 1);
    EXPECT_NEAR(haloWidth(35, 70), 15, 1);
    EXPECT_LE(colorDistance(image.pixel(19, 19), tokenIn(Tok::local(), ColorScheme::light)), 3);
    EXPECT_LE(colorDistance(image.pixel(49, 19), tokenIn(Tok::t3(), ColorScheme::light)), 3);
    // Between the dot and the halo's edge, the halo's soft colour.
    EXPECT_LE(colorDistance(image.pixel(13, 19),
                            overWhite(tokenIn(Tok::local(), ColorScheme::light), 0.13)),
              6);
}

// Samples the mark at points given in its own 20-point square. The same four colours, on the same
// white, are expected in both schemes, so the mark must not follow the appearance.
TEST(GoogleMarkRender, RingAndBarInTheTopLeftSquare) {
    const QColor blue = QColor::fromRgbF(0.26f, 0.52f, 0.96f);
    const QColor green = QColor::fromRgbF(0.20f, 0.66f, 0.33f);
    const QColor yellow = QColor::fromRgbF(0.98f, 0.74f, 0.02f);
    const QColor red = QColor::fromRgbF(0.92f, 0.26f, 0.21f);
    const QColor white(Qt::white);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.colorScheme = scheme;
        harness.setEnvironment(change);
        // A 20 x 20 mark at (5, 5), centre (15, 15); a 40 x 20 one at (5, 35).
        ASSERT_NE(harness.loadInline(indicatorScene(R"(
            GoogleMark { objectName: "mark"; x: 5; y: 5; width: 20; height: 20 }
            GoogleMark { x: 5; y: 35; width: 40; height: 20 })",
                                                    50, 60)),
                  nullptr);
        // The mark is decoration and is kept out of the accessible tree.
        EXPECT_TRUE(attached(harness.find("mark"), "Accessible.ignored").toBool());
        const QImage image = indicatorPixels(harness);
        // A mark coordinate's pixel.
        const auto at = [&](double x, double y, int top = 5) {
            // The cast drops the fraction, so a coordinate reads the pixel that contains it: (12,
            // 8) is the pixel covering y 8 to 9. This lets the checks on the bar find its exact
            // edges, with 8 and 11 inside, 7 and 12 outside.
            return image.pixel(static_cast<int>(5 + x), static_cast<int>(top + y));
        };
        struct Probe {
            const char* where;
            double x;
            double y;
            QColor color;
        };
        const double r = 8;
        // Since y grows downwards, angles run clockwise from the right: 90 degrees is (10, 18) at
        // the bottom and 270 is (10, 2) at the top. Radius 8 lies within the ring's stroke,
        // between the blank probes at 4 and 11.
        const auto onRing = [&](double degrees) {
            const double radians = degrees * M_PI / 180;
            return std::pair(10 + r * std::cos(radians), 10 + r * std::sin(radians));
        };
        const std::vector<std::pair<const char*, std::pair<std::pair<double, double>, QColor>>>
            ring = {
                {"blue, right", {onRing(20), blue}},
                {"green, bottom", {onRing(90), green}},
                {"yellow, lower left", {onRing(170), yellow}},
                {"red, top", {onRing(270), red}},
            };
        for (const auto& [where, probe] : ring) {
            SCOPED_TRACE(where);
            EXPECT_LE(colorDistance(at(probe.first.first, probe.first.second), probe.second), 12);
        }
        EXPECT_EQ(QColor(at(10, 6)), white);  // radius 4 above the centre
        // Beyond radius 11, up and left and below.
        EXPECT_EQ(QColor(at(1.5, 1.5)), white);
        EXPECT_EQ(QColor(at(10, 21)), white);
        // The bar, from y 8 to 12.
        EXPECT_LE(colorDistance(at(12, 8), blue), 12);
        EXPECT_LE(colorDistance(at(12, 11), blue), 12);
        EXPECT_EQ(QColor(at(12, 7)), white);
        EXPECT_EQ(QColor(at(12, 12)), white);
        // On 40 x 20 the mark is 20 across, and the right half stays empty.
        EXPECT_LE(colorDistance(at(onRing(270).first, onRing(270).second, 35), red), 12);
        // The assertion ends the test at the first stray pixel, where an expectation could report
        // hundreds of them.
        for (int x = 21; x < 40; ++x) {
            for (int y = 0; y < 20; ++y) ASSERT_EQ(QColor(at(x, y, 35)), white) << x << ", " << y;
        }
    }
}

// No bars are given, as for a recording whose waveform is not there yet, and the overlays still
// have to be placed. The positions follow the layout functions: 0.01 of 200 is 2 points, widened
// to 6, and the playhead at 100 begins at 99.
TEST(WaveformViewQml, OverlaysStandWithoutBars) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        WaveformView {
            objectName: "waveform"
            x: 10; y: 10; width: 200; height: 40
            position: 0.5
            bookmarks: [0.25, 1.5, NaN]
            viewport: [-0.2, 0.01]
        })",
                                                230, 60)),
              nullptr);
    // A fatal assertion cannot be used in a lambda that returns a value, so a missing item is
    // reported and an empty rectangle returned, which then fails the comparison too.
    const auto rectOf = [&](const char* name) {
        const QQuickItem* item = harness.findItem(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        EXPECT_TRUE(item && item->isVisible()) << name;
        return item ? QRectF(item->x(), item->y(), item->width(), item->height()) : QRectF();
    };
    EXPECT_EQ(rectOf("waveform.viewport"), QRectF(0, -2, 6, 44));
    EXPECT_EQ(rectOf("waveform.playhead"), QRectF(99, -3, 2, 46));
    std::vector<QRectF> diamonds;
    for (const QQuickItem* child : harness.findItem("waveform")->childItems()) {
        // The class name of a type written in QML carries a generated suffix, so only its
        // beginning can be matched.
        if (QString::fromLatin1(child->metaObject()->className()).startsWith("BookmarkDiamond"))
            diamonds.emplace_back(child->x(), child->y(), child->width(), child->height());
    }
    // The diamonds are 8 across and centred: 0.25 of 200 is 50, so x is 46, and 1.5 gives 300, so
    // 296, beyond the view. The NaN bookmark makes no diamond.
    EXPECT_EQ(diamonds, (std::vector<QRectF>{{46, -2, 8, 8}, {296, -2, 8, 8}}));

    const QImage image = indicatorPixels(harness);
    const QColor accent = tokenIn(Tok::accent(), ColorScheme::light);
    // The waveform stands at (10, 10) in the scene, hence the added tens. Row 30 is its middle,
    // and 100 points along it is the playhead.
    EXPECT_LE(colorDistance(image.pixel(10 + 100, 30), tokenIn(Tok::t1(), ColorScheme::light)), 3);
    EXPECT_LE(colorDistance(image.pixel(10, 30), accent), 3);  // the viewport's border
    EXPECT_LE(colorDistance(image.pixel(10 + 50, 10 + 2), accent), 3);
    // Clear of the overlays, this spot would show a bar if one were drawn without data.
    EXPECT_EQ(QColor(image.pixel(10 + 150, 30)), QColor(Qt::white));
}

// With the playhead at 0.25, the bar starting at 0 keeps its full colour and the one starting at
// 0.5 is blended with white at 0.35. The sample columns 30 and 150 stay clear of the playhead at
// 50.
TEST(WaveformViewRender, BarsTakeTheirSpeakersColourAndDimPastThePlayhead) {
    struct Case {
        const char* name;
        const char* colorFor;
        QColor first;
        QColor second;
    };
    const QColor me = tokenIn(Tok::me(), ColorScheme::light);
    const QColor two = tokenIn(Tok::speaker(2), ColorScheme::light);
    const std::vector<Case> cases = {
        {"by default", "", me, overWhite(two, 0.35)},
        {"given", R"(colorFor: id => id === "me" ? "#0000ff" : "#ff0000")", QColor("#0000ff"),
         overWhite(QColor("#ff0000"), 0.35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        // The snippet is left open so that a colour function can be added before the closing
        // brace. An empty one leaves the view to its default, the speakers' own colours.
        ASSERT_NE(harness.loadInline(indicatorScene(QByteArray(R"(
            WaveformView {
                width: 200; height: 40
                position: 0.25
                bars: [{ height: 1, speakerID: "me", x: 0 }, { height: 0.5, speakerID: "s2", x: 0.5 }]
                )") + c.colorFor + "}",
                                                    200, 40)),
                  nullptr);
        const QImage image = indicatorPixels(harness);
        EXPECT_LE(colorDistance(image.pixel(30, 2), c.first), 3);
        EXPECT_LE(colorDistance(image.pixel(150, 20), c.second), 3);
        // The second bar is half the height, centred.
        EXPECT_EQ(QColor(image.pixel(150, 5)), QColor(Qt::white));
    }
}

// Changes one input at a time on a single loaded view and looks at the bars after each, since a
// row that is kept between frames could go on showing old opacity, colours or order.
TEST(WaveformViewRender, TheKeptRowFollowsThePlayheadTheColoursAndTheOrder) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        WaveformView {
            objectName: "waveform"
            width: 200; height: 40
            position: 0.25
            bars: [{ height: 1, speakerID: "a", x: 0 }, { height: 1, speakerID: "b", x: 0.5 }]
            property bool green: false
            colorFor: id => green ? "#00ff00" : id === "a" ? "#0000ff" : "#ff0000"
        })",
                                                200, 40)),
              nullptr);
    QObject* waveform = harness.find("waveform");
    // Columns 30 and 170 avoid the playhead at both of the positions used, 50 and 150.
    const auto firstAndSecond = [&] {
        const QImage image = indicatorPixels(harness);
        return std::pair(QColor(image.pixel(30, 20)), QColor(image.pixel(170, 20)));
    };
    EXPECT_EQ(firstAndSecond(), std::pair(QColor("#0000ff"), overWhite(QColor("#ff0000"), 0.35)));
    // The playhead has now passed the start of the second bar, at 0.5, so both bars are at full
    // strength.
    waveform->setProperty("position", 0.75);
    harness.settle();
    EXPECT_EQ(firstAndSecond(), std::pair(QColor("#0000ff"), QColor("#ff0000")));
    // As when the appearance changes the colours.
    waveform->setProperty("green", true);
    // The colour function itself is not replaced here; a property it reads has changed. The row
    // has to ask it again all the same.
    harness.settle();
    EXPECT_EQ(firstAndSecond(), std::pair(QColor("#00ff00"), QColor("#00ff00")));
    // Bars out of order: each is dimmed by its own start.
    waveform->setProperty("position", 0.25);
    waveform->setProperty("bars",
                          QVariantList{QVariantMap{{"height", 1}, {"speakerID", "a"}, {"x", 0.5}},
                                       QVariantMap{{"height", 1}, {"speakerID", "b"}, {"x", 0}}});
    harness.settle();
    // The bar listed first is still drawn on the left, although it starts at 0.5, because bars are
    // laid out in list order. It is the dimmed one now: its start lies past 0.25, while the bar on
    // the right starts at 0.
    EXPECT_EQ(firstAndSecond(), std::pair(overWhite(QColor("#00ff00"), 0.35), QColor("#00ff00")));
}

// The mark at 1.2 stands at 240, outside the 200-point track, and must neither be pulled back to
// the end nor cut off.
TEST(SpeakerTimelineQml, TicksStandAtTheirPositionsUnclamped) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        SpeakerTimeline {
            objectName: "timeline"
            y: 10; width: 200; height: 8
            bookmark: 0.25
            mark: 1.2
            segments: [{ speakerID: "me", start: 0, end: 0.5 }]
            colorFor: id => "#ff0000"
        })",
                                                260, 30)),
              nullptr);
    const auto rectOf = [&](const char* name) {
        const QQuickItem* item = harness.findItem(QString::fromLatin1(name));
        return QRectF(item->x(), item->y(), item->width(), item->height());
    };
    EXPECT_EQ(rectOf("timeline.bookmark"), QRectF(50, -5, 2, 18));
    EXPECT_EQ(rectOf("timeline.mark"), QRectF(240, -7, 3, 22));
    const QImage image = indicatorPixels(harness);
    // The segment covers half of the 200 points less the hairline, so it ends at 99 and pixel 99
    // no longer has its colour.
    EXPECT_EQ(QColor(image.pixel(20, 14)), QColor("#ff0000"));
    // The hairline before the span's end, then the track.
    EXPECT_NE(QColor(image.pixel(99, 14)), QColor("#ff0000"));
    // Row 6 is above the track, which begins at 10, so the colour here can only come from the part
    // of the tick that overshoots by 5.
    EXPECT_LE(colorDistance(image.pixel(51, 6), tokenIn(Tok::accent(), ColorScheme::light)), 3);

    QObject* timeline = harness.find("timeline");
    // The two ways a script can say that there is none: the first arrives in QML as null, the
    // empty variant as undefined. Both have to hide the tick, and neither may be taken for
    // position 0.
    timeline->setProperty("bookmark", QVariant::fromValue(nullptr));
    timeline->setProperty("mark", QVariant());
    harness.settle();
    EXPECT_FALSE(harness.findItem("timeline.bookmark")->isVisible());
    EXPECT_FALSE(harness.findItem("timeline.mark")->isVisible());
}

constexpr const char* movingScene = R"(
    Spinner { objectName: "spinner"; x: 10; y: 10; size: 24 }
    IndeterminateBar { objectName: "bar"; x: 10; y: 50; width: 200; height: 6 })";

// The spinner's ring is 22 points across at (10, 10); the bar's middle row
// is y 53.
struct MovingParts {
    // The first two are the animations, read for whether they run, and the other two are what they
    // move. The pointers belong to the loaded scene and are valid only as long as it is.
    QObject* turn;
    QObject* sweep;
    QObject* spinner;
    CapsuleBar* bar;
};

// Has to be called after the scene is loaded, since it looks the parts up by their object names.
MovingParts movingParts(Testing::QmlHarness& harness) {
    return {harness.find("spinner.turn"), harness.find("indeterminateBar.sweep"),
            harness.find("spinner"), harness.findItem("bar")->findChild<CapsuleBar*>()};
}

// The limit is wide enough for pixels of a thin arc whose edges blend with the track or the
// background.
bool accentAt(const QImage& image, int x, int y) {
    return colorDistance(image.pixel(x, y), tokenIn(Tok::accent(), ColorScheme::light)) <= 24;
}

// Either flag alone must be enough. The clock is stepped by 300 ms before the checks, so a part
// that ignored the flag would have left its resting place.
TEST(IndicatorMotion, EitherFlagShowsTheRestingFrames) {
    struct Case {
        const char* name;
        bool reduceMotion;
        bool staticMotion;
    };
    for (const Case& c : {Case{"reduce motion", true, false}, Case{"static motion", false, true}}) {
        SCOPED_TRACE(c.name);
        SteppedAnimationDriver clock;
        Testing::QmlHarness harness;
        EnvironmentOverrides change;
        change.reduceMotion = c.reduceMotion;
        change.staticMotion = c.staticMotion;
        harness.setEnvironment(change);
        ASSERT_NE(harness.loadInline(indicatorScene(movingScene, 230, 70)), nullptr);
        clock.step(300);
        const MovingParts parts = movingParts(harness);
        EXPECT_FALSE(parts.turn->property("running").toBool());
        EXPECT_FALSE(parts.sweep->property("running").toBool());
        EXPECT_EQ(parts.spinner->property("angle").toReal(), 0);
        // The resting segment runs from 0.3 to 0.7 of 200 points, so it starts at 60 and is 80
        // wide.
        EXPECT_EQ(parts.bar->fillX(), 60);
        EXPECT_EQ(parts.bar->fillWidth(), 80);
        const QImage image = indicatorPixels(harness);
        // The quarter arc from three to six o'clock, and only there.
        // Pixels on the ring at 45, 225 and 135 degrees.
        EXPECT_TRUE(accentAt(image, 10 + 11 + 7, 10 + 11 + 7));
        // The offset is -8 here against +7 above because a pixel is named by its top left corner:
        // from the centre at 21, pixel 13 has its middle at -7.5 and pixel 28 at +7.5, so the
        // probes are mirror images.
        EXPECT_FALSE(accentAt(image, 10 + 11 - 8, 10 + 11 - 8));
        EXPECT_FALSE(accentAt(image, 10 + 11 - 8, 10 + 11 + 7));
        // The still segment from 0.3 to 0.7 of the width.
        EXPECT_FALSE(accentAt(image, 10 + 55, 53));
        // In the scene the segment covers 70 to 150, and the four probes stand 5 points to either
        // side of its two ends.
        EXPECT_TRUE(accentAt(image, 10 + 65, 53));
        EXPECT_TRUE(accentAt(image, 10 + 135, 53));
        EXPECT_FALSE(accentAt(image, 10 + 145, 53));
    }
}

// The two flags differ in what they do once things are moving: the bar goes to its resting
// segment, while a spinner already turning carries on.
TEST(IndicatorMotion, WithMotionTheyMoveAndAFlagSetLaterStillsOnlyTheBar) {
    SteppedAnimationDriver clock;
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(movingScene, 230, 70)), nullptr);
    const MovingParts parts = movingParts(harness);
    EXPECT_TRUE(parts.turn->property("running").toBool());
    // The segment is 80 wide, so at -80 it ends exactly at the bar's left edge and nothing of it
    // shows.
    EXPECT_TRUE(parts.sweep->property("running").toBool());
    // The first frame: the segment waits beyond the leading edge.
    EXPECT_EQ(parts.bar->fillX(), -80);
    const QImage first = indicatorPixels(harness);
    for (int x = 10; x < 210; ++x) ASSERT_FALSE(accentAt(first, x, 53)) << x;

    clock.step(200);
    // A quarter turn in 200 ms makes a whole turn 800 ms long.
    EXPECT_NEAR(parts.spinner->property("angle").toReal(), 90, 1e-6);
    EXPECT_GT(parts.bar->fillX(), -80);

    EnvironmentOverrides still;
    still.staticMotion = true;
    // Set on the running scene, unlike in the test before, where the flag is there from the start.
    harness.setEnvironment(still);
    harness.settle();
    clock.step(200);
    // Another 200 ms added another 90 degrees, so the spinner neither stopped nor jumped back to
    // 0.
    EXPECT_NEAR(parts.spinner->property("angle").toReal(), 180, 1e-6);
    EXPECT_EQ(parts.bar->fillX(), 60);
}

TEST(SpinnerRender, BelowThreePointsNothingIsDrawn) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        Spinner { objectName: "small"; x: 10; y: 10; size: 2.5 })",
                                                20, 20)),
              nullptr);
    // The ring is 2 points smaller than the size asked for, so 24 gives 22 and 2.5 leaves half a
    // point, too little to draw.
    EXPECT_NEAR(harness.findItem("small")->width(), 0.5, 1e-9);
    const QImage image = indicatorPixels(harness);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white));
    }
}

// A screen holds several hidden spinners: a hidden one makes no shapes, and
// once shown it draws its arc where a shown one does.
TEST(SpinnerRender, AHiddenSpinnerIsDrawnOnceShown) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        Item {
            objectName: "holder"
            visible: false
            Spinner { x: 10; y: 10; size: 24 }
        })",
                                                50, 50)),
              nullptr);
    // The hidden spinner has not created its arc at all, which is more than the arc being
    // invisible: the lookup finds no item.
    EXPECT_EQ(harness.findItem("spinner.arc"), nullptr);
    harness.findItem("holder")->setVisible(true);
    // Gives the arc time to be created after the change of visibility, before it is looked up.
    harness.settle();
    QQuickItem* arc = harness.findItem("spinner.arc");
    ASSERT_NE(arc, nullptr);
    // Checks the place as well as the size, as an arc made late could end up at the origin of the
    // wrong parent.
    EXPECT_EQ(arc->mapToScene(QPointF(0, 0)), QPointF(10, 10));
    EXPECT_EQ(arc->width(), 22);
    EXPECT_TRUE(accentAt(indicatorPixels(harness), 10 + 11 + 7, 10 + 11 + 7));
}

// Four bars are stacked 10 points apart, so their middle rows are y 3, 13, 23 and 33. The
// fractions -0.5 and NaN must both leave a bare track, and 1.5 must fill it and go no further.
TEST(ProgressBarRender, TheFillIsClampedToTheTrack) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(indicatorScene(R"(
        ProgressBar { y: 0; width: 100; height: 6; fraction: -0.5; label: "a" }
        ProgressBar { y: 10; width: 100; height: 6; fraction: 0.5; label: "a" }
        ProgressBar { y: 20; width: 100; height: 6; fraction: 1.5; label: "a" }
        ProgressBar { y: 30; width: 100; height: 6; fraction: NaN; label: "a" })",
                                                100, 40)),
              nullptr);
    const QImage image = indicatorPixels(harness);
    const QColor track = overWhite(Qt::black, 0.05);
    for (const int y : {3, 33}) {
        SCOPED_TRACE(y);
        EXPECT_LE(colorDistance(image.pixel(4, y), track), 3);
        EXPECT_LE(colorDistance(image.pixel(50, y), track), 3);
    }
    // Half of 100 points is filled, so 45 lies inside the fill and 55 on the track.
    EXPECT_TRUE(accentAt(image, 45, 13));
    EXPECT_LE(colorDistance(image.pixel(55, 13), track), 3);
    EXPECT_TRUE(accentAt(image, 96, 23));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
