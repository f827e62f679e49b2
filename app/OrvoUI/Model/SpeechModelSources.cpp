#include "OrvoUI/Model/SpeechModelSources.h"

#include "OrvoUI/Model/CountFormat.h"

#include <algorithm>

namespace OrvoUI::Model {

namespace {

std::string conversionPercent(double fraction) {
    return std::to_string(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100)) + " %";
}

}  // namespace

std::string headline(const SpeechModelSources& sources) {
    using Activity = SpeechModelSources::Activity;
    switch (sources.activity) {
        case Activity::measuring:
            return "Checking what to download\u2026";
        case Activity::downloading:
            if (const auto progress =
                    CountFormat::byteProgress(sources.bytesWritten, sources.totalBytes))
                return "Downloading " + *progress;
            return "Downloading\u2026";
        case Activity::importing:
            return "Checking the models in " + sources.folder.value_or("the folder") + "\u2026";
        case Activity::converting: {
            const auto item =
                std::find_if(sources.items.begin(), sources.items.end(),
                             [](const SpeechModelItem& i) { return i.converted.has_value(); });
            const std::string what = sources.converting.empty() ? "the model" : sources.converting;
            return "Converting " + what + "\u2026" +
                   (item == sources.items.end() ? std::string()
                                                : " " + conversionPercent(*item->converted));
        }
        case Activity::idle:
            break;
    }
    if (sources.folder) return "From " + *sources.folder + ":";
    // Nothing to fetch was found (every listing failed): the items say why.
    if (sources.totalBytes && *sources.totalBytes > 0) {
        const bool complete = std::all_of(
            sources.items.begin(), sources.items.end(), [](const SpeechModelItem& item) {
                return item.state == SpeechModelItem::State::installed;
            });
        if (complete) return "Downloaded " + CountFormat::bytes(*sources.totalBytes);
        return "Downloaded " + CountFormat::bytes(sources.bytesWritten) + " of " +
               CountFormat::bytes(*sources.totalBytes);
    }
    return {};
}

std::string title(const SpeechModelItem& item) {
    std::string line = item.name;
    if (!item.about.empty()) line += " \u2014 " + item.about;
    if (item.totalBytes && *item.totalBytes > 0)
        line += " \u00b7 " + CountFormat::bytes(*item.totalBytes);
    return line;
}

std::string detail(const SpeechModelItem& item) {
    using State = SpeechModelItem::State;
    switch (item.state) {
        case State::waiting:
            // The size is in the item's name once it is known.
            return item.result;
        case State::working:
            if (item.converted) return "Converting\u2026 " + conversionPercent(*item.converted);
            // The pause before the next try, until the try moves bytes again.
            if (!item.result.empty()) return item.result;
            if (const auto progress = CountFormat::byteProgress(item.bytesWritten, item.totalBytes))
                return *progress;
            return "Checking\u2026";
        case State::installed:
        case State::failed:
        case State::absent:
            return item.result;
    }
    return item.result;
}

std::optional<std::string> failureMessage(const SpeechModelSources& sources) {
    const auto failed =
        std::find_if(sources.items.begin(), sources.items.end(), [](const SpeechModelItem& item) {
            return item.state == SpeechModelItem::State::failed && !item.result.empty();
        });
    if (failed == sources.items.end()) return std::nullopt;
    // The next step follows the cause: a full disk is not mended by
    // checking the connection.
    const bool disk = failed->result.starts_with("Not enough free space");
    // A closed repository opens to the user's own account, not to a
    // better connection.
    const bool closed = !failed->conditionsPage.empty();
    // Files that arrived whole and checked but did not convert are not
    // mended by the connection or the host either.
    const bool converting = failed->result.starts_with("couldn\u2019t convert");
    // A file the hub does not hold is not mended by the connection; a hub
    // that limits downloads or fails on its side, by waiting.
    const bool absent = failed->result.ends_with("not found on the hub") ||
                        failed->result.ends_with("not in the repository");
    const bool limited = failed->result.ends_with("the hub is limiting downloads");
    const bool serverSide = failed->result.find("server error 5") != std::string::npos;
    // A proxy that refuses the tunnel does so for every host until its
    // settings change.
    const bool proxy = failed->result.find(": the proxy ") != std::string::npos;
    // A cause that ends its own sentence takes no second full stop.
    std::string cause = failed->result;
    while (cause.ends_with('.')) cause.pop_back();
    // The line shows under Settings › Storage too, which has no field for
    // the host: the text names the screen that has it.
    return "Couldn\u2019t download " + failed->name + ": " + cause +
           (disk     ? ". Free some space on the disk, then try again."
            : closed ? ". Accept them on " + failed->conditionsPage +
                           ", keep your hub access token in Settings \u203a Models & Memory, "
                           "then try again."
            : converting ? ". Try again, or use a folder that holds the models."
            : absent     ? ". Check the host to download from in Settings \u203a Models & Memory, "
                           "then try again, or use a folder that holds the models."
            : limited    ? ". Try again in a few minutes, or use a folder that holds the models."
            : serverSide ? ". Try again later, check the host to download from in Settings "
                           "\u203a Models & Memory, or use a folder that holds the models."
            : proxy      ? ". Check the proxy settings, then try again, or use a folder that "
                           "holds the models."
                         : ". Check the connection and the host to download from in Settings "
                           "\u203a Models & Memory, then try again, or use a folder that holds "
                           "the models.");
}

std::optional<double> fraction(const SpeechModelItem& item) {
    if (item.state == SpeechModelItem::State::working && item.converted)
        return std::clamp(*item.converted, 0.0, 1.0);
    if (item.state != SpeechModelItem::State::working || !item.totalBytes) return std::nullopt;
    if (*item.totalBytes < 1) return 1.0;
    return std::clamp(
        static_cast<double>(item.bytesWritten) / static_cast<double>(*item.totalBytes), 0.0, 1.0);
}

}  // namespace OrvoUI::Model
