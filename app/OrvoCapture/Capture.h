#pragma once
// How the composition root switches real recording on or off and builds the
// live capture session over this machine's devices.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Person.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoCapture::Capture {

// Live capture unless ORVO_SAMPLE is truthy, and always when ORVO_LIVE is;
// truthy is "1", "true" or "yes" in any case.
bool isEnabled(const std::map<std::string, std::string>& environment);

// The noise filters a session offers with the models of `cache`: the
// standard ones followed by RNNoise once its weights are all there; none
// when the session's own list stands.
std::optional<std::vector<OrvoUI::Model::NoiseFilter>> offeredNoiseFilters(
    const std::filesystem::path& cache);

// A speaker key and its optional name as the person shown for it.
std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name);

}  // namespace OrvoCapture::Capture
