// Feeds an arbitrary region directory to its parse. Besides crashes,
// sanitizer reports and escaping exceptions, it checks that a directory the
// parse accepts is written back in a form that parses to itself, names an
// active default region, and always yields a region to pick.

#include "Fuzzing/FuzzInput.h"
#include "OrvoBackend/Configuration/ServiceRegion.h"

#include <string_view>

using namespace OrvoBackend::Configuration;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view suffix = ".orvo.example";
    RegionDirectory directory;
    try {
        directory = RegionDirectory::parse(std::span<const std::uint8_t>(data, size), suffix);
    } catch (const RegionDirectory::Invalid&) {
        return 0;
    }
    try {
        if (RegionDirectory::parse(directory.encoded(), suffix) != directory)
            broken("a parsed directory reads back differently");
    } catch (const RegionDirectory::Invalid& invalid) {
        broken("a parsed directory is refused once written: " + invalid.reason());
    }
    const ServiceRegion* fallback = directory.region(directory.defaultID);
    if (!fallback || fallback->status != ServiceRegion::Status::active)
        broken("the default region is missing or not active");
    const auto& first = directory.regions.front();
    const RegionChoice::Latencies latencies = {{first.id, 0.5}, {directory.defaultID, 0.25}};
    const auto& picked =
        RegionChoice::pick(directory, RegionPreference::fixed(first.id), std::nullopt, {});
    if (picked.id != first.id) broken("a fixed preference for a listed region is not kept");
    (void)RegionChoice::pick(directory, RegionPreference::automatic(), "nowhere", latencies);
    return 0;
}
