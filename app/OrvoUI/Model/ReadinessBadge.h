#pragma once
// The tones of the readiness badge: the one colour vocabulary that speech
// readiness and the translation engine state share on screen.

namespace OrvoUI::Model {

struct ReadinessBadge {
    enum class Tone { ready, working, idle, problem };
};

}  // namespace OrvoUI::Model
