/*
 * Logs a component's first dropped value and counts them all.
 */
#include "OrvoPipeline/DroppedInput.h"

#include "Log/Log.h"

namespace OrvoPipeline {

void DroppedInput::record(std::string_view what) {
    // Tests the old count, so the first drop logs and leaves 1.
    if (count_++ == 0) {
        static const platform::Logger logger("orvo.pipeline", "input");
        logger.error("{} dropped {}; later drops are only counted", platform::pub(component_),
                     platform::pub(what));
    }
}

}  // namespace OrvoPipeline
