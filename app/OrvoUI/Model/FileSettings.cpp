/*
 * Keeps typed settings in one JSON file through QSettings, with readJson and writeJson as the file
 * format and QVariant types as the meeting point of both sides. A typed getter locks the mutex,
 * reads the QVariant and returns it only when its type fits, so a value of the wrong kind reads
 * like a missing one. A setter changes the values QSettings holds in memory; the file follows on a
 * later turn of the event loop or at sync(). Both routes end in written(), which narrows the
 * file's mode and tells of the first failed write, and which locks the mutex itself, so callers
 * must not hold it.
 */
#include "OrvoUI/Model/Settings.h"

#include "Error/Error.h"
#include "Files/Files.h"

#include <QByteArray>
#include <QEvent>
#include <QIODevice>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

namespace OrvoUI::Model {
namespace {

// JSON has no type for raw bytes, so they are stored as an object with this one member holding
// base64. Files already written depend on the name: under another one their bytes would read back
// as a plain map.
constexpr const char* bytesMember = "$bytes";

// The length is passed along because a string_view need not end in a zero byte.
QString qstring(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Chooses the QVariant types the getters test for, so a change here decides which stored values
// they accept. Null becomes an invalid QVariant, which the typed getters treat as missing.
QVariant variantFromJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            return j.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return QVariant::fromValue<qlonglong>(j.get<std::int64_t>());
        // The parser types 5 as unsigned and -5 as signed. Both must end up as LongLong for
        // integer() to find them; only values above 9223372036854775807 stay ULongLong, which
        // integer() turns down.
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(u));
            return QVariant::fromValue<qulonglong>(u);
        }
        case nlohmann::json::value_t::number_float:
            return j.get<double>();
        case nlohmann::json::value_t::string:
            return qstring(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::array: {
            // ["a", "b"] becomes a QStringList, while ["a", 1] becomes a QVariantList, which
            // stringArray() rejects. An empty array passes this test too and so reads as an empty
            // list of texts.
            if (std::all_of(j.begin(), j.end(), [](const auto& e) { return e.is_string(); })) {
                QStringList list;
                for (const auto& e : j)
                    list.append(qstring(e.template get_ref<const std::string&>()));
                return list;
            }
            QVariantList list;
            for (const auto& e : j) list.append(variantFromJson(e));
            return list;
        }
        case nlohmann::json::value_t::object: {
            // A second member makes it an ordinary map. contains() has to come before the lookup,
            // since operator[] on a const object requires the member to exist.
            if (j.size() == 1 && j.contains(bytesMember) && j[bytesMember].is_string()) {
                const std::string& text = j[bytesMember].get_ref<const std::string&>();
                // Without the abort option Qt would skip characters outside the alphabet and
                // return whatever bytes remained. Text that is not base64 leaves the object to be
                // read as a map below.
                auto decoded = QByteArray::fromBase64Encoding(
                    QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
                if (decoded) return *decoded;
            }
            QVariantMap map;
            for (const auto& [name, value] : j.items())
                map.insert(qstring(name), variantFromJson(value));
            return map;
        }
        default:
            return {};
    }
}

// The inverse of variantFromJson for the types the setters store. A type without a case is written
// as null, so a setter for a new type needs a case here and a matching one in the reader.
nlohmann::ordered_json jsonFromVariant(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            return static_cast<std::int64_t>(v.toLongLong());
        case QMetaType::ULongLong:
            return static_cast<std::uint64_t>(v.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            // JSON has no infinity or NaN; null reads back as no number.
            return v.toDouble();
        case QMetaType::QString:
            return utf8(v.toString());
        case QMetaType::QStringList: {
            auto array = nlohmann::ordered_json::array();
            for (const QString& s : v.toStringList()) array.push_back(utf8(s));
            return array;
        }
        case QMetaType::QByteArray:
            // The double braces make an object with one member, the shape variantFromJson
            // recognises as bytes.
            return {{bytesMember, v.toByteArray().toBase64().toStdString()}};
        case QMetaType::QVariantMap: {
            auto object = nlohmann::ordered_json::object();
            const QVariantMap map = v.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                object[utf8(it.key())] = jsonFromVariant(it.value());
            return object;
        }
        case QMetaType::QVariantList: {
            auto array = nlohmann::ordered_json::array();
            for (const QVariant& e : v.toList()) array.push_back(jsonFromVariant(e));
            return array;
        }
        default:
            return nullptr;
    }
}

// Returning false puts QSettings into FormatError, which the Impl constructor looks for when it
// sets the file aside. Only an object at the top level is accepted, because its members become the
// keys.
bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray data = device.readAll();
    if (data.trimmed().isEmpty()) return true;  // a new, empty file
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value instead of throwing through Qt's code.
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    for (const auto& [key, value] : json.items()) map.insert(qstring(key), variantFromJson(value));
    return true;
}

// Writes the whole map each time, indented by two spaces. A device that takes fewer bytes than
// offered counts as a failed write.
bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    auto object = nlohmann::ordered_json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[utf8(it.key())] = jsonFromVariant(it.value());
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw in the middle of QSettings' write.
    const std::string text =
        object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    return device.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

// The static registers the format once per process, as each registerFormat call would claim
// another of Qt's custom format slots.
QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

// QSettings writes its changes on a later turn of the event loop and keeps
// the outcome in its status alone; this one says when a write failed.
class WatchedSettings final : public QSettings {
  public:
    WatchedSettings(const QString& file, std::function<void()> written)
        : QSettings(file, jsonFormat()), written_(std::move(written)) {}

  protected:
    // The base class does the writing while it handles UpdateRequest, so written_ has to run after
    // it to see the new status and file. A direct sync() does not pass through here, which is why
    // FileSettings::sync calls written() itself.
    bool event(QEvent* event) override {
        const bool update = event->type() == QEvent::UpdateRequest;
        const bool handled = QSettings::event(event);
        if (update) written_();
        return handled;
    }

  private:
    std::function<void()> written_;
};

}  // namespace

struct FileSettings::Impl {
    // The callback captures this, so an Impl must stay at one address, as it does behind the
    // unique_ptr. inOwnFolder runs before QSettings is built, so that the folder exists by the
    // first write.
    explicit Impl(const std::filesystem::path& file)
        : path(file), settings(inOwnFolder(file), [this] { written(); }) {
        keepToOwner();
        // A write goes to a temporary file that then replaces the old one.
        settings.setAtomicSyncRequired(true);
        // QSettings would replace a file it cannot read with the new values
        // alone; the old file is kept beside it instead.
        if (settings.status() == QSettings::FormatError) {
            // Orvo.json becomes Orvo.json.unreadable, replacing an earlier file of that name.
            // setAside is filled only when the rename worked, so a path in it means the old
            // content was moved there.
            std::error_code error;
            const auto kept = std::filesystem::path(file) += ".unreadable";
            std::filesystem::rename(file, kept, error);
            if (!error) setAside = kept;
        }
    }
    std::filesystem::path path;
    std::optional<std::filesystem::path> setAside;
    mutable std::mutex mutex;  // one QSettings object must not be used by two threads at once
    WatchedSettings settings;
    std::function<void(const std::filesystem::path&)> onWriteFailure;
    bool told = false;

    // After a write, with `mutex` free: tells the handler the first time a
    // write failed. QSettings keeps its first error for good, so later
    // writes, failed or not, cannot be told apart.
    // The settings name the user's folders, devices and install id: its
    // folder, when this makes it, and the file are the user's alone, and so
    // are the parents it makes (~/.config itself on a fresh account),
    // whatever the umask. A folder that is there already is left as it is
    // (it may be shared).
    // The file's name for QSettings, once its folder is there.
    static QString inOwnFolder(const std::filesystem::path& file) {
        const std::filesystem::path folder = file.parent_path();
        std::error_code error;
        // A bare file name has no parent folder to make. The error_code overload keeps a failing
        // lookup from throwing; it then counts as a missing folder.
        if (!folder.empty() && !std::filesystem::exists(folder, error)) {
            try {
                platform::files::ensureOwnerOnlyDirectory(folder);
            } catch (const platform::Error&) {
                // The first write then fails, and is told as any failed
                // write is.
            }
        }
        return QString::fromStdString(file.string());
    }

    // A new file is made with the umask's mode; a replacement keeps the
    // mode of the file it replaces, so once the file is the user's alone
    // the later writes need no look at it.
    void keepToOwner() {
        if (ownerOnly) return;
        struct ::stat info {};
        // With no file yet, the flag stays false and the next written() tries again.
        if (::stat(path.c_str(), &info) != 0) return;
        // For mode 0644, 0644 & 077 is 044, so the file is changed to 0644 & 0700 = 0600. A failed
        // chmod also leaves the flag false for another try.
        ownerOnly = (info.st_mode & 077) == 0 || ::chmod(path.c_str(), info.st_mode & 0700) == 0;
    }
    // Atomic because keepToOwner() runs outside the mutex and sync() may be called from several
    // threads.
    std::atomic<bool> ownerOnly{false};

    // The handler is copied under the lock and called after it is released, so it can use these
    // settings without deadlocking on the non-recursive mutex. A file that could not be parsed is
    // not told here; setAside covers that.
    void written() {
        keepToOwner();
        std::function<void(const std::filesystem::path&)> tell;
        {
            std::lock_guard lock(mutex);
            if (told || settings.status() != QSettings::AccessError) return;
            told = true;
            tell = onWriteFailure;
        }
        if (tell) tell(path);
    }

    QVariant value(std::string_view key) const { return settings.value(qstring(key)); }
};

FileSettings::FileSettings(const std::filesystem::path& file)
    : impl_(std::make_unique<Impl>(file)) {}

// Changes still waiting for the event loop would otherwise miss written(). The write failure
// handler can therefore be called from this destructor, so what it captures must still be alive.
FileSettings::~FileSettings() {
    sync();
}

// With the usual Linux defaults this gives ~/.config/Orvo/Orvo.json. The generic location does not
// depend on the application name set in Qt.
std::filesystem::path FileSettings::userFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "Orvo" / "Orvo.json";
}

const std::optional<std::filesystem::path>& FileSettings::setAside() const {
    return impl_->setAside;
}

// Each call builds a new object on the same file, with its own mutex and its own failure report.
std::shared_ptr<FileSettings> FileSettings::user() {
    return std::make_shared<FileSettings>(userFile());
}

// The inner block ends the lock before written() takes the same mutex.
void FileSettings::sync() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->settings.sync();
    }
    impl_->written();
}

// A failure that comes while no handler is set still uses up the single report, so this belongs
// before the first write.
void FileSettings::setWriteFailureHandler(
    std::function<void(const std::filesystem::path&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->onWriteFailure = std::move(handler);
}

// Looks at the key alone: a key holding null or an unexpected type is contained, though the typed
// getters return nothing for it.
bool FileSettings::contains(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->settings.contains(qstring(key));
}

std::vector<std::string> FileSettings::keys() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> out;
    for (const QString& key : impl_->settings.allKeys()) out.push_back(utf8(key));
    // Puts the keys in UTF-8 byte order, which differs from QString's UTF-16 order for some
    // characters.
    std::sort(out.begin(), out.end());
    return out;
}

// The type is tested first because toBool() would also convert numbers and texts.
std::optional<bool> FileSettings::boolean(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// A stored 2.7 gives nothing here, where toLongLong() alone would round it.
std::optional<std::int64_t> FileSettings::integer(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toLongLong();
        default:
            return std::nullopt;
    }
}

// Whole numbers written by setNumber still pass, as 3 is saved as 3.0 and parsed as a float. A 3
// typed into the file by hand is an integer and gives nothing.
std::optional<double> FileSettings::number(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toDouble();
        default:
            return std::nullopt;
    }
}

std::optional<std::string> FileSettings::string(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return utf8(v.toString());
}

std::optional<std::vector<std::string>> FileSettings::stringArray(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QStringList) return std::nullopt;
    std::vector<std::string> out;
    for (const QString& s : v.toStringList()) out.push_back(utf8(s));
    return out;
}

std::optional<std::vector<std::uint8_t>> FileSettings::bytes(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray data = v.toByteArray();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// More lenient than number(): {"a": 1, "b": 2.5} reads as 1.0 and 2.5. One value of another kind,
// including the null that NaN is saved as, makes the whole map unreadable.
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
            case QMetaType::ULongLong:
                out[utf8(it.key())] = it.value().toDouble();
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<std::map<std::string, std::vector<std::string>>> FileSettings::stringListMap(
    std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    const QVariant v = impl_->value(key);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    std::map<std::string, std::vector<std::string>> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only an array of texts reads as a list; one value of another kind
        // makes the whole map unreadable.
        if (it.value().typeId() != QMetaType::QStringList) return std::nullopt;
        // Creating the entry before the loop keeps a name whose list is empty.
        std::vector<std::string>& list = out[utf8(it.key())];
        for (const QString& s : it.value().toStringList()) list.push_back(utf8(s));
    }
    return out;
}

// The map is converted before locking, so other threads wait only for the setValue call.
void FileSettings::setStringListMap(std::string_view key,
                                    const std::map<std::string, std::vector<std::string>>& value) {
    QVariantMap map;
    for (const auto& [name, texts] : value) {
        QStringList list;
        for (const std::string& s : texts) list.append(qstring(s));
        map.insert(qstring(name), list);
    }
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), map);
}

void FileSettings::setNumberMap(std::string_view key, const std::map<std::string, double>& value) {
    QVariantMap map;
    for (const auto& [name, number] : value) map.insert(qstring(name), number);
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), map);
}

// Copies the bytes with an explicit length, so zero bytes inside them are kept.
void FileSettings::setBytes(std::string_view key, std::span<const std::uint8_t> value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), QByteArray(reinterpret_cast<const char*>(value.data()),
                                                      static_cast<qsizetype>(value.size())));
}

void FileSettings::setBoolean(std::string_view key, bool value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), value);
}

void FileSettings::setInteger(std::string_view key, std::int64_t value) {
    std::lock_guard lock(impl_->mutex);
    // The cast fixes the type as LongLong. On 64-bit Linux std::int64_t is long, a separate Qt
    // type that neither integer() nor jsonFromVariant has a case for.
    impl_->settings.setValue(qstring(key), QVariant::fromValue<qlonglong>(value));
}

void FileSettings::setNumber(std::string_view key, double value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), value);
}

void FileSettings::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(impl_->mutex);
    impl_->settings.setValue(qstring(key), qstring(value));
}

void FileSettings::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    std::lock_guard lock(impl_->mutex);
    QStringList list;
    for (const std::string& s : value) list.append(qstring(s));
    impl_->settings.setValue(qstring(key), list);
}

// QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
void FileSettings::remove(std::string_view key) {
    // QSettings reads an empty key as "every key".
    if (key.empty()) return;
    std::lock_guard lock(impl_->mutex);
    impl_->settings.remove(qstring(key));
}

}  // namespace OrvoUI::Model
