/*
 * Checks the two value types behind dragging. DragPayload packs strings with a token of this
 * process into JSON bytes, and decode gives them back only if the type, the token, the size and
 * the shape all fit. SegmentDropTarget remembers which segment a drag is over from a stream of
 * enter and leave events.
 */
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/SegmentDropTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(DragPayload, RoundTripsEveryTypeWithOneAndSeveralStrings) {
    // The second list holds an empty string, letters outside ASCII and quotation marks, which have
    // to survive both UTF-8 and JSON escaping.
    const std::vector<QStringList> lists{
        {QStringLiteral("line-1")},
        {QStringLiteral("a"), QStringLiteral(""), QStringLiteral("ünï \"code\"")}};
    for (std::string_view type : DragPayload::types) {
        // The length is passed along because a string_view does not promise a terminating null.
        const QString name = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
        for (const QStringList& strings : lists) {
            EXPECT_EQ(DragPayload::decode(name, DragPayload::encode(strings)), strings)
                << name.toStdString();
        }
    }
    EXPECT_FALSE(DragPayload::token().isEmpty());
    // The token has to stay the same within a process, or a payload could not be decoded after it
    // was encoded.
    EXPECT_EQ(DragPayload::token(), DragPayload::token());
}

TEST(DragPayload, RefusesWhatDidNotComeFromThisProcess) {
    const QString lines = QString::fromUtf8(DragPayload::linesType.data());
    const QByteArray good = DragPayload::encode({QStringLiteral("x")});
    // The letters alone fill the limit, so the JSON around them pushes the payload over it.
    QByteArray oversized = DragPayload::encode({QString(DragPayload::maxBytes, QChar('a'))});
    struct Case {
        const char* name;
        QString type;
        QByteArray data;
    };
    // Each row departs from a good payload in one respect, so that respect is what refuses it. The
    // row with a number among the strings therefore splices in the real token, and the truncated
    // JSON loses just its last byte.
    const std::vector<Case> cases{
        {"another token", lines,
         DragPayload::encode({QStringLiteral("x")}, QStringLiteral("other"))},
        {"empty token", lines, DragPayload::encode({QStringLiteral("x")}, QString())},
        {"missing token", lines, QByteArray(R"({"strings":["x"]})")},
        {"token not a string", lines, QByteArray(R"({"token":1,"strings":["x"]})")},
        {"plain text", QStringLiteral("text/plain"), good},
        {"another private-looking type", QStringLiteral("application/x-orvo-other"), good},
        {"empty payload", lines, QByteArray()},
        {"no strings", lines, DragPayload::encode({})},
        {"strings not strings", lines,
         QByteArray(R"({"token":")") + DragPayload::token().toUtf8() + R"(","strings":[1]})"},
        {"over 1 MiB", lines, oversized},
        {"malformed JSON", lines, good.left(good.size() - 1)},
        {"not an object", lines, QByteArray("[\"x\"]")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragPayload::decode(c.type, c.data), std::nullopt) << c.name;
    }
    EXPECT_GT(static_cast<std::size_t>(oversized.size()), DragPayload::maxBytes);
}

TEST(SegmentDropTarget, LeaveClearsOnlyItsOwnSegment) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, int>> events;  // enter?, segment
        std::optional<int> target;
    };
    // Entering a new segment may be reported before leaving the old one. In the second row the
    // late leave of 0 must not clear the target, which is 1 by then.
    const std::vector<Case> cases{
        {"enter 0, leave 0", {{true, 0}, {false, 0}}, std::nullopt},
        {"enter 0, then enter 1 before leave 0", {{true, 0}, {true, 1}, {false, 0}}, 1},
        {"leave 0 then enter 1", {{true, 0}, {false, 0}, {true, 1}}, 1},
        {"leave of a segment never entered", {{true, 2}, {false, 3}}, 2},
        {"leave with nothing entered", {{false, 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SegmentDropTarget target;
        for (const auto& [enter, segment] : c.events) {
            enter ? target.enter(segment) : target.leave(segment);
        }
        EXPECT_EQ(target.target(), c.target) << c.name;
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
