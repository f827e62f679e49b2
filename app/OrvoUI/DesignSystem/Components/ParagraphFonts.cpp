#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"

#include "OrvoUI/DesignSystem/Components/ComponentRules.h"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace OrvoUI::DesignSystem {

namespace {

struct Key {
    double size;
    int weight;
    bool monospaced;

    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
        const std::size_t h = std::hash<double>{}(key.size);
        return h ^ (std::hash<int>{}(key.weight) << 1) ^ (key.monospaced ? 0x9e3779b9u : 0u);
    }
};

// Nodes of an unordered map stay where they are as it grows, so a returned
// reference lives as long as the process.
std::unordered_map<Key, ParagraphFont, KeyHash>& cache() {
    static std::unordered_map<Key, ParagraphFont, KeyHash> fonts;
    return fonts;
}

// A painted item paints on the scene graph's render thread, while layout
// asks on the main thread.
std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

const ParagraphFont& lookUp(const Key& key) {
    const std::lock_guard<std::mutex> lock(cacheMutex());
    auto& fonts = cache();
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    const QFont font = ComponentRules::font(key.monospaced, key.size, key.weight);
    return fonts.emplace(key, ParagraphFont{font, QFontMetricsF(font)}).first->second;
}

}  // namespace

const ParagraphFont& ParagraphFonts::text(double size) {
    return lookUp({size, QFont::Normal, false});
}

const ParagraphFont& ParagraphFonts::mono(double size, QFont::Weight weight) {
    return lookUp({size, weight, true});
}

std::size_t ParagraphFonts::count() {
    const std::lock_guard<std::mutex> lock(cacheMutex());
    return cache().size();
}

}  // namespace OrvoUI::DesignSystem
