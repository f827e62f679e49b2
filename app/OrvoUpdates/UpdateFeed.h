#pragma once
// The update feed: RSS 2.0 whose items carry, in the namespace
// "urn:orvo:update:1", a build number, a display version, an optional
// minimum system and channel, and an enclosure with the package's link,
// length and Base64 signature. Reading refuses a document type declaration
// and anything over 1 MiB and passes over elements it does not know;
// choosing takes the highest build this copy of the app may install.

#include "Error/Error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUpdates {

struct SystemVersion;

class UpdateFeedError : public platform::Error {
  public:
    explicit UpdateFeedError(const std::string& detail);
};

struct FeedItem {
    // <orvo:build>: none when it is not a decimal integer.
    std::optional<std::int64_t> build;
    // <orvo:build> as written, which the signed download is matched on.
    std::string buildText;
    std::string displayVersion;                // <orvo:version>
    std::optional<std::string> minimumSystem;  // <orvo:minimumSystem>
    std::optional<std::string> channel;        // <orvo:channel>; none: the feed's own
    std::string url;                           // the enclosure's
    std::uint64_t length = 0;                  // the enclosure's; 0 when not given
    std::string type;
    std::string signature;  // the enclosure's orvo:signature

    bool operator==(const FeedItem&) const = default;
};

namespace UpdateFeed {

inline constexpr std::string_view feedNamespace = "urn:orvo:update:1";
inline constexpr std::size_t maxBytes = 1024 * 1024;

// Throws UpdateFeedError for a document that is too large, declares a
// document type or is not well-formed RSS.
std::vector<FeedItem> parse(std::string_view xml);

// Whether the item's link may be fetched: https, or plain http to loopback.
bool hasFetchableLink(const FeedItem& item);

// The highest build above `currentBuild` among the items that have a
// signature, a fetchable link, this channel (or none) and a minimum system
// the running one meets (when both are known); none when no item qualifies.
std::optional<FeedItem> choose(const std::vector<FeedItem>& items, std::int64_t currentBuild,
                               std::string_view channel,
                               const std::optional<SystemVersion>& system);

}  // namespace UpdateFeed
}  // namespace OrvoUpdates
