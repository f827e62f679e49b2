/*
 * Checks how a transcript line goes from marked-up text to what is shown: runs become text with
 * format ranges, a language tag may be appended, and glossary terms yield a tooltip. Further tests
 * cover finding a phrase in shown text, the shared cache of paragraph fonts, and a text item whose
 * height depends on its width. The last ones pass QML maps to the transcript rules and watch the
 * environment's change signal. Tests that need fonts, a text item or the environment construct a
 * QmlHarness first; the others call plain functions.
 */
#include "OrvoUI/DesignSystem/Components/LineText.h"
#include "OrvoUI/DesignSystem/Components/LineTextItem.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Components/TranscriptRules.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Kind = Model::LineSegment::Kind;

struct RunLook {
    QString text;
    QColor color;
    bool dotted;
    QColor underline;
};

// Cuts each range's text out of the whole line, so comparing the text of a RunLook also checks the
// range's start and length. The entries keep the order of line.formats, which lets the tests index
// them by run.
std::vector<RunLook> looksOf(const StyledLineText& line) {
    std::vector<RunLook> out;
    for (const auto& range : line.formats) {
        out.push_back({line.text.mid(range.start, range.length), range.format.foreground().color(),
                       range.format.underlineStyle() == QTextCharFormat::DotLine,
                       range.format.underlineColor()});
    }
    return out;
}

// The filler run carries its own comma and trailing space, so leaving it out gives "the roadmap
// slips" with no stray gap at the front.
const std::vector<Model::LineSegment> mixedRuns = {
    {Kind::filler, "Um, "},
    {Kind::plain, "the "},
    {Kind::glossary, "roadmap"},
    {Kind::plain, " slips"},
};

TEST(LineText, RunsBecomeFormats) {
    const QColor base(28, 28, 30);
    const QColor faded(101, 101, 109);
    struct Case {
        ColorScheme scheme;
        bool showFiller;
        QString text;
    };
    for (const Case& c : {Case{ColorScheme::light, false, "the roadmap slips"},
                          Case{ColorScheme::dark, true, "Um, the roadmap slips"}}) {
        const StyledLineText line = makeLineText(mixedRuns, c.showFiller, {base, faded, c.scheme});
        EXPECT_EQ(line.text, c.text);
        // No tag has been appended yet, and -1 marks that; 0 would be a valid position, as for a
        // line that consists of its tag alone.
        EXPECT_EQ(line.tagStart, -1);
        std::vector<RunLook> looks = looksOf(line);
        if (c.showFiller) {
            // An assertion that stops the test, because the indexing below would read past the end
            // of a shorter vector.
            ASSERT_EQ(looks.size(), 4u);
            EXPECT_EQ(looks[0].text, "Um, ");
            EXPECT_EQ(looks[0].color, faded);
            EXPECT_FALSE(looks[0].dotted);
            // With the filler's entry gone, both cases have the same three runs at the same
            // indices, and one set of checks serves them.
            looks.erase(looks.begin());
        }
        ASSERT_EQ(looks.size(), 3u);
        EXPECT_EQ(looks[0].color, base);
        EXPECT_FALSE(looks[0].dotted);
        EXPECT_EQ(looks[1].text, "roadmap");
        EXPECT_EQ(looks[1].color, base);
        EXPECT_TRUE(looks[1].dotted);
        // The scheme's own tertiary colour, never its increased-contrast one.
        EXPECT_EQ(looks[1].underline, Tok::t3().color(c.scheme));
        EXPECT_NE(looks[1].underline, toQColor(Tok::t3().increased()->in(c.scheme)));
        EXPECT_EQ(looks[2].color, base);
        EXPECT_FALSE(looks[2].dotted);
    }
    // If the two schemes shared this colour, the underline check above could not tell whether the
    // right scheme was used.
    EXPECT_NE(Tok::t3().color(ColorScheme::light), Tok::t3().color(ColorScheme::dark));
    EXPECT_TRUE(makeLineText({}, true, {base, faded, ColorScheme::light}).text.isEmpty());
}

TEST(LineText, LanguageTagIsSmallRaisedMono) {
    Testing::QmlHarness harness;  // the application the fonts need
    const LineTextColors colors{Qt::black, QColor(101, 101, 109), ColorScheme::light};
    StyledLineText line = makeLineText({{Kind::plain, "Hi"}}, false, colors);
    appendLangSuffix(line, "EN", colors);
    EXPECT_EQ(line.text, "Hi  EN");
    // "Hi" takes positions 0 and 1. The tag starts at 2 because its two leading spaces belong to
    // it and share its format.
    EXPECT_EQ(line.tagStart, 2);
    const auto& tag = line.formats.back();
    EXPECT_EQ(line.text.mid(tag.start, tag.length), "  EN");
    EXPECT_EQ(tag.format.font().family(), "JetBrains Mono");
    EXPECT_EQ(tag.format.font().weight(), QFont::DemiBold);
    EXPECT_EQ(tag.format.foreground().color(), colors.faded);
    const double height = ParagraphFonts::mono(langTagSize, QFont::DemiBold).metrics.height();
    // Qt's baseline offset is a percentage of the font's height, so it is turned back into pixels
    // here: at a height of 16, an offset of 12.5 would give the expected 2. The tolerance only
    // absorbs floating-point rounding.
    EXPECT_NEAR(tag.format.baselineOffset() * height / 100, 2, 1e-9);
    // A line without runs shows its tag alone.
    StyledLineText empty = makeLineText({}, false, colors);
    appendLangSuffix(empty, "VI", colors);
    EXPECT_EQ(empty.text, "  VI");
}

TEST(LineText, TooltipsFromTips) {
    const std::map<std::string, std::string, std::less<>> tips = {
        {"roadmap", "The plan for the quarter"}, {"e-KYC", "Electronic identity check"}};
    struct Case {
        std::string text;
        std::string tooltip;
    };
    // A marked term must equal a key exactly, including case and inner spaces, and one without a
    // tip adds nothing. A term marked twice is listed twice, one line per mark.
    const std::vector<Case> cases = {
        {"the [roadmap] slips", "roadmap: The plan for the quarter"},
        {"[roadmap] and [roadmap]",
         "roadmap: The plan for the quarter\nroadmap: The plan for the quarter"},
        {"[e-KYC] before [roadmap]",
         "e-KYC: Electronic identity check\nroadmap: The plan for the quarter"},
        {"an [unknown] term", ""},
        {"[Roadmap] cased otherwise", ""},
        {"[ roadmap] spaced otherwise", ""},
        {"plain roadmap, no mark", ""},
        {"{roadmap} as filler", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glossaryTooltip(Model::segmentsOf(c.text), tips), c.tooltip) << c.text;
}

// Where a find stands in a shown line, in UTF-16 units over whole
// characters: case and accents folded as the library's search folds them.
TEST(LineText, FindMatchesIgnoreCaseAndAccentsOverWholeCharacters) {
    struct Case {
        const char* text;
        const char* wanted;
        std::vector<TextMatch> matches;
    };
    const std::vector<Case> cases = {
        {"G\u1EB7p kh\u00E1ch h\u00E0ng.", "khach hang", {{4, 10}}},
        {"KH\u00C1CH H\u00C0NG, khach hang", " Kh\u00E1ch h\u00E0ng ", {{0, 10}, {12, 10}}},
        {"R\u00E9union quotidienne \u2013 \u00C9quipe", "equipe", {{22, 6}}},
        // A decomposed letter is matched with its mark; a letter outside the
        // basic plane counts two units.
        {"Cafe\u0301 \U0001F600 caf\u00E9", "caf\u00E9", {{0, 5}, {9, 4}}},
        {"\u0111i \u0111\u00E2u", "di dau", {{0, 6}}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        // Half a character is no match.
        {"Stra\u00DFe", "stras", {}},
        {"abc", "  ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(findMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.wanted)), c.matches);
    }
}

TEST(ParagraphFonts, ACacheHitBuildsNothing) {
    Testing::QmlHarness harness;
    const ParagraphFont& text = ParagraphFonts::text(15);
    // Counted after the first request, so it makes no difference whether an earlier test had
    // already put size 15 in the cache.
    const std::size_t made = ParagraphFonts::count();
    EXPECT_EQ(&ParagraphFonts::text(15), &text);
    EXPECT_EQ(ParagraphFonts::count(), made);
    // The same size in the monospaced face is a font of its own.
    EXPECT_NE(&ParagraphFonts::mono(15, QFont::Normal), &text);
    // A size no other test asks for.
    const std::size_t before = ParagraphFonts::count();
    const ParagraphFont& mono = ParagraphFonts::mono(15.25, QFont::Normal);
    EXPECT_EQ(ParagraphFonts::count(), before + 1);
    EXPECT_EQ(&ParagraphFonts::mono(15.25, QFont::Normal), &mono);
    EXPECT_EQ(ParagraphFonts::count(), before + 1);
    // The weight is part of what identifies a cached font, so the same size in Medium is a new
    // entry.
    EXPECT_NE(&ParagraphFonts::mono(15.25, QFont::Medium), &mono);
    EXPECT_EQ(ParagraphFonts::count(), before + 2);
    // This reference was taken before two more fonts were added, so the cache must keep its
    // entries in place as it grows.
    EXPECT_EQ(text.font.family(), "Inter");
    EXPECT_EQ(mono.font.family(), "JetBrains Mono");
    EXPECT_GT(text.metrics.height(), 0);
}

TEST(ParagraphFonts, TheRenderThreadGetsTheMainThreadsFonts) {
    Testing::QmlHarness harness;
    const ParagraphFont* painted = nullptr;
    // A painted text item paints on the scene graph's own thread.
    std::thread render([&] { painted = &ParagraphFonts::mono(11.75, QFont::Medium); });
    // The join must come before painted is read: it ends the other thread's write and makes it
    // visible here. The font was first requested on that thread, so equal addresses show one cache
    // serving both threads rather than one for each.
    render.join();
    EXPECT_EQ(painted, &ParagraphFonts::mono(11.75, QFont::Medium));
    EXPECT_EQ(painted->font.family(), "JetBrains Mono");
}

TEST(LineTextItem, HeightFollowsTheWidth) {
    Testing::QmlHarness harness;
    LineTextItem item;
    item.setFontSize(15);
    item.setLineSpacing(15 * 0.42);
    item.setText("The [roadmap] slips a week because {um} the vendor has not signed yet");
    item.setLanguage("EN");
    const qreal oneLine = item.implicitHeight();
    EXPECT_GT(item.implicitWidth(), 200);
    // The extra pixel keeps rounding from wrapping the last word at the exact implicit width.
    item.setWidth(item.implicitWidth() + 1);
    EXPECT_EQ(item.lineCount(), 1);
    EXPECT_EQ(item.implicitHeight(), oneLine);
    item.setWidth(120);
    EXPECT_GT(item.lineCount(), 2);
    EXPECT_GT(item.implicitHeight(), oneLine * 2);
    // Works only if the implicit width remains that of the unwrapped line while the item is 120
    // wide; otherwise the item could not widen back to one line.
    item.setWidth(item.implicitWidth() + 1);
    EXPECT_EQ(item.implicitHeight(), oneLine);
    // Filler is hidden unless asked for. Dropping "{um}" leaves the spaces on both sides of it,
    // hence the two after "because"; the two before "EN" come from the tag.
    EXPECT_EQ(item.styled().text,
              "The roadmap slips a week because  the vendor has not signed yet  EN");
}

TEST(TranscriptRules, LinesFromQml) {
    struct Case {
        QString time;
        QString text;
        bool showFiller;
        QString label;
    };
    // The label drops an hour of "00" and keeps any other, so "00:12:34" is read as "12:34" but
    // "01:02:05" stays whole. Glossary brackets never reach the label, and filler does only when
    // shown.
    const std::vector<Case> cases = {
        {"00:12:34", "{Um, }the [roadmap] slips", false, "12:34. the roadmap slips"},
        {"00:12:34", "{Um, }the [roadmap] slips", true, "12:34. Um, the roadmap slips"},
        {"01:02:05", "Later", false, "01:02:05. Later"},
    };
    for (const auto& c : cases) {
        const QVariantMap line{{"id", "l1"}, {"time", c.time}, {"text", c.text}};
        EXPECT_EQ(TranscriptRules::accessibleLabel(line, c.showFiller), c.label);
    }
    EXPECT_EQ(TranscriptRules::stateOf(
                  QVariantMap{{"translationStatus", "Refined"}, {"translation", "Xin chào"}}),
              (Model::LineState{.translation = "Xin chào",
                                .translationStatus = Model::LineTranslationStatus::refined}));
    // The named layouts come as values; QML may also write an object, whose
    // absent fields are the standard layout's.
    EXPECT_EQ(TranscriptRules::metricsOf(QVariant::fromValue(TranscriptRules::caption())),
              Model::TranscriptMetrics::caption);
    // Only the gutter and showsTime are given, so 15, 11 and 26 are the standard layout's values.
    EXPECT_EQ(TranscriptRules::metricsOf(QVariantMap{{"gutter", 0}, {"showsTime", false}}),
              (Model::TranscriptMetrics{0, 15, 11, 26, false}));
    // "[x]" has no tip, and it leaves no empty line behind in the tooltip.
    const QVariantMap tips{{"roadmap", "The plan"}};
    EXPECT_EQ(TranscriptRules::tooltip(QVariantMap{{"text", "[roadmap] [x]"}}, tips),
              "roadmap: The plan");
}

TEST(TranscriptRules, TintPrecedence) {
    struct Case {
        QVariantMap state;
        bool hovering;
        bool tappable;
        QString tint;
    };
    // The cases fix the order: cited wins over highlighted, and highlighted wins over hover. Hover
    // tints only a tappable line, and a bookmark alone gives no tint.
    const std::vector<Case> cases = {
        {{}, false, true, ""},
        {{}, true, true, "hover"},
        {{}, true, false, ""},
        {{{"highlighted", true}}, true, true, "warnSoft"},
        {{{"cited", true}, {"highlighted", true}}, false, false, "accentSoft"},
        {{{"playing", true}}, false, false, "accentSoft"},
        {{{"bookmarked", true}}, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptRules::tint(c.state, c.hovering, c.tappable), c.tint)
            << c.state.keys().join(",").toStdString() << c.hovering << c.tappable;
}

TEST(EnvironmentGlossaryTips, DemoTipsUntilTheRootSetsThem) {
    Testing::QmlHarness harness;
    Environment& environment = harness.environment();
    EXPECT_EQ(environment.glossaryTips(), Model::SampleData::glossaryTips());
    int changes = 0;
    QObject::connect(&environment, &Environment::changed, [&] { ++changes; });
    environment.setGlossaryTips({{"roadmap", "The plan"}});
    EXPECT_EQ(changes, 1);
    // Setting equal tips again must not emit the signal, so the count stays at 1.
    environment.setGlossaryTips({{"roadmap", "The plan"}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(environment.glossaryTipsForQml(), (QVariantMap{{"roadmap", "The plan"}}));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
