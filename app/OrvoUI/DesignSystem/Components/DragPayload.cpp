/*
 * Packs strings into compact JSON beside a token, and unpacks them only when the type is private
 * and the token matches. The short forms of encode and decode pass token() to the full ones.
 * decode checks type and size before it parses, then the token, then the list.
 */
#include "DragPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUuid>

#include <algorithm>

namespace OrvoUI::DesignSystem::DragPayload {

bool isPrivateType(const QString& type) {
    const QByteArray bytes = type.toUtf8();
    const std::string_view name(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return std::find(types.begin(), types.end(), name) != types.end();
}

const QString& token() {
    // Made on the first call and kept while the process lives, so encode and decode agree on it; a
    // payload from an earlier run no longer decodes.
    static const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return value;
}

QByteArray encode(const QStringList& strings) {
    return encode(strings, token());
}

QByteArray encode(const QStringList& strings, const QString& sealedWith) {
    QJsonObject object;
    object.insert(QStringLiteral("token"), sealedWith);
    object.insert(QStringLiteral("strings"), QJsonArray::fromStringList(strings));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> decode(const QString& type, const QByteArray& data) {
    return decode(type, data, token());
}

std::optional<QStringList> decode(const QString& type, const QByteArray& data,
                                  const QString& expectedToken) {
    // A payload of exactly maxBytes (1,048,576 bytes) still passes; one byte more is refused
    // before the parser runs.
    if (!isPrivateType(type) || data.isEmpty() ||
        static_cast<std::size_t>(data.size()) > maxBytes) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue sealedWith = object.value(QStringLiteral("token"));
    // An empty expected token matches nothing, not even a payload whose own token is empty.
    if (!sealedWith.isString() || expectedToken.isEmpty() ||
        sealedWith.toString() != expectedToken) {
        return std::nullopt;
    }
    const QJsonValue list = object.value(QStringLiteral("strings"));
    if (!list.isArray()) return std::nullopt;
    QStringList strings;
    for (const QJsonValue& entry : list.toArray()) {
        // One entry that is no string refuses the whole payload: ["a", 1] gives nothing, not "a".
        if (!entry.isString()) return std::nullopt;
        strings.append(entry.toString());
    }
    if (strings.isEmpty()) return std::nullopt;
    return strings;
}

}  // namespace OrvoUI::DesignSystem::DragPayload
