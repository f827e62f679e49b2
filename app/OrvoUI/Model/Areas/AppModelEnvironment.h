#pragma once
// What the application model takes from its process besides the six
// services: where it suspends, the clocks and calendar it reads, the
// machine's memory and cores, how the player makes its audio compositions, the
// redaction attached context gets before it leaves, and how context files
// and folders are read.

#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/Services/MeetingCompositionFactory.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include "OrvoRuntime/MainExecutor.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace OrvoUI::Model {

struct AppModelEnvironment {
    // Outlives the model; every wait of the model and its owned objects.
    OrvoRuntime::MainExecutor& executor;
    // Seconds since 1970, for times the user sees (a toast's countdown).
    std::function<double()> wallClock;
    Calendar calendar{};
    // Bytes, as sysconf(_SC_PHYS_PAGES) x _SC_PAGESIZE.
    std::uint64_t physicalMemory = 0;
    // The processor's cores, each core's hardware threads counted once.
    int physicalCores = 1;
    MeetingCompositionFactory makeComposition{};
    // Required: every context digest runs through it, so that no context
    // leaves unredacted because a setter was forgotten. The root passes the
    // redaction transcript payloads get before upload.
    AttachedContext::Redactor redactor{};
    // Both run on a worker, never two of one batch or scan at once. A reader
    // throws FileToText::Refusal for a file it will not read; anything else
    // it throws counts as unreadable.
    std::function<FileToText::Reading(const std::filesystem::path& file)> readContextFile =
        [](const std::filesystem::path& file) { return FileToText::read(file); };
    // The best `limit` files of the folder, with the default material test.
    std::function<ContextDiscovery::Result(const std::filesystem::path& folder, std::int64_t limit)>
        discoverContext = [](const std::filesystem::path& folder, std::int64_t limit) {
            return ContextDiscovery::discover(folder, limit);
        };
};

}  // namespace OrvoUI::Model
