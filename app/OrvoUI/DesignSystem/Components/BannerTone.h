#pragma once
// The colours of a banner's tone: its fill and its icon's colour. The title
// and body keep their own colours whatever the tone.

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Banner.h"

namespace OrvoUI::DesignSystem {

struct BannerColors {
    Token bg;
    Token fg;
};

BannerColors bannerColors(Model::Banner::Tone tone);

}  // namespace OrvoUI::DesignSystem
