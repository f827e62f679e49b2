#pragma once
// Loads the models of a voice application (streaming detector, recognizer,
// generator) as one job with one weighted progress report.

#include "AudioCommon/SpeechGenerationModel.h"
#include "AudioCommon/SpeechModels.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace AudioCommon {

struct ModelSet {
    std::shared_ptr<StreamingVADProvider> vad;
    std::shared_ptr<SpeechRecognitionModel> stt;
    std::shared_ptr<SpeechGenerationModel> tts;
};

// Fraction 0 to 1 and a status text. May be called from several threads at once.
using ModelLoadProgress = std::function<void(double fraction, const std::string& status)>;

// Tells a loader's progress handler, when there is one.
inline void reportProgress(const ModelLoadProgress& progress, double fraction,
                           const std::string& text) {
    if (progress) progress(fraction, text);
}

class ModelSpec {
  public:
    using LoadedModel =
        std::variant<std::shared_ptr<StreamingVADProvider>, std::shared_ptr<SpeechRecognitionModel>,
                     std::shared_ptr<SpeechGenerationModel>>;
    // Blocking loader; it should give up (throw) when the stop token fires.
    using Loader = std::function<LoadedModel(const ModelLoadProgress&, std::stop_token)>;

    template <class T>
    using TypedLoader =
        std::function<std::shared_ptr<T>(const ModelLoadProgress&, std::stop_token)>;

    // "VAD", weight 1, group 0.
    static ModelSpec vad(TypedLoader<StreamingVADProvider> loader);
    // "ASR", weight 15, group 0.
    static ModelSpec stt(TypedLoader<SpeechRecognitionModel> loader);
    // "TTS", weight 20, group 1.
    static ModelSpec tts(TypedLoader<SpeechGenerationModel> loader);

    const std::string& name() const { return name_; }
    double weight() const { return weight_; }
    // 0: loads side by side with the other group-0 specs; else one at a time
    // after group 0, in list order.
    int group() const { return group_; }
    const Loader& loader() const { return loader_; }

  private:
    ModelSpec(std::string name, double weight, int group, Loader loader)
        : name_(std::move(name)), weight_(weight), group_(group), loader_(std::move(loader)) {}

    std::string name_;
    double weight_;
    int group_;
    Loader loader_;
};

namespace ModelLoader {

// Loads every spec and returns the models by kind. A loader's failure is
// rethrown unchanged after the other group-0 loaders were asked to stop and
// have returned. The stop token is handed on to every loader.
ModelSet load(const std::vector<ModelSpec>& specs, const ModelLoadProgress& onProgress,
              std::stop_token stop = {});

}  // namespace ModelLoader

}  // namespace AudioCommon
