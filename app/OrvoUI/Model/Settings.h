#pragma once
// The app's typed settings: values kept under fixed keys between runs. The
// QSettings-backed store serves the app, the in-memory one tests.

#include <cstdint>
#include <filesystem>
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
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual std::optional<std::vector<std::string>> stringArray(std::string_view key) const = 0;
    virtual std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const = 0;
    // A map of texts to numbers; nothing when any value is not a number.
    virtual std::optional<std::map<std::string, double>> numberMap(std::string_view key) const = 0;

    virtual void setBoolean(std::string_view key, bool value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void setStringArray(std::string_view key, const std::vector<std::string>& value) = 0;
    virtual void setBytes(std::string_view key, std::span<const std::uint8_t> value) = 0;
    virtual void setNumberMap(std::string_view key, const std::map<std::string, double>& value) = 0;
    virtual void remove(std::string_view key) = 0;
};

class MemorySettings final : public Settings {
  public:
    using Value = std::variant<bool, std::string, std::vector<std::string>,
                               std::vector<std::uint8_t>, std::map<std::string, double>>;

    bool contains(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override;
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override;

    void setBoolean(std::string_view key, bool value) override;
    void setString(std::string_view key, std::string_view value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override;
    void remove(std::string_view key) override;

  private:
    const Value* find(std::string_view key) const;
    std::map<std::string, Value, std::less<>> values_;
};

// Settings in a QSettings file (INI format). The file keeps text only, so a
// Boolean reads back from the texts "true" and "false" that it writes, and a
// one-element text array reads back from a plain text. Bytes are kept in
// Qt's @ByteArray(...) form and read back only from it; a number map in
// Qt's @Variant(...) form of a map.
class FileSettings final : public Settings {
  public:
    // The user's settings file of the app (QSettings' default location for
    // the organisation and application names set on the process).
    static std::shared_ptr<FileSettings> user();
    explicit FileSettings(const std::filesystem::path& file);
    ~FileSettings() override;
    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;

    bool contains(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override;
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override;
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override;

    void setBoolean(std::string_view key, bool value) override;
    void setString(std::string_view key, std::string_view value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override;
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override;
    void remove(std::string_view key) override;

    // Writes pending changes to disk (also done on destruction).
    void sync();

  private:
    struct Impl;
    FileSettings();
    std::unique_ptr<Impl> impl_;
};

}  // namespace OrvoUI::Model
