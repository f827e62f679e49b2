#pragma once
// A front-end choice and the factories that loaded, turned into the run's
// pipeline settings: every feature whose factory is missing is switched off.

#include "OrvoPipeline/FrontEnd.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/MicSpeakersConfig.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoUI/Model/CapturePreferences.h"

namespace OrvoCapture::CaptureFrontEndConfig {

// `loaded` null: nothing tells that a feature is missing, so the choice
// stands as it is.
OrvoPipeline::PipelineRunnerConfig pipelineConfig(const OrvoUI::Model::CaptureFrontEnd& frontEnd,
                                                  const OrvoPipeline::FrontEndComponents* loaded,
                                                  OrvoPipeline::UnifiedDiarization::Config unified,
                                                  OrvoPipeline::PipelineRunnerConfig base);

OrvoPipeline::FrontEnd::DenoiserKind denoiser(OrvoUI::Model::NoiseFilter filter);

OrvoUI::Model::RoomVoices roomVoices(bool unified, OrvoPipeline::MicSpeakers::Mode micSpeakers,
                                     bool dropBackground);

}  // namespace OrvoCapture::CaptureFrontEndConfig
