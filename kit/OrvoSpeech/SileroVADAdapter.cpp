/*
 * Runs audio through a streaming voice activity processor and translates its events one for one
 * into the pipeline's type. The processor keeps the stream's state between calls, so samples must
 * be given in order, with flush after the last of them. Loading is separate: load returns a model
 * that the caller passes to the constructor.
 */
#include "OrvoSpeech/SileroVADAdapter.h"

#include <utility>
#include <variant>

namespace OrvoSpeech {

namespace {

std::vector<OrvoPipeline::VADEvent> converted(const std::vector<ZadidiRIR::VADEvent>& events) {
    std::vector<OrvoPipeline::VADEvent> out;
    out.reserve(events.size());
    for (const ZadidiRIR::VADEvent& event : events) out.push_back(SileroVADAdapter::convert(event));
    return out;
}

}  // namespace

SileroVADAdapter::SileroVADAdapter(std::shared_ptr<AudioCommon::StreamingVADProvider> model,
                                   const ZadidiRIR::VADConfig& config)
    : processor_(std::move(model), config, nullptr,
                 ZadidiRIR::TurnCompletionConfig::defaultConfig()) {}

OrvoPipeline::VADEvent SileroVADAdapter::convert(const ZadidiRIR::VADEvent& event) {
    if (const auto* started = std::get_if<ZadidiRIR::SpeechStarted>(&event)) {
        return OrvoPipeline::VADEvent::speechStarted(static_cast<double>(started->time));
    }
    // std::get throws std::bad_variant_access for anything but SpeechEnded, so another kind of
    // event needs its own branch before this line.
    const auto& segment = std::get<ZadidiRIR::SpeechEnded>(event).segment;
    return OrvoPipeline::VADEvent::speechEnded(
        {static_cast<double>(segment.startTime), static_cast<double>(segment.endTime)});
}

std::vector<OrvoPipeline::VADEvent> SileroVADAdapter::process(std::span<const float> samples) {
    return converted(processor_.process(samples));
}

std::vector<OrvoPipeline::VADEvent> SileroVADAdapter::flush() {
    // The events returned here close what earlier process calls opened, so they must be handled
    // like those and not dropped.
    return converted(processor_.flush());
}

std::shared_ptr<ZadidiRIR::SileroVADModel> SileroVADAdapter::load(
    const MLXCommon::CoreMLLoader& coreML, ZadidiRIR::SileroVADEngine engine, bool offline) {
    return ZadidiRIR::SileroVADModel::fromPretrained(coreML, std::nullopt, engine, std::nullopt,
                                                     offline);
}

}  // namespace OrvoSpeech
