#pragma once
// Text to speech, and the one-chunk stream every generator offers on top of
// its blocking generate().

#include "AudioCommon/AudioChunk.h"
#include "Channel/Channel.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace AudioCommon {

class SpeechGenerationModel {
  public:
    virtual ~SpeechGenerationModel() = default;

    virtual std::int64_t sampleRate() const = 0;
    // Blocks until the whole utterance is generated; throws on failure.
    virtual std::vector<float> generate(const std::string& text,
                                        const std::optional<std::string>& language,
                                        std::stop_token stop = {}) = 0;
};

// A failing stream of generated chunks.
class AudioChunkStream {
  public:
    AudioChunkStream();

    // The next chunk, or nothing once the stream has ended (or the stop token
    // fired). Rethrows the generator's failure where the stream ends with one.
    std::optional<AudioChunk> next(std::stop_token stop = {});

  private:
    friend AudioChunkStream generateStream(std::shared_ptr<SpeechGenerationModel>, std::string,
                                           std::optional<std::string>);
    using Element = std::variant<AudioChunk, std::exception_ptr>;
    std::shared_ptr<platform::Channel<Element>> channel_;
    // Last, so it is stopped and joined before anything else goes.
    std::jthread worker_;
};

// Returns at once; a worker owned by the stream runs generate() and delivers
// one final chunk with all samples, or ends the stream with the failure.
// Dropping the stream stops generate() through its stop token and waits for
// the worker, so no generation outlives the stream.
AudioChunkStream generateStream(std::shared_ptr<SpeechGenerationModel> model, std::string text,
                                std::optional<std::string> language);

}  // namespace AudioCommon
