#include "AudioCommon/HubAnswer.h"

#include "AudioCommon/DownloadError.h"
#include "Http/HttpDate.h"

#include <chrono>
#include <string>

namespace AudioCommon::HuggingFaceDownloader {

std::optional<double> retryAfterSeconds(const platform::http::Headers& headers) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return platform::http::retryAfterSeconds(headers, std::chrono::duration<double>(now).count());
}

void requireFileAnswer(const platform::http::ResponseHead& head, const std::string& label) {
    if (head.status < 200 || head.status > 299) {
        throw DownloadError::serverStatus(label + ": HTTP " + std::to_string(head.status),
                                          head.status, retryAfterSeconds(head.headers));
    }
}

}  // namespace AudioCommon::HuggingFaceDownloader
