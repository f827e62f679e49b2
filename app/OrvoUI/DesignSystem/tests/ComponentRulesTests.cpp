/*
 * Checks the pure rules behind avatars, badges and citation chips: plain functions that turn
 * values into sizes, captions, icons and HTML, called directly with no QML scene. The size and
 * ring tables probe steps from just below a threshold and at it. The citation tests go further:
 * the string from citationMarkup is parsed by a QTextDocument in renderCitationMarkup, so they
 * compare the text and links a reader gets as well as substrings of the markup. Tests of single
 * chips share the constant annaCite.
 */
#include "OrvoUI/DesignSystem/Components/AvatarRules.h"
#include "OrvoUI/DesignSystem/Components/BadgeRules.h"
#include "OrvoUI/DesignSystem/Components/CitationMarkup.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "testing/CommaDecimalLocale.h"

#include <QColor>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(AvatarRules, InitialsSizeStepsByDiameter) {
    // The steps at 19 and 40 are pinned from both sides, and the value on the threshold belongs to
    // the upper step. From 40 up the rows fit three tenths of the diameter: 40 gives 12 and 100
    // gives 30.
    const std::vector<std::pair<double, double>> cases{{18.9, 7.5},  {19, 8},     {20.9, 8},
                                                       {23.9, 8.5},  {28.9, 9.5}, {30.9, 10},
                                                       {39.9, 10.5}, {40, 12},    {100, 30}};
    for (const auto& [size, expected] : cases) {
        EXPECT_DOUBLE_EQ(initialsSize(size), expected) << size;
    }
}

TEST(AvatarRules, RingWidthStepsByDiameter) {
    // Both thresholds are inclusive from below: 27.9 still gives 1.5 while 28 gives 2, and 55.9
    // gives 2 while 56 gives 2.5.
    const std::vector<std::pair<double, double>> cases{{27.9, 1.5}, {28, 2}, {55.9, 2}, {56, 2.5}};
    for (const auto& [size, expected] : cases) {
        EXPECT_DOUBLE_EQ(ringWidth(size), expected) << size;
    }
}

TEST(AvatarRules, TheStackCountsWhoIsNotShown) {
    struct Case {
        std::size_t people;
        int max;
        std::size_t shown;
        std::string overflow;
    };
    // Five people with a limit of 3 show 3 and leave "+2". When everybody fits, the overflow is
    // the empty string and not "+0". A limit of 0 shows nobody and counts them all.
    const std::vector<Case> cases{{5, 3, 3, "+2"}, {3, 3, 3, ""}, {2, 0, 0, "+2"}, {0, 3, 0, ""}};
    for (const Case& c : cases) {
        const AvatarStackLook look = avatarStackLook(c.people, c.max);
        EXPECT_EQ(look.shown, c.shown) << c.people << " max " << c.max;
        EXPECT_EQ(look.overflow, c.overflow) << c.people << " max " << c.max;
    }
    // An empty name keeps its place in the list, which is why two separators follow each other.
    EXPECT_EQ(avatarStackAccessibilityName({"Anna", "", "Ben"}), "Anna, , Ben");
    EXPECT_EQ(avatarStackAccessibilityName({}), "");
}

TEST(AvatarRules, ChipCaptionAndNameJoinWhatIsPresent) {
    EXPECT_EQ(citationChipCaption("12:41", std::nullopt, std::nullopt), "12:41");
    // The arguments come as time, speaker and meeting, but the meeting leads the caption. An
    // absent part takes its separator with it, so the time alone has no dots.
    EXPECT_EQ(citationChipCaption("12:41", "Anna", "Q3"), "Q3 · 12:41 · Anna");
    EXPECT_EQ(citationChipAccessibilityName("12:41", std::nullopt, std::nullopt),
              "Source at 12:41");
    EXPECT_EQ(citationChipAccessibilityName("12:41", "Anna", "Q3"), "Source in Q3 at 12:41, Anna");
}

TEST(BadgeRules, StatusWordsMatchTheirTextExactly) {
    EXPECT_EQ(statusWordFromText("AI on"), StatusWord::aiOn);
    EXPECT_EQ(statusWordFromText("ai on"), std::nullopt);
    EXPECT_EQ(statusWordFromText("AI on "), std::nullopt);
    // The round trip covers the whole list. Two words that shared a text would fail here, because
    // the lookup can return only one of them.
    for (const StatusWord word : allStatusWords) {
        EXPECT_EQ(statusWordFromText(statusWordText(word)), word);
    }
    EXPECT_EQ(statusWordIcon(StatusWord::failed), Model::Icon::error);
    EXPECT_EQ(statusWordColor(StatusWord::queued), Token::warnText);
}

// The value 11 itself already takes the large metrics, so the small ones hold strictly below it.
TEST(BadgeRules, TagSizesSplitAtEleven) {
    const TagMetrics small = tagMetrics(10.5);
    EXPECT_EQ(small.horizontalPadding, 5);
    EXPECT_EQ(small.verticalPadding, 0);
    EXPECT_EQ(small.radius, 4);
    const TagMetrics large = tagMetrics(11);
    EXPECT_EQ(large.horizontalPadding, 6);
    EXPECT_EQ(large.verticalPadding, 2);
    EXPECT_EQ(large.radius, 5);
}

TEST(BadgeRules, PrivacyBadgeTextPaddingAndName) {
    const std::string aiOnName = "AI on: transcript text is sent to your AI provider";
    struct Case {
        bool aiOn;
        std::optional<std::string> label;
        std::string text;
        Model::Icon icon;
        double trailing;
        std::string name;
    };
    // No label and an empty label differ: without one the badge falls back to "AI on" or "AI off",
    // while an empty one leaves the icon alone and cuts the trailing padding from 9 to 7, equal to
    // the leading side. A custom label changes the visible text only, never the accessible name in
    // these rows.
    const std::vector<Case> cases{
        {true, std::nullopt, "AI on", Model::Icon::cloud, 9, aiOnName},
        {false, std::nullopt, "AI off", Model::Icon::lock, 9, "AI off"},
        {true, "", "", Model::Icon::cloud, 7, aiOnName},
        {true, "Cloud", "Cloud", Model::Icon::cloud, 9, aiOnName},
    };
    for (const Case& c : cases) {
        const PrivacyBadgeLook look = privacyBadgeLook(c.aiOn, c.label);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.leadingPadding, 7);
        EXPECT_EQ(look.trailingPadding, c.trailing) << c.text;
        EXPECT_EQ(look.accessibilityName, c.name);
    }
    EXPECT_EQ(recordingPillName(true), "Paused");
    EXPECT_EQ(langTagAccessibilityName("EN"), "Language EN");
}

// The markup as the rich-text view reads it.
struct RenderedMarkup {
    QString plain;
    // The targets in document order, one entry per anchor fragment, so a link whose formatting
    // changes midway would be listed more than once.
    std::vector<QString> links;
};

RenderedMarkup renderCitationMarkup(const std::string& markup) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(markup));
    // The raw text: the plain text folds no-break spaces into ordinary ones.
    RenderedMarkup rendered{document.toRawText(), {}};
    // A block is a paragraph and a fragment is a run of characters with one format. Links are a
    // property of that format, so both levels have to be walked to find them.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor()) {
                rendered.links.push_back(format.anchorHref());
            }
            // Runs for every caller: an image tag that reached the parser as markup would fail
            // whichever test rendered it.
            EXPECT_FALSE(format.isImageFormat());
        }
    }
    return rendered;
}

// The first value is the id that becomes the link's host, followed by the time, the meeting id and
// the speaker. Leaving out the speaker gives a chip with the time alone.
const Model::Citation annaCite{"l1", "12:41", "m1", "Anna Berg"};

TEST(CitationMarkup, NoCitationsAddNothing) {
    const RenderedMarkup rendered =
        renderCitationMarkup(citationMarkup("", "Plain text.", {}, "", {}));
    EXPECT_EQ(rendered.plain, "Plain text.");
    EXPECT_TRUE(rendered.links.empty());
}

TEST(CitationMarkup, ChipsKeepTheirSpacesFromBreaking) {
    const Model::Citation bare{"l2", "3:05", "m1"};
    // U+202F is a narrow no-break space and U+00A0 an ordinary-width one. With these inside the
    // chip, a line cannot break between the marker, the name and the time.
    EXPECT_EQ(citationChipText(bare), "\u202F▸\u202F3:05\u202F");
    EXPECT_EQ(citationChipText(annaCite), "\u202F▸\u202FAnna\u00A0Berg\u00A0·\u00A012:41\u202F");
    const std::string markup = citationMarkup("", "Said.", {annaCite, bare}, "", {});
    // The entity &#8239; is U+202F in decimal. The search covers the markup itself, before the
    // parser has turned entities into characters.
    EXPECT_NE(markup.find("Anna&nbsp;Berg&nbsp;·&nbsp;12:41&#8239;"), std::string::npos);
    const RenderedMarkup rendered = renderCitationMarkup(markup);
    EXPECT_EQ(rendered.plain,
              QString::fromUtf8("Said.  \u202F▸\u202FAnna\u00A0Berg\u00A0·\u00A012:41"
                                "\u202F  \u202F▸\u202F3:05\u202F"));
    EXPECT_EQ(rendered.links,
              (std::vector<QString>{"orvo-cite://l1?t=12:41", "orvo-cite://l2?t=3:05"}));
}

TEST(CitationMarkup, ChipColoursFollowTheSchemeNotTheContrast) {
    const std::string light = citationMarkup("", "x", {annaCite}, "", {ColorScheme::light, 10.5});
    const std::string dark = citationMarkup("", "x", {annaCite}, "", {ColorScheme::dark, 10.5});
    // HexArgb writes the alpha first, so a soft, partly transparent fill is compared with its
    // opacity and not just its hue.
    const auto hex = [](const RGBA& rgba) {
        return toQColor(rgba).name(QColor::HexArgb).toStdString();
    };
    EXPECT_NE(light.find("color:" + hex(Tok::accentText().light())), std::string::npos);
    EXPECT_NE(light.find("background-color:" + hex(Tok::accentSoft().light())), std::string::npos);
    EXPECT_NE(dark.find("color:" + hex(Tok::accentText().dark())), std::string::npos);
    EXPECT_NE(dark.find("background-color:" + hex(Tok::accentSoft().dark())), std::string::npos);
    EXPECT_NE(light.find("font-family:'JetBrains Mono';font-size:10.5pt;font-weight:500"),
              std::string::npos);
}

TEST(CitationMarkup, TheChipSizeKeepsItsDecimalPointUnderADecimalCommaLocale) {
    // Qt gives the app the user's locale; the rich-text parser reads no "10,5pt".
    const platform::testing::CommaDecimalLocale comma;
    // At most two decimals are written and trailing zeros are dropped: 12 stays "12pt" and 13.0625
    // becomes "13.06pt".
    const std::pair<double, std::string> cases[] = {
        {10.5, "10.5pt"}, {12, "12pt"}, {9.25, "9.25pt"}, {13.0625, "13.06pt"}};
    for (const auto& [points, size] : cases) {
        const std::string markup =
            citationMarkup("", "x", {annaCite}, "", {ColorScheme::light, points});
        EXPECT_NE(markup.find("font-size:" + size + ";"), std::string::npos) << points;
    }
}

TEST(CitationMarkup, TheChipTheKeyboardIsOnAloneTakesTheActiveLook) {
    const Model::Citation bare{"l2", "3:05", "m1"};
    const auto hex = [](const RGBA& rgba) {
        return toQColor(rgba).name(QColor::HexArgb).toStdString();
    };
    // Text colour and fill are matched as one string, so a chip that mixed the resting colour with
    // the active fill would match neither look.
    const std::string resting = "color:" + hex(Tok::accentText().light()) +
                                ";background-color:" + hex(Tok::accentSoft().light());
    const std::string active =
        "color:" + FixedColor::onAccent().name(QColor::HexArgb).toStdString() +
        ";background-color:" + hex(Tok::accentButton().light());
    const std::string none = citationMarkup("", "x", {annaCite, bare}, "", {});
    EXPECT_EQ(none.find(active), std::string::npos);
    // The last value is the zero-based index of the active chip, here the second. The default
    // style used above has no active chip.
    const std::string second =
        citationMarkup("", "x", {annaCite, bare}, "", {ColorScheme::light, 10.5, 1});
    const std::size_t first = second.find(resting);
    const std::size_t at = second.find(active);
    // Both positions must be real before the searches below: npos + 1 wraps to 0, and the search
    // would start again from the beginning.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(first, at) << "the first chip rests, the second is active";
    // Searching on from one past each hit shows that each look occurs exactly once for the two
    // chips.
    EXPECT_EQ(second.find(active, at + 1), std::string::npos);
    EXPECT_EQ(second.find(resting, first + 1), std::string::npos);
    // The look alone changes: the text and the links stay.
    EXPECT_EQ(renderCitationMarkup(second).plain, renderCitationMarkup(none).plain);
    EXPECT_EQ(renderCitationMarkup(second).links, renderCitationMarkup(none).links);
}

TEST(CitationMarkup, DataIsLiteralText) {
    // Markup is put into every text that can carry data: the lead, the passage, the speaker, the
    // time and the tail. The passage also holds a ready-made &amp;, which must come out as those
    // five characters and not as a single ampersand.
    const std::string passage =
        R"(<img src="http://x.test/a.png"> <a href="https://x">go</a> &amp; 'q')";
    const Model::Citation hostile{"l1", "1:00", "m1", "<img src=\"http://y\">"};
    // A time that makes no URL gives a chip without a link.
    const Model::Citation unlinked{"l2", "<b>1</b>", "m1"};
    const RenderedMarkup rendered = renderCitationMarkup(
        citationMarkup("<i>", passage, {hostile, unlinked}, "<a href=\"https://z\">z</a>", {}));
    EXPECT_TRUE(rendered.plain.startsWith(QString::fromStdString("<i>" + passage)));
    // The chip swaps the spaces of the name for no-break ones, so the expected tag has U+00A0
    // where the input had a space.
    EXPECT_TRUE(
        rendered.plain.contains(QString::fromUtf8("<img\u00A0src=\"http://y\">\u00A0·\u00A01:00")));
    EXPECT_TRUE(rendered.plain.contains(QString::fromUtf8("\u202F<b>1</b>\u202F")));
    EXPECT_TRUE(rendered.plain.endsWith("<a href=\"https://z\">z</a>"));
    // One link in all: the anchors typed into the passage and the tail stay text, and the second
    // chip has none. The assertion also guards the index on the next line.
    ASSERT_EQ(rendered.links.size(), 1u);
    EXPECT_TRUE(rendered.links[0].startsWith("orvo-cite://l1?t="));
}

TEST(CitationMarkup, ALinkReportsTheFirstCitationOfItsHost) {
    const std::vector<Model::Citation> cites{{"a1", "1:00", "m1"},
                                             {"a1", "2:00", "m2", "Other"},
                                             {"b%20c", "3:00", "m1"},
                                             {"b c", "4:00", "m1"}};
    struct Case {
        const char* link;
        std::optional<std::string> time;
    };
    // Only the host is matched, so the first row finds the 1:00 citation although its query says
    // 2:00. A host with a space makes the QUrl invalid, and nothing is found even though a
    // citation has the id "b c".
    const std::vector<Case> cases{
        {"orvo-cite://a1?t=2:00", "1:00"},
        {"https://a1/page", "1:00"},               // whatever the scheme
        {"orvo-cite://b c?t=4:00", std::nullopt},  // not a valid host
        {"orvo-cite://B1?t=1", std::nullopt},
        {"https://x", std::nullopt},
        {"not a url at all", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Model::Citation> found = citationForLink(QUrl(c.link), cites);
        // Fatal on a mismatch, because the expected time is dereferenced as soon as something is
        // found.
        ASSERT_EQ(found.has_value(), c.time.has_value()) << c.link;
        if (found) {
            EXPECT_EQ(found->time, *c.time) << c.link;
            // The second "a1" belongs to m2, so this also tells the first match from a later one.
            EXPECT_EQ(found->meetingID, "m1");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
