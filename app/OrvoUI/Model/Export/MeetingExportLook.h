#pragma once
// What the export PDFs are drawn in: the two type families and the
// speakers' colours. The design system fills it (`DesignSystem::exportLook`),
// so the renderer draws the app's look without depending on its kit.

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct MeetingExportLook {
    // Red, green and blue, each from 0 to 1.
    struct Colour {
        double r = 0;
        double g = 0;
        double b = 0;
    };

    // Installed font families, for text and for monospaced text.
    std::string sans;
    std::string mono;
    // The speaker of colour slot n (n >= 1) is drawn in
    // speakers[(n - 1) % speakers.size()]; the user (slot 0), and any slot
    // when the list is empty, in the renderer's grey.
    std::vector<Colour> speakers;

    const Colour* speaker(std::int64_t slot) const {
        if (slot < 1 || speakers.empty()) return nullptr;
        return &speakers[static_cast<std::size_t>(slot - 1) % speakers.size()];
    }
};

}  // namespace OrvoUI::Model
