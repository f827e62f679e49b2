#pragma once
// The app's type scale: seventeen named text styles, each a size, a
// line-height multiple and a weight, and the CSS-like line height that gives
// a line of m x s points for a multiple m at size s. Plain values; QML
// applies them through the Type singleton at the user's UI scale.

#include "RawValue/RawValue.h"

namespace OrvoUI::DesignSystem {

enum class TypeStyle {
    largeTitle,
    title,
    title3,
    headline,
    transcript,
    transcriptTranslation,
    // The large caption style (19 points), not a small one.
    transcriptCaption,
    body,
    bodyEmphasis,
    bodyStrong,
    control,
    secondary,
    label,
    meta,
    caption,
    footnote,
    mono,
};

constexpr auto rawValueTable(TypeStyle) {
    return platform::rawValues<TypeStyle>({
        {TypeStyle::largeTitle, "largeTitle"},
        {TypeStyle::title, "title"},
        {TypeStyle::title3, "title3"},
        {TypeStyle::headline, "headline"},
        {TypeStyle::transcript, "transcript"},
        {TypeStyle::transcriptTranslation, "transcriptTranslation"},
        {TypeStyle::transcriptCaption, "transcriptCaption"},
        {TypeStyle::body, "body"},
        {TypeStyle::bodyEmphasis, "bodyEmphasis"},
        {TypeStyle::bodyStrong, "bodyStrong"},
        {TypeStyle::control, "control"},
        {TypeStyle::secondary, "secondary"},
        {TypeStyle::label, "label"},
        {TypeStyle::meta, "meta"},
        {TypeStyle::caption, "caption"},
        {TypeStyle::footnote, "footnote"},
        {TypeStyle::mono, "mono"},
    });
}

// CSS weights, as the embedded faces are named.
enum class FontWeight { regular = 400, medium = 500, semibold = 600, bold = 700 };

// Points at scale 1.
double size(TypeStyle style);
// The line height as a multiple of the size.
double lineHeight(TypeStyle style);
FontWeight weight(TypeStyle style);
// Only `mono` is set in the monospaced face.
bool isMono(TypeStyle style);
// The extra line spacing at scale 1.
double lineSpacing(TypeStyle style);

// The height one line of the interface face takes at `size` without extra
// spacing: floor(1.2 x size) + 1.
double naturalLineHeight(double size);
// The spacing a CSS line height of `multiple` at `size` adds to a line:
// what `multiple` x `size` exceeds the natural line by, never negative. Half
// of it pads the text above and half below.
double cssExtraSpacing(double multiple, double size);

// A style at a UI scale, as a view applies it: the font size is scaled
// first and the extra spacing computed from the scaled size.
struct ScaledTypeStyle {
    double pointSize = 0;
    FontWeight weight = FontWeight::regular;
    bool mono = false;
    double extraSpacing = 0;
    // One line's height with the extra spacing: multiple x scaled size.
    double lineHeight = 0;
};

ScaledTypeStyle scaled(TypeStyle style, double scale);

}  // namespace OrvoUI::DesignSystem
