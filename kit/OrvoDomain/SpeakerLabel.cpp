/*
 * Turns speakers into the text form used on the wire; a line's room number takes precedence over
 * its label.
 */
#include "OrvoDomain/SpeakerLabel.h"

#include "OrvoDomain/TranscriptLine.h"

namespace OrvoDomain {

std::string SpeakerLabel::wireValue() const {
    switch (kind_) {
        case Kind::me:
            return "me";
        case Kind::unknown:
            return "unknown";
        case Kind::speaker:
            return "spk_" + std::to_string(number_);
    }
    // Reached only if kind_ holds none of the listed values.
    return "unknown";
}

std::string TranscriptLine::wireSpeaker() const {
    if (roomSpeaker) return "room_" + std::to_string(*roomSpeaker);
    return speaker.wireValue();
}

}  // namespace OrvoDomain
