/*
 * Turns the text of an update feed into items and picks the one to install. parse walks the
 * document and hands each item element to readItem, which consumes it up to its end tag; choose
 * then filters the finished list. Trouble with the document as a whole throws, while an item with
 * missing or unusable values is still listed and left for choose to pass over. Nothing is kept
 * between calls.
 */
#include "OrvoUpdates/UpdateFeed.h"

#include "OrvoUpdates/DecimalInteger.h"
#include "OrvoUpdates/UpdatesAPI.h"

#include "Http/Url.h"

#include <QXmlStreamReader>

#include <charconv>

namespace OrvoUpdates {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(QStringView s) {
    return s.toString().toStdString();
}

// Compares the namespace URI, not the prefix, so a feed may bind any prefix to it.
bool isOurs(const QXmlStreamReader& reader, const char* name) {
    return reader.namespaceUri() == text(UpdateFeed::feedNamespace) &&
           reader.name() == QLatin1String(name);
}

// Gives 0, the value for "not given", for empty text, a sign, overflow or trailing characters:
// "2048" is 2048, but "2048 B" stops at the space and is 0.
std::uint64_t lengthOf(QStringView value) {
    const std::string digits = utf8(value.trimmed());
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return length;
}

// Expects the reader on the item's start tag. Each branch must leave it on the child's end tag, so
// that the loop ends at the item's own. When an element is repeated, the last one wins.
FeedItem readItem(QXmlStreamReader& reader) {
    FeedItem item;
    while (reader.readNextStartElement()) {
        if (isOurs(reader, "build")) {
            // readElementText raises a reader error if it meets a child element, and parse then
            // refuses the whole feed.
            item.buildText = utf8(reader.readElementText());
            item.build = decimalInteger(item.buildText);
        } else if (isOurs(reader, "version")) {
            item.displayVersion = utf8(reader.readElementText());
        } else if (isOurs(reader, "minimumSystem")) {
            item.minimumSystem = utf8(reader.readElementText());
        } else if (isOurs(reader, "channel")) {
            item.channel = utf8(reader.readElementText());
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("enclosure")) {
            const auto attributes = reader.attributes();
            item.url = utf8(attributes.value(QLatin1String("url")));
            item.length = lengthOf(attributes.value(QLatin1String("length")));
            item.type = utf8(attributes.value(QLatin1String("type")));
            item.signature =
                utf8(attributes.value(text(UpdateFeed::feedNamespace), QLatin1String("signature")));
            // Reading attributes does not move the reader. Without this skip the next
            // readNextStartElement would meet the enclosure's end tag, return false and cut the
            // item short.
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    return item;
}

}  // namespace

UpdateFeedError::UpdateFeedError(const std::string& detail)
    : platform::Error("update feed unreadable: " + detail, "The update feed couldn’t be read.") {}

namespace UpdateFeed {

std::vector<FeedItem> parse(std::string_view xml) {
    // Checked before the bytes are copied; exactly 1 MiB still passes.
    if (xml.size() > maxBytes) throw UpdateFeedError("larger than 1 MiB");
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    std::vector<FeedItem> items;
    bool sawRss = false;
    // atEnd also turns true on a reader error, which is why hasError is asked after the loop.
    // Items read before the error are then discarded.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Entities declared in a document type could grow a small feed into
        // a large one; a feed has no use for them.
        if (token == QXmlStreamReader::DTD) throw UpdateFeedError("a document type declaration");
        if (token != QXmlStreamReader::StartElement) continue;
        // The first element of the document has to be rss; later ones are searched for items at
        // whatever depth they stand.
        if (!sawRss) {
            if (reader.name() != QLatin1String("rss")) throw UpdateFeedError("not RSS");
            sawRss = true;
            continue;
        }
        if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("item")) {
            items.push_back(readItem(reader));
        }
    }
    if (reader.hasError()) throw UpdateFeedError(reader.errorString().toStdString());
    if (!sawRss) throw UpdateFeedError("no rss element");
    return items;
}

bool hasFetchableLink(const FeedItem& item) {
    // The refusal becomes false, so one bad link costs one item and not the whole feed.
    try {
        platform::http::checkFetchable(item.url);
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

std::optional<FeedItem> choose(const std::vector<FeedItem>& items, std::int64_t currentBuild,
                               std::string_view channel,
                               const std::optional<SystemVersion>& system) {
    std::optional<FeedItem> best;
    for (const FeedItem& item : items) {
        if (item.signature.empty() || !hasFetchableLink(item)) continue;
        // An item without a channel suits every channel; a named one must match exactly.
        if (item.channel && *item.channel != channel) continue;
        // Passing over items without a build here is what makes both dereferences below valid. The
        // running build itself does not qualify: at 120, items 119 and 120 drop out, and of 121
        // and 125 the latter is chosen.
        if (!item.build || *item.build <= currentBuild) continue;
        if (item.minimumSystem && system) {
            const auto minimum = UpdateStatusMapping::parse(*item.minimumSystem);
            // A minimum that does not parse does not exclude the item.
            if (minimum && *minimum > *system) continue;
        }
        // The strict comparison keeps the first of two items with the same build.
        if (!best || *item.build > *best->build) best = item;
    }
    return best;
}

}  // namespace UpdateFeed
}  // namespace OrvoUpdates
