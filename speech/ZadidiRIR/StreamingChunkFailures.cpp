/*
 * Counts consecutive exceptions from a caller-supplied chunk; a success clears the count, so only
 * an unbroken run of failures gives a chunk up.
 */
#include "ZadidiRIR/StreamingChunkFailures.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"

#include <exception>

namespace ZadidiRIR {

bool StreamingChunkFailures::run(const std::function<void()>& chunk, std::string_view diarizer,
                                 std::int64_t melFrame, std::int64_t rows) {
    try {
        chunk();
        inARow_ = 0;
        return true;
    } catch (const std::exception& error) {
        // With the limit at 3, the first and second failures rethrow; the third falls through, and
        // clearing the count gives the next chunk a full allowance.
        if (++inARow_ < failuresBeforeSkipping) throw;
        inARow_ = 0;
        AudioCommon::AudioLog::inference().error(
            "{} chunk at mel frame {} failed {} times in a row; its {} frames are confirmed as "
            "non-speech: {}",
            platform::pub(diarizer), platform::pub(melFrame), platform::pub(failuresBeforeSkipping),
            platform::pub(rows), platform::pub(AudioCommon::describeError(error)));
        return false;
    }
}

}  // namespace ZadidiRIR
