#pragma once
// The fonts transcript text is laid out and drawn with, made once per
// (size, weight, monospaced) with their metrics and kept for the life of the
// process, so a rebuilt line or paragraph creates no fonts. Any thread: the
// text items paint on the scene graph's render thread.

#include <QFont>
#include <QFontMetricsF>

#include <cstddef>

namespace OrvoUI::DesignSystem {

struct ParagraphFont {
    QFont font;
    QFontMetricsF metrics;
};

class ParagraphFonts {
  public:
    ParagraphFonts() = delete;

    // The regular text face at `size` design points.
    static const ParagraphFont& text(double size);
    // The monospaced face at `size` and `weight`.
    static const ParagraphFont& mono(double size, QFont::Weight weight);
    // How many fonts the cache has made so far.
    static std::size_t count();
};

}  // namespace OrvoUI::DesignSystem
