#pragma once
// Stand-ins for the speech models of a recording, behind the real model
// caches: an energy detector for voice activity, a recognizer that names
// each segment, speaker engines that are not there, and a microphone
// permission a test sets. Shared by the backend's tests and the recorder
// that the recovery test kills.

#include "AudioCommon/ConversionManifest.h"
#include "AudioCommon/SpeechModels.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoSpeech/Qwen3Model.h"
#include "OrvoSpeech/Qwen3Transcriber.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace OrvoCapture::standin {

// Speech where a chunk has energy, none where it is quiet: enough for the
// pipeline to cut the played speech into segments.
class EnergyVAD final : public AudioCommon::StreamingVADProvider {
  public:
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 512; }
    float processChunk(std::span<const float> chunk) override {
        double sum = 0;
        for (float s : chunk) sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(chunk.size())) > 0.01 ? 0.95f : 0.02f;
    }
    void resetState() override {}
};

// Names each segment by its number and length, so a line tells which audio
// it came from.
class NamingModel final : public OrvoSpeech::Qwen3Model {
  public:
    Qwen3ASR::Qwen3Transcription transcribe(std::span<const float> audio, std::int64_t rate,
                                            const Qwen3ASR::Qwen3DecodingOptions&,
                                            std::stop_token) override {
        const int n = ++count_;
        char text[64];
        std::snprintf(text, sizeof text, "Segment %d of %.1f seconds.", n,
                      static_cast<double>(audio.size()) / static_cast<double>(rate));
        return {text, 6, false};
    }
    void unload() override { loaded_ = false; }
    bool isLoaded() const override { return loaded_; }

  private:
    std::atomic<int> count_{0};
    std::atomic<bool> loaded_{true};
};

struct UnifiedUnavailable : std::runtime_error {
    UnifiedUnavailable() : std::runtime_error("not on this platform") {}
};

class FakeMicrophone final : public MicrophoneAccess {
  public:
    MicrophoneFacts current() override { return {permission.load(), "Test microphone"}; }
    bool requestAccess() override {
        ++requests;
        if (answer) {
            permission = *answer ? OrvoUI::Model::MicrophonePermission::granted
                                 : OrvoUI::Model::MicrophonePermission::denied;
        }
        return answer.value_or(true);
    }

    std::atomic<OrvoUI::Model::MicrophonePermission> permission{
        OrvoUI::Model::MicrophonePermission::granted};
    std::optional<bool> answer;
    std::atomic<int> requests{0};
};

// The real caches over the stand-ins; `vadFailure`, when set, runs in each
// voice activity load.
struct StandInModels {
    std::atomic<int> vadLoads{0};
    std::function<void()> vadFailure;
    std::shared_ptr<SpeechModelCache> cache;
    std::shared_ptr<SharedASR> recognizer;
    // The real engine, for the voice activity stage over the stand-in.
    std::shared_ptr<OrvoEngine::SpeechEngine> speechEngine =
        std::make_shared<OrvoEngine::LibtorchEngine>();

    StandInModels() {
        SpeechModelCache::Loads loads;
        loads.vad = [this](bool) -> SpeechModelCache::VADModel {
            ++vadLoads;
            if (vadFailure) vadFailure();
            return std::make_shared<EnergyVAD>();
        };
        loads.diarizer = [](DiarizerMode, bool) -> DiarizerFactory {
            throw std::runtime_error("no diarizer here");
        };
        loads.unified = [](bool) -> OrvoPipeline::UnifiedDiarizationComponents {
            throw UnifiedUnavailable();
        };
        cache = std::make_shared<SpeechModelCache>(std::move(loads));
        recognizer = SharedASR::make([](const std::optional<std::string>& language, bool) {
            return std::make_shared<OrvoSpeech::Qwen3Transcriber>(
                std::make_shared<NamingModel>(), "stand-in/recognizer", language, std::nullopt);
        });
    }
};

// Writes every file of a model, so the catalogue finds it installed; a
// model converted here gets the manifest a conversion would leave.
inline void install(const SpeechModels::Model& model, const std::filesystem::path& cache) {
    const std::filesystem::path folder = SpeechModels::folder(model, cache);
    AudioCommon::ConversionManifest manifest;
    for (const std::string& file : model.files) {
        if (file == AudioCommon::ConversionManifest::fileName) continue;
        const std::filesystem::path path = folder / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "weights";
        manifest.files.push_back({file, 7});
    }
    if (!model.source) return;
    manifest.sourceRepository = model.source->repository;
    manifest.converterVersion = AudioCommon::converterVersion(model.source->kind);
    manifest.bits = model.source->bits;
    AudioCommon::writeConversionManifest(folder, manifest);
}

}  // namespace OrvoCapture::standin
