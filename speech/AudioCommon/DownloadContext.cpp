#include "AudioCommon/DownloadContext.h"

namespace AudioCommon {

DownloadContext DownloadContext::standard(std::stop_token stop) {
    static const auto http = std::make_shared<const platform::http::Client>();
    static const auto clock = std::make_shared<platform::SystemClock>();
    return DownloadContext{http, clock, std::move(stop)};
}

}  // namespace AudioCommon
