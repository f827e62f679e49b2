#include "OrvoUI/Model/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>

namespace OrvoUI::Model {
namespace {

QString qstring(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace

struct FileSettings::Impl {
    explicit Impl(QSettings* s) : settings(s) {}
    mutable std::mutex mutex;  // one QSettings object must not be used by two threads at once
    std::unique_ptr<QSettings> settings;

    QVariant value(std::string_view key) const { return settings->value(qstring(key)); }
};

FileSettings::FileSettings()
    : impl_(std::make_unique<Impl>(
          new QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvo", "Orvo"))) {}

FileSettings::FileSettings(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>(
          new QSettings(QString::fromStdString(file.string()), QSettings::IniFormat))) {}

FileSettings::~FileSettings() {
    sync();
}

std::shared_ptr<FileSettings> FileSettings::user() {
    return std::shared_ptr<FileSettings>(new FileSettings());
}

void FileSettings::sync() {
    std::lock_guard lock(impl_->mutex);
    impl_->settings->sync();
}

bool FileSettings::contains(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->settings->contains(qstring(key));
}

std::optional<bool> FileSettings::boolean(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::QString: {
            // What the file gives back for a Boolean written by this store.
            const QString s = v.toString();
            if (s == QLatin1String("true")) return true;
            if (s == QLatin1String("false")) return false;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::string> FileSettings::string(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    switch (v.typeId()) {
        case QMetaType::QString:
            return utf8(v.toString());
        case QMetaType::Bool:
            // Reads the same before and after the file is read back.
            return std::string(v.toBool() ? "true" : "false");
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<std::string>> FileSettings::stringArray(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->settings->contains(qstring(key))) return std::nullopt;
    const QVariant v = impl_->value(key);
    std::vector<std::string> out;
    switch (v.typeId()) {
        case QMetaType::QStringList:
            for (const QString& s : v.toStringList()) out.push_back(utf8(s));
            return out;
        case QMetaType::QString:
            // The file keeps a one-element list as a plain text.
            out.push_back(utf8(v.toString()));
            return out;
        case QMetaType::UnknownType:
            // An empty list is kept as an invalid value.
            return out;
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> FileSettings::bytes(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray data = v.toByteArray();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::optional<std::map<std::string, double>> FileSettings::numberMap(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    std::map<std::string, double> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        switch (it.value().typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
                out[utf8(it.key())] = it.value().toDouble();
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

void FileSettings::setNumberMap(std::string_view key, const std::map<std::string, double>& value) {
    QVariantMap map;
    for (const auto& [name, number] : value) map.insert(qstring(name), number);
    std::lock_guard lock(impl_->mutex);
    impl_->settings->setValue(qstring(key), map);
}

void FileSettings::setBytes(std::string_view key, std::span<const std::uint8_t> value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings->setValue(qstring(key), QByteArray(reinterpret_cast<const char*>(value.data()),
                                                       static_cast<qsizetype>(value.size())));
}

void FileSettings::setBoolean(std::string_view key, bool value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings->setValue(qstring(key), value);
}

void FileSettings::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings->setValue(qstring(key), qstring(value));
}

void FileSettings::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    std::lock_guard lock(impl_->mutex);
    QStringList list;
    for (const std::string& s : value) list.append(qstring(s));
    impl_->settings->setValue(qstring(key), list);
}

void FileSettings::remove(std::string_view key) {
    // QSettings reads an empty key as "every key".
    if (key.empty()) return;
    std::lock_guard lock(impl_->mutex);
    impl_->settings->remove(qstring(key));
}

}  // namespace OrvoUI::Model
