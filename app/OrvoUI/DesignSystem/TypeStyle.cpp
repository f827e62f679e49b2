/*
 * Answers questions about a text style from one constant table and derives line spacing from the
 * row found. The getters read a single row, while the spacing functions weigh its multiple against
 * the natural line height. There is no mutable state, so calls may come in any order.
 */
#include "OrvoUI/DesignSystem/TypeStyle.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

struct StyleFacts {
    double size;
    double lineHeight;
    FontWeight weight;
};

// Rows are found by the enum's numeric value, so they must stand in the order of TypeStyle. The
// assertion below compares only the counts.
constexpr StyleFacts styleFacts[] = {
    {26, 1.2, FontWeight::bold},        // largeTitle
    {21, 1.25, FontWeight::bold},       // title
    {17, 1.3, FontWeight::semibold},    // title3
    {15, 1.3, FontWeight::bold},        // headline
    {15, 1.62, FontWeight::regular},    // transcript
    {14, 1.55, FontWeight::regular},    // transcriptTranslation
    {19, 1.62, FontWeight::regular},    // transcriptCaption
    {13, 1.45, FontWeight::regular},    // body
    {13, 1.45, FontWeight::semibold},   // bodyEmphasis
    {13, 1.45, FontWeight::bold},       // bodyStrong
    {12.5, 1.4, FontWeight::regular},   // control
    {12, 1.4, FontWeight::regular},     // secondary
    {11.5, 1.35, FontWeight::medium},   // label
    {11.5, 1.35, FontWeight::regular},  // meta
    {11, 1.3, FontWeight::semibold},    // caption
    {11, 1.3, FontWeight::regular},     // footnote
    {11, 1.3, FontWeight::medium},      // mono
};
static_assert(std::size(styleFacts) == platform::allCases<TypeStyle>().size());

const StyleFacts& facts(TypeStyle style) {
    return styleFacts[static_cast<int>(style)];
}

}  // namespace

double size(TypeStyle style) {
    return facts(style).size;
}

double lineHeight(TypeStyle style) {
    return facts(style).lineHeight;
}

FontWeight weight(TypeStyle style) {
    return facts(style).weight;
}

bool isMono(TypeStyle style) {
    return style == TypeStyle::mono;
}

double lineSpacing(TypeStyle style) {
    return cssExtraSpacing(lineHeight(style), size(style));
}

double naturalLineHeight(double size) {
    return std::floor(1.2 * size) + 1;
}

double cssExtraSpacing(double multiple, double size) {
    // At size 13 and multiple 1.45 the line is 18.85 against a natural 16, so 2.85 is added. At 26
    // and 1.2 it is 31.2 against 32, and the clamp gives 0.
    return std::max(0.0, multiple * size - naturalLineHeight(size));
}

ScaledTypeStyle scaled(TypeStyle style, double scale) {
    ScaledTypeStyle result;
    result.pointSize = size(style) * scale;
    result.weight = weight(style);
    result.mono = isMono(style);
    // The floor in the natural height keeps spacing from growing evenly with scale: body at 1.1
    // gives 20.735 - 18 = 2.735, not 2.85 x 1.1.
    result.extraSpacing = cssExtraSpacing(lineHeight(style), result.pointSize);
    result.lineHeight = lineHeight(style) * result.pointSize;
    return result;
}

}  // namespace OrvoUI::DesignSystem
