// The root view's plain rules: the frame's layout over the class borders,
// the overlay flag, the user's sidebar choice and stored widths (in range,
// too wide, not a number); the strip height by window height; what fills the
// window first; when the toast and sheets show and a scrim closes; the
// sheets' top paddings and their places in short windows; the screens'
// names; the glossary tips.

#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/Model/SampleData/SampleData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the using-declarations below name the model's
// Screen and SheetKind, which the bridge has types of the same name for.
namespace OrvoUI::App::RootLayoutCases {
namespace {

using Model::LayoutSize;
using Model::Screen;
using Model::SheetKind;
using Model::SidebarMode;
using Model::SizeClass;

// A window width with the class it must fall in. The table below pairs the last whole width of one
// class with the first of the next, such as 699 for xs and 700 for s, so a border that moves by
// one or a swapped < and <= fails.
struct WidthCase {
    double width;
    SizeClass sizeClass;
};

// The expected width counts where the sidebar ends up full. As a rail it is 64 and hidden it is 0,
// whatever is stored, so a stored value must not leak into those modes.
struct StoredCase {
    std::optional<double> stored;
    double fullWidth;  // what a full sidebar shows for it
    const char* label;
};

// Text for the failure trace, with no part in the checks. The switch has no default, so a compiler
// can warn when a mode is added; the last return is for a value outside the named modes.
const char* modeLabel(std::optional<SidebarMode> mode) {
    if (!mode) return "none";
    switch (*mode) {
        case SidebarMode::full:
            return "full";
        case SidebarMode::rail:
            return "rail";
        case SidebarMode::hidden:
            return "hidden";
    }
    return "?";
}

// Crosses 8 widths, 2 overlay flags, 3 choices and 4 stored widths, 192 layouts in all, and works
// out the expected result here from the rules instead of listing it. The height stays at 780, so
// the strip height is the same in all of them.
TEST(RootLayout, FrameOverClassBordersOverlayChoiceAndStoredWidth) {
    const std::vector<WidthCase> widths = {
        {699, SizeClass::xs}, {700, SizeClass::s},  {959, SizeClass::s},  {960, SizeClass::m},
        {1279, SizeClass::m}, {1280, SizeClass::l}, {1679, SizeClass::l}, {1680, SizeClass::xl},
    };
    // No choice leaves the mode to the class. The hidden mode is not tried as a user's choice
    // here; it is reached through narrow windows.
    const std::vector<std::optional<SidebarMode>> choices = {std::nullopt, SidebarMode::full,
                                                             SidebarMode::rail};
    // A stored width in range is kept, one that is too large is cut to 320, and none or NaN gives
    // the default 220. NaN needs its own row because comparisons with it are false, so a plain
    // clamp would let it through into the content width.
    const std::vector<StoredCase> stored = {
        {std::nullopt, 220, "none"},
        {300, 300, "300"},
        {1000, 320, "1000"},
        {std::numeric_limits<double>::quiet_NaN(), 220, "NaN"},
    };
    for (const WidthCase& w : widths) {
        for (const bool overlay : {false, true}) {
            for (const auto& choice : choices) {
                for (const StoredCase& s : stored) {
                    SCOPED_TRACE(::testing::Message()
                                 << "width " << w.width << ", overlay " << overlay << ", choice "
                                 << modeLabel(choice) << ", stored " << s.label);
                    const RootLayout layout =
                        RootLayout::derive({w.width, 780}, overlay, choice, s.stored);
                    // Relies on the size classes being declared from narrow to wide, so that this
                    // holds for xs and s.
                    const bool narrow = w.sizeClass <= SizeClass::s;
                    // Narrow windows never dock the sidebar: hidden, floating
                    // only with the flag; the choice counts from m up.
                    SidebarMode mode = SidebarMode::hidden;
                    if (!narrow)
                        mode = choice ? *choice
                                      : (w.sizeClass == SizeClass::m ? SidebarMode::rail
                                                                     : SidebarMode::full);
                    // For example, 1280 wide with no choice and 1000 stored is class l, so the
                    // sidebar is full at 320 and the content gets 960. At 960 wide with no choice
                    // it is a rail of 64 and the content gets 896.
                    const double sidebar = mode == SidebarMode::full   ? s.fullWidth
                                           : mode == SidebarMode::rail ? 64
                                                                       : 0;
                    EXPECT_EQ(layout.context.sizeClass, w.sizeClass);
                    EXPECT_EQ(layout.mode, mode);
                    EXPECT_EQ(layout.sidebarWidth, sidebar);
                    EXPECT_EQ(layout.context.contentWidth, w.width - sidebar);
                    // A floating sidebar lies over the content and takes no width from it: at 699
                    // with the flag on, the sidebar width is still 0 and the content 699. From m
                    // up the flag changes nothing.
                    EXPECT_EQ(layout.floatingSidebar, narrow && overlay);
                    // The control group and the toolbar's inset of 50 come and go together, both
                    // tied to the sidebar not being docked, floating or not.
                    EXPECT_EQ(layout.controlGroup, mode == SidebarMode::hidden);
                    EXPECT_EQ(layout.toolbarInset, mode == SidebarMode::hidden ? 50 : 0);
                    EXPECT_EQ(layout.stripHeight, 52);
                }
            }
        }
    }
}

// The narrow case with its numbers written out, so it does not depend on the formulas of the
// crossed test above.
TEST(RootLayout, NarrowWindowWithoutOverlayShowsTheControlGroupOverTheWholeWidth) {
    const RootLayout layout = RootLayout::derive({560, 720}, false, std::nullopt, std::nullopt);
    EXPECT_EQ(layout.mode, SidebarMode::hidden);
    EXPECT_FALSE(layout.floatingSidebar);
    EXPECT_TRUE(layout.controlGroup);
    EXPECT_EQ(layout.toolbarInset, 50);
    EXPECT_EQ(layout.context.contentWidth, 560);
    // Turning the flag on adds the floating layers; the row stays as it was.
    const RootLayout floating = RootLayout::derive({560, 720}, true, std::nullopt, std::nullopt);
    EXPECT_TRUE(floating.floatingSidebar);
    EXPECT_EQ(floating.mode, SidebarMode::hidden);
    EXPECT_EQ(floating.sidebarWidth, 0);
    EXPECT_EQ(floating.context.contentWidth, 560);
}

// The border is at 600, which already counts as tall: 599 gives 40 and 600 gives 52. The stored
// 250 has no effect, since 560 is too narrow to dock a sidebar.
TEST(RootLayout, StripIsShorterInAShortWindowAndTheControlGroupIsNot) {
    struct Case {
        double height;
        double strip;
    };
    for (const Case& c : {Case{599, 40}, Case{600, 52}, Case{1000, 52}}) {
        SCOPED_TRACE(::testing::Message() << "height " << c.height);
        const RootLayout layout = RootLayout::derive({560, c.height}, false, std::nullopt, 250.0);
        EXPECT_EQ(layout.stripHeight, c.strip);
        EXPECT_TRUE(layout.controlGroup);
    }
    EXPECT_EQ(RootLayout::controlGroupHeight, 52);
    EXPECT_EQ(RootLayout::controlGroupWidth, 48);
}

// 1300 less a full sidebar of 300 leaves 1000, which would be class m if the content were
// measured. The class must stay l, or docking the sidebar would change the class that decided how
// to dock it.
TEST(RootLayout, ClassesFollowTheWindowNotTheContent) {
    const RootLayout layout = RootLayout::derive({1300, 780}, false, std::nullopt, 300.0);
    EXPECT_EQ(layout.context.contentWidth, 1000);
    EXPECT_EQ(layout.context.sizeClass, SizeClass::l);
    EXPECT_EQ(layout.context.padX(), 24);
}

// A screen switch is done within 0.1 s: the fade has what the new screen's
// making and first frame leave of it, and none where a fade would flicker.
TEST(ScreenFade, TheFadeTakesWhatIsLeftOfATenthOfASecond) {
    // The expected fade is 60 less the time already spent, rounded: 12.4 leaves 47.6, so 48. At 30
    // the remaining 30 is still used, but at 31 the 29 left is dropped to 0. A negative time
    // counts as 0, while NaN and infinity give no fade.
    const std::vector<std::pair<double, int>> cases{
        {0, 60},
        {-5, 60},
        {12.4, 48},
        {30, 30},
        {31, 0},
        {120, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [made, fade] : cases) {
        SCOPED_TRACE(made);
        EXPECT_EQ(ScreenFade::milliseconds(made), fade);
    }
}

TEST(RootContent, GateWinsOverSettingsOverOnboardingOverTheFrame) {
    struct Case {
        bool gated;
        Screen::Kind screen;
        RootContent content;
    };
    // The gated rows come with three different screens to show that the gate does not look at the
    // screen. Home and detail stand for the screens that are drawn inside the frame.
    const Case cases[] = {
        {true, Screen::Kind::settings, RootContent::gate},
        {true, Screen::Kind::onboarding, RootContent::gate},
        {true, Screen::Kind::home, RootContent::gate},
        {false, Screen::Kind::settings, RootContent::settings},
        {false, Screen::Kind::onboarding, RootContent::onboarding},
        {false, Screen::Kind::home, RootContent::frame},
        {false, Screen::Kind::detail, RootContent::frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "gated " << c.gated << ", screen " << accessibilityName(c.screen));
        EXPECT_EQ(rootContent(c.gated, c.screen), c.content);
    }
}

TEST(RootLayers, ToastShowsEverywhereButUnderTheEndOfMeetingSheet) {
    struct Case {
        RootContent content;
        bool toast;
        std::optional<SheetKind> sheet;
        bool shows;
    };
    // The end of meeting sheet hides the toast with either argument, 0 or 1, so the rule goes by
    // the sheet's kind. The palette row shows that an open sheet alone does not hide it.
    const Case cases[] = {
        {RootContent::frame, true, std::nullopt, true},
        {RootContent::frame, false, std::nullopt, false},
        {RootContent::frame, true, SheetKind::endOfMeeting(0), false},
        {RootContent::frame, true, SheetKind::endOfMeeting(1), false},
        {RootContent::frame, true, SheetKind::of(SheetKind::Kind::palette), true},
        {RootContent::settings, true, std::nullopt, true},
        // No sheet is drawn over settings, so none can cover its toast.
        {RootContent::settings, true, SheetKind::endOfMeeting(0), true},
        {RootContent::gate, true, std::nullopt, true},
        {RootContent::onboarding, true, std::nullopt, true},
        {RootContent::gate, false, std::nullopt, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "case " << i);
        EXPECT_EQ(showsToast(c.content, c.toast, c.sheet), c.shows);
    }
    // Sheets are drawn over the frame alone, which is why a sheet left set while the settings show
    // must not hide the toast in the table above.
    EXPECT_TRUE(showsSheet(RootContent::frame));
    EXPECT_FALSE(showsSheet(RootContent::settings));
    EXPECT_FALSE(showsSheet(RootContent::gate));
    EXPECT_FALSE(showsSheet(RootContent::onboarding));
}

TEST(RootLayers, EverySheetHasItsNameAndTopPaddingAndOnlyEndOfMeetingIgnoresTheScrim) {
    using K = SheetKind::Kind;
    struct Case {
        K kind;
        const char* name;
        std::optional<double> padding;
    };
    // An empty padding means that the sheet has no top padding of its own, which is different from
    // a padding of 0.
    const Case cases[] = {
        {K::endOfMeeting, "endOfMeeting", std::nullopt},
        {K::newFolder, "newFolder", 130},
        {K::renameFolder, "renameFolder", 130},
        {K::deleteFolder, "deleteFolder", 150},
        {K::glossaryTerm, "glossaryTerm", 110},
        {K::export_, "export", std::nullopt},
        {K::deleteAudio, "deleteAudio", 150},
        {K::deleteMeeting, "deleteMeeting", 150},
        {K::palette, "palette", 70},
        {K::newRecordingFolder, "newRecordingFolder", 130},
        {K::signIn, "signIn", 110},
        {K::glossaryImport, "glossaryImport", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetName(c.kind), c.name);
        EXPECT_EQ(sheetTopPadding(c.kind), c.padding);
        EXPECT_EQ(scrimCloses(SheetKind::of(c.kind)), c.kind != K::endOfMeeting);
    }
}

// Content areas of the smallest window (452 under the menu bar), of a
// short one and of a tall one; the paddings of the import sheet, the term
// sheet and the sheets that place themselves.
TEST(SheetPlacement, ASheetKeepsItsPaddingWhileItFitsThenRisesThenScrolls) {
    // Area, padding and sheet height go in; top, frame height and the scroll flag are what must
    // come out.
    struct Case {
        const char* what;
        double area, padding, sheet;
        double top, frameHeight;
        bool scrolls;
    };
    // An edge of 16 is kept. With 452, 110 and 380 the sheet lacks room, so its top rises to 452 -
    // 16 - 380 = 56. At 520 the top stops at 16 and the frame gets 452 - 32 = 420, so it scrolls.
    // At 420.4 the frame is also 420, but the missing 0.4 is under half a point. A padding of 0
    // leaves nothing to rise by, so the top stays 0 and the frame gets 436.
    const Case cases[] = {
        {"fits below its padding", 852, 60, 500, 60, 500, false},
        {"fits exactly, the edge kept below", 576, 60, 500, 60, 500, false},
        {"less than half a point over does not scroll", 452, 60, 420.4, 16, 420, false},
        {"rises by what it lacks", 452, 110, 380, 56, 380, false},
        {"rises to the edge, then scrolls", 452, 60, 520, 16, 420, true},
        {"no padding: scrolls at once", 452, 0, 600, 0, 436, true},
        {"no padding, fits", 852, 0, 600, 0, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetPlacement placement = SheetPlacement::place(c.area, c.padding, c.sheet);
        EXPECT_DOUBLE_EQ(placement.top, c.top);
        EXPECT_DOUBLE_EQ(placement.frameHeight, c.frameHeight);
        EXPECT_EQ(placement.scrolls, c.scrolls);
    }
    // Room is the area less the padding and the edge of 16: 452 - 60 - 16 = 376. For 50 and 60
    // that would be -26, which must become 0 and not a negative height.
    EXPECT_DOUBLE_EQ(SheetPlacement::room(452, 60), 376);
    EXPECT_DOUBLE_EQ(SheetPlacement::room(852, 0), 836);
    EXPECT_DOUBLE_EQ(SheetPlacement::room(50, 60), 0);
}

TEST(RootLayers, ScreensAreNamedByKindWhateverTheirPayload) {
    using K = Screen::Kind;
    const std::pair<K, const char*> names[] = {
        {K::home, "home"},           {K::live, "live"},
        {K::meetings, "meetings"},   {K::detail, "detail"},
        {K::search, "search"},       {K::ask, "ask"},
        {K::actions, "actions"},     {K::people, "people"},
        {K::templates, "templates"}, {K::templateEditor, "templateEditor"},
        {K::glossary, "glossary"},   {K::onboarding, "onboarding"},
        {K::settings, "settings"},
    };
    for (const auto& [kind, name] : names) EXPECT_EQ(accessibilityName(kind), name);
}

TEST(GlossaryTips, FirstDefinitionWinsEmptyOnesAreDroppedAndSampleModeHasItsOwn) {
    // Terms are matched with their case, so "API" and "api" are two entries. Of the four rows two
    // are left: the second "API" loses to the first, and "SLA" has no definition to show.
    const std::vector<Model::GlossaryTerm> glossary = {
        {.term = "API", .definition = "first"},
        {.term = "API", .definition = "second"},
        {.term = "SLA", .definition = ""},
        {.term = "api", .definition = "lower case"},
    };
    const auto tips = glossaryTips(false, glossary);
    EXPECT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips.at("API"), "first");
    EXPECT_EQ(tips.at("api"), "lower case");
    EXPECT_FALSE(tips.contains("SLA"));
    EXPECT_TRUE(glossaryTips(false, {}).empty());
    // Whatever the sample library's glossary holds.
    const auto sample = glossaryTips(true, glossary);
    // Without this check the comparison below would also pass if both sides were empty.
    EXPECT_FALSE(sample.empty());
    EXPECT_EQ(sample, Model::SampleData::glossaryTips());
}

}  // namespace
}  // namespace OrvoUI::App::RootLayoutCases
