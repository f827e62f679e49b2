#include "OrvoCapture/Capture.h"

#include "OrvoCapture/LineMapping.h"
#include "OrvoCapture/SpeechModels.h"

#include <algorithm>
#include <cctype>

namespace OrvoCapture::Capture {

namespace {

bool truthy(const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return false;
    std::string value = found->second;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "1" || value == "true" || value == "yes";
}

}  // namespace

bool isEnabled(const std::map<std::string, std::string>& environment) {
    if (truthy(environment, "ORVO_LIVE")) return true;
    return !truthy(environment, "ORVO_SAMPLE");
}

std::optional<std::vector<OrvoUI::Model::NoiseFilter>> offeredNoiseFilters(
    const std::filesystem::path& cache) {
    if (!SpeechModels::rnnoiseInstalled(cache)) return std::nullopt;
    std::vector<OrvoUI::Model::NoiseFilter> filters(OrvoUI::Model::standardNoiseFilters.begin(),
                                                    OrvoUI::Model::standardNoiseFilters.end());
    filters.push_back(OrvoUI::Model::NoiseFilter::rnnoise);
    return filters;
}

std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name) {
    return CaptureSpeaker::person(key, name);
}

}  // namespace OrvoCapture::Capture
