/*
 * Sorts window sizes into width and height classes and answers questions about a class from one
 * constant table. LayoutContext takes both classes once, in its constructor, so assigning its size
 * field later leaves them as they were. The column helper uses no state and shares out whatever
 * width it is given.
 */
#include "OrvoUI/Model/Layout.h"

#include <cmath>
#include <numeric>

namespace OrvoUI::Model {

namespace {

struct SizeClassFacts {
    std::string_view label;
    double padX;
    LayoutSize sampleSize;
};

// Indexed by the class's raw value, so the rows must stand in the order of the enum: row 2 is m. A
// new class needs its row at the same position here.
constexpr SizeClassFacts sizeClassFacts[] = {
    {"XS", 16, {560, 720}}, {"S", 16, {760, 820}},    {"M", 20, {1100, 780}},
    {"L", 24, {1440, 880}}, {"XL", 24, {1920, 1080}},
};

const SizeClassFacts& facts(SizeClass sizeClass) {
    return sizeClassFacts[rawValue(sizeClass)];
}

}  // namespace

SizeClass sizeClass(double width) {
    // Written as "below" tests, so a width that is not a number falls
    // through to the widest class.
    if (width < 700) return SizeClass::xs;
    if (width < 960) return SizeClass::s;
    if (width < 1280) return SizeClass::m;
    if (width < 1680) return SizeClass::l;
    return SizeClass::xl;
}

std::optional<SizeClass> sizeClassFromRawValue(int raw) {
    // Checked before indexing: 4 gives xl, while -1 and 5 give no class.
    if (raw < 0 || raw >= static_cast<int>(allSizeClasses.size())) return std::nullopt;
    return allSizeClasses[raw];
}

std::string_view label(SizeClass sizeClass) {
    return facts(sizeClass).label;
}

double padX(SizeClass sizeClass) {
    return facts(sizeClass).padX;
}

LayoutSize sampleSize(SizeClass sizeClass) {
    return facts(sizeClass).sampleSize;
}

SidebarMode sidebarMode(SizeClass sizeClass, bool floating, std::optional<SidebarMode> chosen) {
    // Relies on the enum being ordered by width, so this covers xs and s.
    if (sizeClass <= SizeClass::s) return floating ? SidebarMode::full : SidebarMode::hidden;
    if (chosen) return *chosen;
    return sizeClass == SizeClass::m ? SidebarMode::rail : SidebarMode::full;
}

HeightClass heightClass(double height) {
    if (height < 600) return HeightClass::short_;
    if (height >= 900) return HeightClass::tall;
    return HeightClass::regular;
}

// Model:: is needed to reach the two free functions, which the members of the same names hide
// here.
LayoutContext::LayoutContext(LayoutSize size, std::optional<double> contentWidth)
    : size(size),
      sizeClass(Model::sizeClass(size.width)),
      heightClass(Model::heightClass(size.height)),
      contentWidth(contentWidth.value_or(size.width)) {}

std::vector<double> LayoutContext::columns(const std::vector<double>& weights, double total,
                                           double spacing) {
    std::vector<double> widths(weights.size(), 0);
    // Returning early also keeps size() - 1 below from wrapping round on an unsigned zero.
    if (weights.empty()) return widths;
    double available = total - spacing * static_cast<double>(weights.size() - 1);
    if (!(available > 0)) available = 0;  // NaN too
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    // A zero, negative or non-finite sum would give infinite or undefined
    // shares.
    if (!(sum > 0) || !std::isfinite(sum) || !std::isfinite(available)) return widths;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Weights 1 and 2 in a total of 310 with spacing 10 share 300 as 100 and 200. Rounding
        // down can leave a rest unassigned: three equal weights in 100 without spacing get 33
        // each.
        widths[i] = std::floor(available * weights[i] / sum);
    }
    return widths;
}

}  // namespace OrvoUI::Model
