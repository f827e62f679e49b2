// The folder picker: how a portal response reads (chosen with its URIs,
// cancelled, failed), the options a folder choice asks with, how the window
// it belongs to is named, no bus as no
// portal, and the scripted stand-in answering later and never a caller
// that is gone.

#include "OrvoUI/App/Picker.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace OrvoUI::App {
namespace {

// The same two URIs go in with every response code, so the cases for 1 and 2 show that the code
// alone decides: their URIs are dropped, not passed on with a cancelled or failed outcome.
TEST(PortalPicker, AResponseReadsAsChosenCancelledOrUnavailable) {
    const QVariantMap results{
        {QStringLiteral("uris"), QStringList{QStringLiteral("file:///home/me/Documents"),
                                             QStringLiteral("file:///home/me/My%20Work")}}};
    struct Case {
        uint response;
        PickOutcome::Kind kind;
        std::size_t urls;
    };
    const std::vector<Case> cases = {
        {0, PickOutcome::Kind::chosen, 2},
        {1, PickOutcome::Kind::cancelled, 0},
        {2, PickOutcome::Kind::unavailable, 0},
    };
    for (const Case& c : cases) {
        const PickOutcome outcome = PortalPicker::outcome(c.response, results);
        EXPECT_EQ(outcome.kind, c.kind) << c.response;
        EXPECT_EQ(outcome.urls.size(), c.urls) << c.response;
    }
    const PickOutcome chosen = PortalPicker::outcome(0, results);
    // The URI's percent escape is decoded on the way to a local path, so "My%20Work" comes out as
    // "My Work", and the second URI stays second.
    EXPECT_EQ(chosen.urls[1].toLocalFile(), QStringLiteral("/home/me/My Work"));
    // A response of 0 without a "uris" entry gives an empty list.
    EXPECT_TRUE(PortalPicker::outcome(0, {}).urls.empty());
}

TEST(PortalPicker, AFolderChoiceAsksForSeveralFoldersUnderItsLabel) {
    const QVariantMap options =
        PortalPicker::folderOptions(QStringLiteral("Allow"), QStringLiteral("orvo1"));
    EXPECT_EQ(options.value("directory"), QVariant(true));
    EXPECT_EQ(options.value("multiple"), QVariant(true));
    EXPECT_EQ(options.value("accept_label"), QVariant(QStringLiteral("Allow")));
    EXPECT_EQ(options.value("handle_token"), QVariant(QStringLiteral("orvo1")));
}

TEST(PortalPicker, TheDialogsWindowIsNamedAsThePortalReadsIt) {
    struct Case {
        const char* platform;
        WId window;
        const char* handle;
    };
    // On xcb the handle is "x11:" and the window's id in lower-case hex without "0x". An id of 0,
    // or another platform, gives an empty handle.
    for (const Case& c : {Case{"xcb", 0x1a0002b, "x11:1a0002b"}, Case{"xcb", 0, ""},
                          Case{"wayland", 0x1a0002b, ""}, Case{"offscreen", 7, ""}}) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(PortalPicker::parentWindowHandle(QString::fromUtf8(c.platform), c.window),
                  QString::fromUtf8(c.handle));
    }
}

TEST(PortalPicker, WithoutABusThereIsNoPortal) {
    PortalPicker picker(QStringLiteral("orvo-no-such-connection"));
    QObject context;
    std::optional<PickOutcome> got;
    picker.pickFolders("Folders", "Allow", &context, [&](PickOutcome outcome) { got = outcome; });
    // No event loop runs between the call and this check, so the answer has to arrive before
    // pickFolders returns.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, PickOutcome::Kind::unavailable);
}

TEST(ScriptedPicker, AnswersInOrderAndNeverACallerThatIsGone) {
    ScriptedPicker picker;
    std::vector<int> answered;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    picker.pickFolders("Folders", "Allow", gone.get(), [&](PickOutcome) { answered.push_back(1); });
    picker.pickFolders("Folders", "Allow", &kept, [&](PickOutcome) { answered.push_back(2); });
    EXPECT_EQ(picker.waiting(), 2);
    // The context is destroyed while its request still waits, before either answer is given.
    gone.reset();
    // The first answer is used up by the request whose caller is gone: it returns true but runs no
    // callback. The second reaches `kept`, and the third finds nothing waiting.
    EXPECT_TRUE(picker.answer({PickOutcome::Kind::cancelled, {}}));
    EXPECT_TRUE(picker.answer({PickOutcome::Kind::cancelled, {}}));
    EXPECT_FALSE(picker.answer({PickOutcome::Kind::cancelled, {}}));
    EXPECT_EQ(answered, std::vector<int>{2});
}

}  // namespace
}  // namespace OrvoUI::App
