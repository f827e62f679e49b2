#include "OrvoCapture/DiarizerMode.h"

#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/HybridDiarization.h"
#include "OrvoSpeech/SortformerAdapter.h"

namespace OrvoCapture {

DiarizerFactory loadFactory(DiarizerMode mode, const MLXCommon::CoreMLLoader& loader,
                            bool offline) {
    if (mode == DiarizerMode::hybrid) {
        return OrvoSpeech::HybridDiarization::load(loader, offline, {600, 300, 5, 0.6, true},
                                                   std::nullopt);
    }
    auto session = std::make_shared<
        OrvoSpeech::Handoff<std::unique_ptr<ZadidiRIR::SortformerStreamingSession>>>(
        OrvoSpeech::SortformerAdapter::load(loader, offline));
    return [session]() -> std::shared_ptr<OrvoPipeline::Diarizer> {
        auto taken = session->take();
        if (!taken) throw OrvoSpeech::FrontEndLoaderError::notLoaded("Sortformer");
        return std::make_shared<OrvoSpeech::SortformerAdapter>(std::move(*taken));
    };
}

}  // namespace OrvoCapture
