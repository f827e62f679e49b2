#pragma once
// The summary assistant: one instruction about a meeting's summary document
// sent to the service's summary-edit job with the meeting's transcript, up
// to eight mentioned meetings and workspaces and tagged text files, all
// redacted; the proposal back with its citations mapped to the lines sent.
// Either the whole context goes out or nothing does; after the answer the
// context is checked again against the store. Keeps no state between runs;
// main thread only.

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoBackend::Adapters {

class SummaryAssistantAdapter {
  public:
    using Clock = std::function<double()>;  // seconds since 1970

    static constexpr std::size_t maxInstructionCharacters = 2000;
    static constexpr std::size_t maxSelectionCharacters = 16000;
    static constexpr std::size_t maxFileBytes = 65536;
    // A zero byte this early marks a binary file.
    static constexpr std::size_t binaryProbeBytes = 4096;
    static constexpr std::int64_t maxRelatedSpeakerChars = 200;

    explicit SummaryAssistantAdapter(std::shared_ptr<API::OrvoAPIClient> client,
                                     Clock now = API::OrvoAPIClient::systemWallClock);

    // Fails with AIServiceError only. The store is kept for the run; its
    // cloud log gets one entry per meeting sent.
    QCoro::Task<OrvoUI::Model::SummaryAssistantResult> run(
        OrvoUI::Model::SummaryAssistantRequest request,
        std::shared_ptr<OrvoUI::Model::MeetingStore> store, std::stop_token stop = {});

    struct TaggedFile {
        std::string name;  // the last path component
        std::string text;
    };
    // A plain-text file of at most 64 KB, read once through one descriptor;
    // anything else fails with the file's name in the text.
    static TaggedFile readFile(const std::filesystem::path& path);
    // The redacted instruction with each file appended under its name.
    static std::string instruction(std::string_view typed, const std::vector<TaggedFile>& files);
    // Whether `document` holds `selection`, canonically equivalent sequences
    // matching (both compared in NFD); case matters.
    static bool containsCanonically(std::string_view document, std::string_view selection);

  private:
    std::shared_ptr<API::OrvoAPIClient> client_;
    Clock now_;
};

}  // namespace OrvoBackend::Adapters
