#pragma once
// What the app's own views drag to each other: a list of strings under one
// of the private types, sealed with a token this process makes once, so a
// drop target takes only what came from this very process. Plain text and
// payloads from another process are refused.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace OrvoUI::DesignSystem::DragPayload {

inline constexpr std::string_view meetingType = "application/x-orvo-meeting";
inline constexpr std::string_view linesType = "application/x-orvo-lines";
inline constexpr std::string_view speakerType = "application/x-orvo-speaker";
inline constexpr std::string_view actionItemType = "application/x-orvo-action-item";
inline constexpr std::array<std::string_view, 4> types{meetingType, linesType, speakerType,
                                                       actionItemType};
// Larger payloads are refused unread.
inline constexpr std::size_t maxBytes = 1024 * 1024;

bool isPrivateType(const QString& type);
// This process's token.
const QString& token();

// JSON of the token and the strings.
QByteArray encode(const QStringList& strings);
QByteArray encode(const QStringList& strings, const QString& token);
// The strings of a payload under one of the private types, or nothing for
// another type, an empty or oversized payload, malformed JSON, no strings,
// or a token other than `expectedToken`.
std::optional<QStringList> decode(const QString& type, const QByteArray& data);
std::optional<QStringList> decode(const QString& type, const QByteArray& data,
                                  const QString& expectedToken);

}  // namespace OrvoUI::DesignSystem::DragPayload
