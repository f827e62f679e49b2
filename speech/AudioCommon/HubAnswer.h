#pragma once
// What the head of a hub's answer to a file request says before its body:
// a refusal (with how long the hub asks to be left alone: its Retry-After,
// in seconds or as an HTTP date), or a web page where a file should come.

#include "Http/Response.h"

#include <optional>
#include <string>

namespace AudioCommon::HuggingFaceDownloader {

// The wait the Retry-After asks for from the system's wall clock now
// (platform::http::retryAfterSeconds).
std::optional<double> retryAfterSeconds(const platform::http::Headers& headers);

// Throws DownloadError::webPage when the headers announce an HTML body.
// label names the request in the error ("o/m: tree listing").
void refuseWebPage(const platform::http::Headers& headers, const std::string& label);

// Throws DownloadError::serverStatus (with the Retry-After) for a status
// outside 2xx, DownloadError::webPage for an HTML body: no model file is
// one, while the sign-in page of a network that holds requests back is.
// label names the request in the error ("o/m/a.bin part 2").
void requireFileAnswer(const platform::http::ResponseHead& head, const std::string& label);

}  // namespace AudioCommon::HuggingFaceDownloader
