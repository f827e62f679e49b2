#pragma once
// The markup of a passage followed by one inline chip per citation, for the
// one rich-text view of the kit, and the citation a clicked chip names.
// Passages, labels and times are AI output and meeting data: every one of
// their characters is escaped, so the only tags are the chips' own.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/Model/Citation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUrl;

namespace OrvoUI::DesignSystem {

// Each character of `text` as HTML text or attribute content; the no-break
// spaces stay entities, so no later step can fold them into breaking ones.
std::string escapeHtml(std::string_view text);

// "orvo-cite://<lineID>?t=<time>".
std::string citationLink(const Model::Citation& citation);
// Two ordinary spaces, then the chip: U+202F ▸ U+202F caption U+202F, with
// every space of the caption made a no-break one.
std::string citationChipText(const Model::Citation& citation);

struct CitationMarkupStyle {
    ColorScheme scheme = ColorScheme::light;
    // The chips' font size in typographic points.
    double chipPoints = 10.5;
    // The chip the keyboard is on, by its place in the citations, drawn in
    // the active look of a chip under the pointer; -1 for none.
    int focusedChip = -1;
};
// Lead, passage, chips and trailing, with nothing between them; empty
// `cites` adds nothing to the text.
std::string citationMarkup(std::string_view lead, std::string_view text,
                           const std::vector<Model::Citation>& cites, std::string_view trailing,
                           const CitationMarkupStyle& style);

// The first citation in `cites` whose line id is the link's host as
// percent-encoded; none for any other link.
std::optional<Model::Citation> citationForLink(const QUrl& link,
                                               const std::vector<Model::Citation>& cites);

}  // namespace OrvoUI::DesignSystem
