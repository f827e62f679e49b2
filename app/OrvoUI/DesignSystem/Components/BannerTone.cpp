/*
 * Picks a pair of tokens, not finished colours, for each banner tone, so the caller still has to
 * resolve them for the current appearance.
 */
#include "OrvoUI/DesignSystem/Components/BannerTone.h"

namespace OrvoUI::DesignSystem {

BannerColors bannerColors(Model::Banner::Tone tone) {
    using Tone = Model::Banner::Tone;
    switch (tone) {
        case Tone::warn:
            return {Token::warnSoft, Token::warnText};
        case Tone::danger:
            return {Token::dangerSoft, Token::danger};
        case Tone::info:
            return {Token::infoSoft, Token::info};
        case Tone::neutral:
            return {Token::fill, Token::t2};
    }
    // A value outside the named tones looks neutral.
    return {Token::fill, Token::t2};
}

}  // namespace OrvoUI::DesignSystem
