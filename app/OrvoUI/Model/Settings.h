#pragma once
// The app's typed settings: values kept under fixed keys between runs. The
// file-backed store serves the app, the in-memory one tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OrvoUI::Model {

// Readers answer only for a value stored with the asked type; everything
// else (missing, another type) reads as nothing, and each preference falls
// back to its default.
class Settings {
  public:
    virtual ~Settings() = default;

    virtual bool contains(std::string_view key) const = 0;
    virtual std::optional<bool> boolean(std::string_view key) const = 0;
    virtual std::optional<std::int64_t> integer(std::string_view key) const = 0;
    virtual std::optional<double> number(std::string_view key) const = 0;
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual std::optional<std::vector<std::string>> stringArray(std::string_view key) const = 0;
    virtual std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const = 0;
    // A map of texts to numbers; nothing when any value is not a number.
    virtual std::optional<std::map<std::string, double>> numberMap(std::string_view key) const = 0;
    // A map of texts to lists of texts; nothing when any value is not a list
    // of texts. A store without it reads nothing and keeps nothing.
    virtual std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(
        std::string_view key) const;

    virtual void setBoolean(std::string_view key, bool value) = 0;
    virtual void setInteger(std::string_view key, std::int64_t value) = 0;
    virtual void setNumber(std::string_view key, double value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void setStringArray(std::string_view key, const std::vector<std::string>& value) = 0;
    virtual void setBytes(std::string_view key, std::span<const std::uint8_t> value) = 0;
    virtual void setNumberMap(std::string_view key, const std::map<std::string, double>& value) = 0;
    virtual void setStringListMap(std::string_view key,
                                  const std::map<std::string, std::vector<std::string>>& value);
    virtual void remove(std::string_view key) = 0;
    // Every stored key, in ascending order.
    virtual std::vector<std::string> keys() const = 0;
};

class MemorySettings final : public Settings {
  public:
    using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>,
                               std::vector<std::uint8_t>, std::map<std::string, double>,
                               std::map<std::string, std::vector<std::string>>>;

    bool contains(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<std::int64_t> integer(std::string_view key) const override;
    std::optional<double> number(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override;
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override;
    std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(
        std::string_view key) const override;

    void setBoolean(std::string_view key, bool value) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    void setNumber(std::string_view key, double value) override;
    void setString(std::string_view key, std::string_view value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override;
    void setStringListMap(std::string_view key,
                          const std::map<std::string, std::vector<std::string>>& value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

  private:
    const Value* find(std::string_view key) const;
    std::map<std::string, Value, std::less<>> values_;
};

// Settings in a JSON file read and written through QSettings: one object
// whose members are the keys. JSON keeps each value's type, so a Boolean, an
// integer (a JSON integer), a double (always written with a fraction or an
// exponent), a text, a text array, a number map and a map of text arrays
// read back as what was stored. Bytes, which JSON lacks, are an object holding only the member
// "$bytes" with their Base64 text. The file is replaced whole on each write,
// never left half-written.
class FileSettings final : public Settings {
  public:
    // The user's settings file of the app: Orvo/Orvo.json in the XDG config
    // folder.
    static std::shared_ptr<FileSettings> user();
    static std::filesystem::path userFile();
    explicit FileSettings(const std::filesystem::path& file);
    ~FileSettings() override;
    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;

    bool contains(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<std::int64_t> integer(std::string_view key) const override;
    std::optional<double> number(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override;
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override;
    std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(
        std::string_view key) const override;

    void setBoolean(std::string_view key, bool value) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    void setNumber(std::string_view key, double value) override;
    void setString(std::string_view key, std::string_view value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override;
    void setStringListMap(std::string_view key,
                          const std::map<std::string, std::vector<std::string>>& value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

    // Writes pending changes to disk (also done on destruction).
    void sync();

    // Told once, with the file's path, the first time the file could not
    // be written (a read-only or full disk, a file in the folder's place):
    // the values in memory still hold for this run. Called on the thread
    // that wrote, which for the event loop's own writes is the thread this
    // store was made on.
    void setWriteFailureHandler(std::function<void(const std::filesystem::path&)> handler);

    // Where a file that could not be read was moved when this store opened
    // it (its name and ".unreadable", beside it): the store then starts
    // from the defaults. None when the file was read or was not there.
    const std::optional<std::filesystem::path>& setAside() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace OrvoUI::Model
