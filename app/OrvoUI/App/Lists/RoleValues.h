#pragma once
// The QML values of record fields, as the record list models' roles give
// them (RecordListModel.h): texts as QString (a bridge's own QString as it
// is), texts as a QStringList, an
// absent text or number as a value a typed required property accepts, and a
// list of value types as itself.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::App {

inline QVariant roleValue(const std::string& text) {
    return QString::fromStdString(text);
}
inline QVariant roleValue(const QString& text) {
    return text;
}
inline QVariant roleValue(bool value) {
    return value;
}
inline QVariant roleValue(std::int64_t value) {
    return static_cast<qint64>(value);
}
inline QVariant roleValue(int value) {
    return value;
}
inline QVariant roleValue(double value) {
    return value;
}
inline QVariant roleValue(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
    return list;
}
// An absent text is the empty text and an absent number -1, so that a
// delegate's typed required property always receives a value.
inline QVariant roleValue(const std::optional<std::string>& text) {
    return QString::fromStdString(text.value_or(std::string{}));
}
inline QVariant roleValue(const std::optional<double>& value) {
    return value.value_or(-1.0);
}
inline QVariant roleValue(const QVariantList& values) {
    return values;
}
// A list of value types, which a delegate reads as a typed list.
template <class Value>
QVariant roleValue(const QList<Value>& values) {
    return QVariant::fromValue(values);
}

}  // namespace OrvoUI::App
