#include "AudioCommon/DownloadContext.h"

namespace AudioCommon {

DownloadContext DownloadContext::standard(std::stop_token stop) {
    return DownloadContext{std::make_shared<const platform::http::Client>(),
                           std::make_shared<platform::SystemClock>(),
                           std::move(stop),
                           {}};
}

}  // namespace AudioCommon
