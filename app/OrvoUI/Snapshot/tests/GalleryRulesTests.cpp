/*
 * Pins the text and sample data that the design gallery shows: swatch labels, type style labels,
 * waveform bars, and the demo person, lines and icons. Tables of inputs check the free functions,
 * which return standard strings and vectors. The GalleryRules functions return Qt types instead,
 * and their results are compared with the free functions, with fixed text or with the sample data.
 * The tests share no state and need no order.
 */
#include "OrvoUI/Snapshot/GalleryRules.h"

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/TypeStyles.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

using DesignSystem::RGBA;
using DesignSystem::TypeStyle;

// A channel is clamped to 0...1, scaled by 255, rounded and written as two lowercase hex digits:
// 0.2 gives 51, which is 33, and 0.5 gives 127.5, which rounds to 128, or 80. The percentage is
// rounded the same way, so an alpha of 0.075 reads 8%.
TEST(GallerySwatchLabel, HexOfClampedRoundedChannelsThenTheAlphaWhenTranslucent) {
    struct Case {
        RGBA color;
        std::string expected;
    };
    // The percentage depends on the alpha itself, not on its rounded value: 0.999 still prints
    // 100%, while an alpha of 1 prints nothing.
    const std::vector<Case> cases = {
        // Opaque: the six digits alone.
        {RGBA(0.2, 0.4, 0.6, 1), "#336699"},
        {RGBA(1, 1, 1, 1), "#ffffff"},
        {RGBA(0, 0, 0, 1), "#000000"},
        // A half on the 255 scale rounds away from zero.
        {RGBA(0.5, 0.5, 0.5, 1), "#808080"},
        {RGBA(0.5 / 255, 1.5 / 255, 2.5 / 255, 1), "#010203"},
        // Just below a half rounds down.
        {RGBA(0.49 / 255, 1.49 / 255, 0, 1), "#000100"},
        // Outside 0...1 clamped first, not wrapped.
        {RGBA(-0.2, 1.3, 2, 1), "#00ffff"},
        {RGBA(-1e9, 1e9, 0.5, 1), "#00ff80"},
        // Translucent: the whole percentage after a middle dot.
        {RGBA(0, 0, 0, 0.09), "#000000 · 9%"},
        {RGBA(1, 1, 1, 0.1), "#ffffff · 10%"},
        {RGBA(0, 0, 0, 0.075), "#000000 · 8%"},
        {RGBA(0.5, 0.5, 0.5, 0.5), "#808080 · 50%"},
        {RGBA(0, 0, 0, 0), "#000000 · 0%"},
        {RGBA(0, 0, 0, 0.999), "#000000 · 100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(swatchLabel(c.color), c.expected)
            << ::testing::Message() << c.color.r << " " << c.color.g << " " << c.color.b << " "
            << c.color.a;
    }
}

TEST(GallerySwatchLabel, TheSingletonLabelsEachSwatchFromItsSchemesHalf) {
    const auto& all = DesignSystem::Tok::all();
    // Checked first, because the index 26 further down stands for one past the last swatch.
    ASSERT_EQ(all.size(), 26u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The expected colour is found by token and the label by position, so this also holds the
        // gallery's numbering to the order of Tok::all().
        const auto& color = DesignSystem::Tok::color(all[i].token);
        const int index = static_cast<int>(i);
        EXPECT_EQ(GalleryRules::swatchLabel(index, "light").toStdString(),
                  swatchLabel(color.light()));
        EXPECT_EQ(GalleryRules::swatchLabel(index, "dark").toStdString(),
                  swatchLabel(color.dark()));
    }
    // The window colour differs between the schemes, so the scheme is read.
    EXPECT_EQ(GalleryRules::swatchLabel(0, "light").toStdString(), "#ffffff");
    // Literal text here catches a mistake that both sides of the loop's comparison would share.
    EXPECT_EQ(GalleryRules::swatchLabel(0, "dark").toStdString(), "#1f1f22");
    // Border: black at 0.09 in light.
    EXPECT_EQ(GalleryRules::swatchLabel(6, "light").toStdString(), "#000000 · 9%");
    // Positions just outside 0...25 give an empty string instead of reading past the table.
    EXPECT_EQ(GalleryRules::swatchLabel(-1, "light"), QString());
    EXPECT_EQ(GalleryRules::swatchLabel(26, "dark"), QString());
}

// Size and weight alone do not identify a style: label and mono both read 11/500, and the name
// tells them apart.
TEST(GalleryStyleLabel, NameThenWholePointsThenTheWeightNumber) {
    struct Case {
        TypeStyle style;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {TypeStyle::largeTitle, "largeTitle · 26/700"},
        {TypeStyle::title3, "title3 · 17/600"},
        {TypeStyle::body, "body · 13/400"},
        // 12.5 and 11.5 points drop their fractions, never round up.
        {TypeStyle::control, "control · 12/400"},
        {TypeStyle::label, "label · 11/500"},
        {TypeStyle::meta, "meta · 11/400"},
        {TypeStyle::mono, "mono · 11/500"},
    };
    for (const Case& c : cases) EXPECT_EQ(styleLabel(c.style), c.expected);

    // The singleton takes the Type enumeration, in the styles' order.
    EXPECT_EQ(GalleryRules::styleLabel(DesignSystem::TypeStyles::LargeTitle).toStdString(),
              "largeTitle · 26/700");
    EXPECT_EQ(GalleryRules::styleLabel(DesignSystem::TypeStyles::Mono).toStdString(),
              "mono · 11/500");
    // Numbers outside the enumeration, which the int argument lets through, give an empty string.
    EXPECT_EQ(GalleryRules::styleLabel(17), QString());
    EXPECT_EQ(GalleryRules::styleLabel(-1), QString());
}

TEST(GalleryWaveform, TakesTheFirstEightyBarsSpacedByAnEightieth) {
    std::vector<Model::WaveBar> many;
    // Different heights and speakers show up a skipped or reordered bar, and the shared x of 0.9
    // shows up a position that was kept rather than computed.
    for (int i = 0; i < 150; ++i)
        many.push_back({.height = i / 150.0, .speakerID = "s" + std::to_string(i), .x = 0.9});
    const auto shown = galleryWaveform(many);
    ASSERT_EQ(shown.size(), 80u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Positions run from 0 to 79/80 = 0.9875, so the last bar starts short of 1.
        EXPECT_DOUBLE_EQ(shown[i].x, static_cast<double>(i) / 80);
        EXPECT_EQ(shown[i].height, many[i].height);
        EXPECT_EQ(shown[i].speakerID, many[i].speakerID);
    }

    // Fewer bars: all of them, still an eightieth apart.
    const std::vector<Model::WaveBar> few(many.begin(), many.begin() + 5);
    const auto fewShown = galleryWaveform(few);
    ASSERT_EQ(fewShown.size(), 5u);
    // 4/80 = 0.05, not 4/5: a short waveform is not stretched to the full width.
    EXPECT_DOUBLE_EQ(fewShown[4].x, 4.0 / 80);
    EXPECT_TRUE(galleryWaveform({}).empty());

    // The page's bars are the demo waveform's.
    const QVariantList page = GalleryRules::waveform();
    ASSERT_EQ(page.size(), 80);
    const auto& demo = Model::SampleData::waveform();
    EXPECT_EQ(page[79].toMap().value("speakerID").toString().toStdString(), demo[79].speakerID);
    EXPECT_DOUBLE_EQ(page[79].toMap().value("x").toDouble(), 79.0 / 80);
}

TEST(GalleryDemoData, ThePersonIsTheFirstWhoIsNotTheUserAndTheLinesTheSeventhToNinth) {
    const GalleryPersonFace person = GalleryRules::person();
    const auto& people = Model::SampleData::people();
    ASSERT_GE(people.size(), 2u);
    // The user has to come first for people[1] to be the expected person.
    ASSERT_TRUE(people[0].isMe());
    EXPECT_EQ(person.id().toStdString(), people[1].id);
    EXPECT_EQ(person.name().toStdString(), people[1].name);
    EXPECT_EQ(person.initials().toStdString(), people[1].initials);
    EXPECT_EQ(person.slot(), people[1].slot);
    EXPECT_EQ(GalleryRules::me().slot(), 0);
    EXPECT_EQ(GalleryRules::me().initials(), QStringLiteral("ME"));

    const QVariantList lines = GalleryRules::lines();
    const auto& live = Model::SampleData::liveLines();
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Counting from zero, the seventh to ninth lines are at 6, 7 and 8.
        const auto& line = live[static_cast<std::size_t>(6 + i)];
        const QVariantMap shown = lines[i].toMap();
        EXPECT_EQ(shown.value("id").toString().toStdString(), line.id);
        EXPECT_EQ(shown.value("text").toString().toStdString(), line.text);
        EXPECT_EQ(shown.value("speakerID").toString().toStdString(), line.speakerID);
        // The language reaches the page as the enumeration's raw text, not as a number.
        EXPECT_EQ(shown.value("language").toString().toStdString(),
                  std::string(platform::rawValue(line.language)));
    }

    const QStringList icons = GalleryRules::icons();
    ASSERT_EQ(icons.size(), 24);
    EXPECT_EQ(icons.front(), QStringLiteral("mic"));
    EXPECT_EQ(icons.back(), QStringLiteral("right_panel_open"));
}

}  // namespace
}  // namespace OrvoUI::Snapshot
