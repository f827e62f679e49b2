/*
 * Reports that no background configuration is set and refuses one when offered; no state is kept
 * between the calls.
 */
#include "AudioCommon/BackgroundTransfer.h"

#include "AudioCommon/DownloadError.h"

namespace AudioCommon::HuggingFaceDownloader {

std::optional<BackgroundTransferConfiguration> backgroundTransfer() {
    return std::nullopt;
}

void setBackgroundTransfer(const std::optional<BackgroundTransferConfiguration>& configuration) {
    if (configuration) throw BackgroundTransferUnsupportedError();
}

}  // namespace AudioCommon::HuggingFaceDownloader
