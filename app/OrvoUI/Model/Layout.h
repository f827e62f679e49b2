#pragma once
// The window's layout vocabulary: five width classes, three height classes,
// the three ways the sidebar shows, and the context that bundles a window's
// size with its classes and the width left for content. Views branch on the
// context the root view hands down instead of measuring the window; the
// application model's sidebar and panel rules take the classes. Plain values.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct LayoutSize {
    double width = 0;
    double height = 0;

    bool operator==(const LayoutSize&) const = default;
};

// Ordered by width; the raw value is the case's number.
enum class SizeClass { xs = 0, s = 1, m = 2, l = 3, xl = 4 };

inline constexpr std::array<SizeClass, 5> allSizeClasses = {
    SizeClass::xs, SizeClass::s, SizeClass::m, SizeClass::l, SizeClass::xl};

// Below 700 is xs, below 960 s, below 1280 m, below 1680 l; wider, and a
// width that is not a number, is xl.
SizeClass sizeClass(double width);
constexpr int rawValue(SizeClass sizeClass) {
    return static_cast<int>(sizeClass);
}
std::optional<SizeClass> sizeClassFromRawValue(int raw);
// "XS" ... "XL": the suffix of per-class settings keys and the class names
// the screenshot renderer takes.
std::string_view label(SizeClass sizeClass);
// The horizontal page padding of a screen.
double padX(SizeClass sizeClass);
// The window size screenshots of the class are rendered at.
LayoutSize sampleSize(SizeClass sizeClass);

enum class HeightClass { short_, regular, tall };

// Below 600 is short, 900 and more tall, anything else regular.
HeightClass heightClass(double height);

enum class SidebarMode { full, rail, hidden };

// In xs and s: full while the sidebar floats, else hidden (a choice is not
// consulted there). Wider: the user's choice, else rail in m and full in l
// and xl.
SidebarMode sidebarMode(SizeClass sizeClass, bool floating, std::optional<SidebarMode> chosen);

struct LayoutContext {
    LayoutSize size{1100, 780};
    SizeClass sizeClass = SizeClass::m;
    HeightClass heightClass = HeightClass::regular;
    double contentWidth = 1100;

    // The context of a window of 1100 x 780, which views see until the root
    // view writes its window's.
    LayoutContext() = default;
    // The classes follow the window's size, never the content width, which
    // is the window's width when not given.
    explicit LayoutContext(LayoutSize size, std::optional<double> contentWidth = std::nullopt);

    bool isShort() const { return heightClass == HeightClass::short_; }
    double padX() const { return Model::padX(sizeClass); }
    bool atLeastS() const { return sizeClass >= SizeClass::s; }
    bool atLeastM() const { return sizeClass >= SizeClass::m; }
    bool atLeastL() const { return sizeClass >= SizeClass::l; }
    bool atMostS() const { return sizeClass <= SizeClass::s; }
    bool atMostM() const { return sizeClass <= SizeClass::m; }

    // One width per weight, in order: the total less the spacings, shared by
    // weight and rounded down to whole points. Weights whose sum is not a
    // positive finite number share nothing: every width is 0.
    static std::vector<double> columns(const std::vector<double>& weights, double total,
                                       double spacing);

    bool operator==(const LayoutContext&) const = default;
};

}  // namespace OrvoUI::Model
