#pragma once
// Settings of a background transfer session. Linux has no service that keeps
// transfers going while the process is suspended or gone, so the downloader
// accepts no such setting and every transfer runs in the process.

#include <optional>
#include <string>

namespace AudioCommon {

struct BackgroundTransferConfiguration {
    std::string sessionIdentifier;
    std::optional<std::string> sharedContainerIdentifier;
    bool isDiscretionary = false;
    bool allowsCellularAccess = false;
    double resourceTimeout = 0;
};

namespace HuggingFaceDownloader {

// Always absent.
std::optional<BackgroundTransferConfiguration> backgroundTransfer();

// Clearing is accepted; a configuration throws
// BackgroundTransferUnsupportedError and changes nothing.
void setBackgroundTransfer(const std::optional<BackgroundTransferConfiguration>& configuration);

}  // namespace HuggingFaceDownloader

}  // namespace AudioCommon
