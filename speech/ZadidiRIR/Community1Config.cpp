/*
 * Supplies the shared default settings, builds errors that carry both their parts and a finished
 * text, and checks speaker bounds before clustering uses them.
 */
#include "ZadidiRIR/Community1Config.h"

namespace ZadidiRIR {

const Community1Config& Community1Config::defaultConfig() {
    static const Community1Config preset{};
    return preset;
}

Community1Error Community1Error::invalidBundle(std::string message) {
    // The full text is built first, because the next statement moves message away; the other
    // factories keep the same order.
    const std::string text = "Invalid Community-1 bundle: " + message;
    return Community1Error(Kind::invalidBundle, std::move(message), "", text);
}

Community1Error Community1Error::invalidSpeakerBounds(std::string message) {
    const std::string text = "Invalid Community-1 speaker bounds: " + message;
    return Community1Error(Kind::invalidSpeakerBounds, std::move(message), "", text);
}

Community1Error Community1Error::inference(std::string stage, std::string reason) {
    const std::string text = "Community-1 " + stage + " inference failed: " + reason;
    return Community1Error(Kind::inference, std::move(reason), std::move(stage), text);
}

const Community1SpeakerBounds& Community1SpeakerBounds::inferred() {
    static const Community1SpeakerBounds preset{std::nullopt, 1, std::nullopt};
    return preset;
}

void Community1SpeakerBounds::validate() const {
    if (exact && *exact < 1)
        throw Community1Error::invalidSpeakerBounds("exact must be at least one");
    if (minimum < 1) throw Community1Error::invalidSpeakerBounds("minimum must be at least one");
    // Since minimum is at least one by now, this also rules out a maximum below one. Minimum 3
    // with maximum 2 throws; equal values pass. exact is not compared with either.
    if (maximum && *maximum < minimum) {
        throw Community1Error::invalidSpeakerBounds("maximum must not be below minimum");
    }
}

}  // namespace ZadidiRIR
