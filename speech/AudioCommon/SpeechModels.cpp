/*
 * Holds the default behaviour behind the speech model interfaces and the stream that turns a
 * blocking generate() into chunks. generateStream() starts a worker that shares a channel with the
 * returned stream; the worker sends either one final chunk or the exception it caught, then closes
 * the channel. next() takes elements from that channel and throws the exception again on the
 * reader's thread.
 */
#include "AudioCommon/SpeechModels.h"
#include "AudioCommon/PipelineLLM.h"
#include "AudioCommon/SpeechGenerationModel.h"

#include <thread>

namespace AudioCommon {

TranscriptionResult SpeechRecognitionModel::transcribeWithLanguage(
    std::span<const float> audio, std::int64_t sampleRate,
    const std::optional<std::string>& language) {
    TranscriptionResult result;
    result.text = transcribe(audio, sampleRate, language);
    return result;
}

std::vector<StreamingRecognitionUpdate> StreamingRecognitionSession::push(
    std::vector<float> samples, std::int64_t sampleRate, std::int64_t frameIndex, bool isFinal) {
    CapturedAudioChunk chunk;
    chunk.samples = std::move(samples);
    chunk.sampleRate = sampleRate;
    chunk.frameIndex = frameIndex;
    chunk.isFinal = isFinal;
    return push(chunk);
}

std::optional<MessageRole> messageRoleFromRawValue(int raw) {
    // Only 0 to 3 reach the cast; -1 or 4 gives nullopt.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<MessageRole>(raw);
}

AudioChunkStream::AudioChunkStream() : channel_(std::make_shared<platform::Channel<Element>>()) {}

std::optional<AudioChunk> AudioChunkStream::next(std::stop_token stop) {
    auto element = channel_->receive(stop);
    if (!element) return std::nullopt;
    if (auto* failure = std::get_if<std::exception_ptr>(&*element)) {
        std::rethrow_exception(*failure);
    }
    return std::get<AudioChunk>(std::move(*element));
}

AudioChunkStream generateStream(std::shared_ptr<SpeechGenerationModel> model, std::string text,
                                std::optional<std::string> language) {
    AudioChunkStream stream;
    // Read before the lambda takes the model by move, and on the caller's thread, so an exception
    // from sampleRate() leaves generateStream() itself.
    const std::int64_t rate = model->sampleRate();
    stream.worker_ =
        std::jthread([model = std::move(model), channel = stream.channel_, text = std::move(text),
                      language = std::move(language), rate](std::stop_token stop) {
            try {
                AudioChunk chunk;
                chunk.samples = model->generate(text, language, stop);
                chunk.sampleRate = rate;
                chunk.isFinal = true;
                channel->send(std::move(chunk));
            } catch (...) {
                channel->send(std::current_exception());
            }
            // Closing follows the send on both paths, so the chunk or the failure is in the
            // channel before the stream ends.
            channel->close();
        });
    return stream;
}

}  // namespace AudioCommon
