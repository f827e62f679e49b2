/*
 * Keeps settings in a map in memory, with one mutex held for the whole of each operation so that
 * calls from several threads do not interleave.
 */
#include "OrvoAnalytics/SettingsStore.h"

namespace OrvoAnalytics {

std::optional<SettingValue> InMemorySettingsStore::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // Returns a copy, which stays valid when another thread changes the entry.
    return found->second;
}

void InMemorySettingsStore::setValue(std::string_view key, SettingValue value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void InMemorySettingsStore::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

}  // namespace OrvoAnalytics
