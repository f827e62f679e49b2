#pragma once
// How the meeting player makes the audio composition of each load, apart
// from the player (MeetingPlayer.h) so that the model's environment can
// name it without the player's header.

#include <functional>
#include <memory>

namespace AudioCommon {
class AudioComposition;
}

namespace OrvoUI::Model {

// A new composition for each load; an empty factory, or one that gives
// none, makes every load fail as having no output.
using MeetingCompositionFactory = std::function<std::shared_ptr<AudioCommon::AudioComposition>()>;

}  // namespace OrvoUI::Model
