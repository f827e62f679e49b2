#pragma once
// The key-value settings store the analytics keep their consent, install id,
// first-launch flag and run marker in. The app backs it with its settings;
// tests use the in-memory store.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace OrvoAnalytics {

using SettingValue = std::variant<bool, std::int64_t, double, std::string>;

// Implementations must be safe to use from any thread.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<SettingValue> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, SettingValue value) = 0;
    virtual void removeValue(std::string_view key) = 0;
};

class InMemorySettingsStore final : public SettingsStore {
  public:
    std::optional<SettingValue> value(std::string_view key) const override;
    void setValue(std::string_view key, SettingValue value) override;
    void removeValue(std::string_view key) override;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, SettingValue, std::less<>> values_;
};

}  // namespace OrvoAnalytics
