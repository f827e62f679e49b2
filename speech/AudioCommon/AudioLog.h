#pragma once
// The speech package's shared log channels for model work. Audio classes
// with a channel of their own log under audioSubsystem with their class name
// as the category.

#include "Log/Log.h"

#include <string_view>

namespace AudioCommon {

namespace AudioLog {

inline constexpr std::string_view speechSubsystem = "tamrixspeech";
inline constexpr std::string_view audioSubsystem = "tamrixaudio";

const platform::Logger& modelLoading();  // "ModelLoading"
const platform::Logger& inference();     // "Inference"
const platform::Logger& download();      // "Download"
const platform::Logger& pipeline();      // "Pipeline"

}  // namespace AudioLog

}  // namespace AudioCommon
