/*
 * Judges a hub's answer by its status and headers alone, status first and content type second, and
 * turns a refusal into a DownloadError that carries the caller's label.
 */
#include "AudioCommon/HubAnswer.h"

#include "AudioCommon/DownloadError.h"
#include "Http/HttpDate.h"

#include <strings.h>
#include <chrono>
#include <string>
#include <string_view>

namespace AudioCommon::HuggingFaceDownloader {

std::optional<double> retryAfterSeconds(const platform::http::Headers& headers) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return platform::http::retryAfterSeconds(headers, std::chrono::duration<double>(now).count());
}

void refuseWebPage(const platform::http::Headers& headers, const std::string& label) {
    const auto type = headers.value("Content-Type");
    std::string_view media = type ? std::string_view(*type) : std::string_view{};
    while (media.starts_with(' ') || media.starts_with('\t')) media.remove_prefix(1);
    // Compares just the first nine characters, ignoring case, so "Text/HTML; charset=utf-8" is
    // caught. The size test comes first because the view may be shorter. A missing header leaves
    // it empty and passes.
    if (media.size() >= 9 && ::strncasecmp(media.data(), "text/html", 9) == 0)
        throw DownloadError::webPage(label);
}

void requireFileAnswer(const platform::http::ResponseHead& head, const std::string& label) {
    if (head.status < 200 || head.status > 299) {
        throw DownloadError::serverStatus(label + ": HTTP " + std::to_string(head.status),
                                          head.status, retryAfterSeconds(head.headers));
    }
    // Reached only for 2xx, so an HTML error page is reported by its status.
    refuseWebPage(head.headers, label);
}

}  // namespace AudioCommon::HuggingFaceDownloader
