// The sample store's written summary with its demo versions, edited
// Markdown, template names, and the web pages with simulated generation,
// selection edits and saved HTML.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <QPointer>

#include <unordered_set>
#include <utility>

namespace OrvoUI::Model {
namespace {

// Serves written summaries and web pages built from one demo document and one demo page, and
// simulates the AI work on them. The current version number, shared by all meetings, decides how
// the document reads and which edited Markdown is found. Pages are kept in a map by meeting id,
// and both selection edits and saved HTML reach it through storeWebHTML, which sanitizes first.
// Waits and announcements let other code change that map, so pages are looked up again after them
// instead of being held by pointer.
constexpr const char* meetingGone = "This meeting no longer exists.";
constexpr const char* pageChanged = "The page changed; select the part again.";
constexpr const char* editRefused = "The edit couldn\u2019t be applied.";
constexpr const char* invalidMarkdown = "Invalid Markdown document.";
constexpr const char* editedMarker = " (edited)";

// Has to agree with the highest number in demoVersions and with the value currentVersion_ starts
// from.
constexpr std::int64_t newestVersion = 3;

struct DemoVersion {
    std::int64_t number;
    const char* time;
};
// Newest first, which is the order summaryVersions lists them in.
constexpr DemoVersion demoVersions[] = {{3, "11:04"}, {2, "10:58"}, {1, "10:53"}};

// Version 2 of "loan" gives "loan#2", so Markdown edited at one version is not found while another
// is current.
std::string markdownKey(const std::string& meetingID, std::int64_t version) {
    return meetingID + "#" + std::to_string(version);
}

// The selection with the marker before its last closing tag, or at its end.
std::string markedSelection(const std::string& selection) {
    std::string marked = selection;
    // The last closing tag is used so that the marker lands inside that element, not after it.
    // Plain text such as "Total" has no tag and becomes "Total (edited)".
    const std::size_t tag = marked.rfind("</");
    marked.insert(tag == std::string::npos ? marked.size() : tag, editedMarker);
    return marked;
}

// Every occurrence, left to right, without overlaps; the replacement is not
// searched again.
std::string replacedEverywhere(std::string_view text, std::string_view from, std::string_view to) {
    // `from` must not be empty: an empty match would never move `start` forward and the loop would
    // not end. sampleHolds rules that out for the edit. Replacing X by XX in "aXbX" gives
    // "aXXbXX", as the search resumes behind each match in the original text.
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos;
         at = text.find(from, start)) {
        result.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

// The first page of the layout in the meeting's list, or null.
template <class Pages>
auto firstPage(Pages& pages, const std::string& meetingID, WebSummaryLayout layout)
    -> decltype(&pages.begin()->second.front()) {
    // The pointer type follows the map's constness, so webSummary gets a read-only page and
    // findWebSummary a writable one. The begin() in the return type is never evaluated, so an
    // empty map is fine.
    const auto list = pages.find(meetingID);
    if (list == pages.end()) return nullptr;
    for (auto& page : list->second) {
        if (page.layout == layout) return &page;
    }
    return nullptr;
}

// An empty selection has to be refused separately, because find would report it in any page.
bool sampleHolds(const WebSummary* page, const std::string& selection) {
    return page != nullptr && !selection.empty() && page->html.find(selection) != std::string::npos;
}

}  // namespace

// Written summary

std::vector<SummarySection> SampleMeetingStore::summary(const std::string& meetingID) const {
    assertMainThread();
    // summaryOfVersion ignores the meeting id, so an unknown meeting has to be turned away here.
    if (!knowsMeeting(meetingID)) return {};
    return summaryOfVersion(meetingID, currentVersion_);
}

std::vector<SummarySection> SampleMeetingStore::summaryOfVersion(const std::string&,
                                                                 std::int64_t version) const {
    assertMainThread();
    // A copy of this call's own, which is why sections can be changed and moved out below.
    std::vector<SummarySection> sections = SampleData::summaryDoc();
    // Anything from 3 up reads as the newest; older versions are derived from it by leaving
    // content out.
    if (version >= newestVersion) return sections;
    std::vector<SummarySection> older;
    for (SummarySection& section : sections) {
        if (section.title == "Decisions") {
            // Decisions edited in the newest version are absent from both older ones.
            std::erase_if(section.items, [](const SummaryItem& item) { return item.edited; });
        } else if (section.title == "Next steps") {
            // Version 1 has no such section at all, while version 2 keeps its first two items.
            if (version == 1) continue;
            // The size check matters because resize would pad a shorter list with blank items:
            // four items become two, but a single one stays single.
            if (section.items.size() >= 3) section.items.resize(2);
        }
        older.push_back(std::move(section));
    }
    return older;
}

std::vector<SummaryVersion> SampleMeetingStore::summaryVersions(
    const std::string& meetingID) const {
    assertMainThread();
    if (meetingID != "loan") return {};
    std::vector<SummaryVersion> versions;
    for (const DemoVersion& demo : demoVersions) {
        // The flag follows currentVersion_: after version 2 is restored, the list is still 3, 2,
        // 1, with the second entry marked as current.
        versions.push_back({demo.number,
                            "Version " + std::to_string(demo.number) + " \u00b7 " + demo.time,
                            demo.number == currentVersion_});
    }
    return versions;
}

void SampleMeetingStore::restoreSummary(const std::string&, std::int64_t version) {
    assertMainThread();
    if (version < 1 || version > newestVersion) return;
    // Only the number moves. Markdown saved under the other versions stays in the map and is found
    // again once its version is restored.
    setIfChanged(currentVersion_, version, [this] { emit changed(Topic::meetingData); });
}

void SampleMeetingStore::checkAIWork(const std::string& meetingID) const {
    // The meeting is checked before the permission, so an unknown one is reported as gone and not
    // as having AI turned off.
    if (!knowsMeeting(meetingID)) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    if (!isAIAllowed(meetingID)) throw AIServiceError::aiOff();
}

QCoro::Task<void> SampleMeetingStore::regenerateSummary(std::string meetingID) {
    co_await regenerateSummary(std::move(meetingID), std::stop_token());
}

// The parameters are taken by value so they live in the coroutine's frame; a reference could
// outlive the caller's string during the wait.
QCoro::Task<void> SampleMeetingStore::regenerateSummary(std::string meetingID,
                                                        std::stop_token stop) {
    assertMainThread();
    checkAIWork(meetingID);
    // The store can be destroyed during the wait. The QPointer then reads null, and the task ends
    // quietly without touching any member.
    QPointer<SampleMeetingStore> self(this);
    if (latency_ > 0) {
        co_await executor_.sleep(latency_, stop);
    }
    if (self && self->markSpeakersChanged(meetingID, false)) emit self->changed(Topic::meetingData);
}

std::optional<std::string> SampleMeetingStore::summaryMarkdown(const std::string& meetingID) const {
    assertMainThread();
    const auto found = summaryDocuments_.find(markdownKey(meetingID, currentVersion_));
    if (found == summaryDocuments_.end()) return std::nullopt;
    return found->second;
}

void SampleMeetingStore::saveSummaryMarkdown(const std::string& markdown,
                                             const std::string& meetingID) {
    saveSummaryVersionMarkdown(markdown, meetingID, currentVersion_);
}

void SampleMeetingStore::saveSummaryVersionMarkdown(const std::string& markdown,
                                                    const std::string& meetingID,
                                                    std::int64_t version) {
    assertMainThread();
    // Checked before the map is touched, as refused text must not leave an entry that
    // summaryMarkdown would return as an edited document.
    if (!SummaryDocument::isSafe(markdown))
        throw AIServiceError::failed(invalidMarkdown, AIFailureKind::unknown);
    setIfChanged(summaryDocuments_[markdownKey(meetingID, version)], markdown,
                 [this] { emit changed(Topic::meetingData); });
}

void SampleMeetingStore::setTemplate(const std::string& meetingID,
                                     const std::string& templateName) {
    assertMainThread();
    Meeting* meeting = findMeeting(meetingID);
    if (meeting == nullptr) return;
    setIfChanged(meeting->template_, templateName, [&] { announceMeetings({meetingID}); });
}

// Web pages

std::optional<WebSummary> SampleMeetingStore::webSummary(const std::string& meetingID,
                                                         WebSummaryLayout layout) const {
    assertMainThread();
    const WebSummary* page = firstPage(webSummaries_, meetingID, layout);
    if (page == nullptr) return std::nullopt;
    return *page;
}

std::vector<WebSummaryLayout> SampleMeetingStore::webSummaryLayouts(
    const std::string& meetingID) const {
    assertMainThread();
    std::vector<WebSummaryLayout> layouts;
    if (const auto pages = webSummaries_.find(meetingID); pages != webSummaries_.end()) {
        for (const WebSummary& page : pages->second) layouts.push_back(page.layout);
    }
    return layouts;
}

WebSummary* SampleMeetingStore::findWebSummary(const std::string& meetingID,
                                               WebSummaryLayout layout) {
    return firstPage(webSummaries_, meetingID, layout);
}

double SampleMeetingStore::webGenerationDelay() const {
    assertMainThread();
    return webGenerationDelay_;
}

void SampleMeetingStore::setWebGenerationDelay(double seconds) {
    assertMainThread();
    // Applies to calls that have yet to reach their wait; one already waiting was handed its
    // length and keeps it.
    webGenerationDelay_ = seconds;
}

const std::string& SampleMeetingStore::lastWebEditInstruction() const {
    assertMainThread();
    return lastWebEditInstruction_;
}

void SampleMeetingStore::setLastWebEditInstruction(std::string instruction) {
    assertMainThread();
    setIfChanged(lastWebEditInstruction_, std::move(instruction),
                 [this] { emit changed(Topic::meetingData); });
}

QCoro::Task<void> SampleMeetingStore::generateWebSummary(std::string meetingID,
                                                         WebSummaryLayout layout,
                                                         std::string instruction) {
    co_await generateWebSummary(std::move(meetingID), layout, std::move(instruction),
                                std::stop_token());
}

QCoro::Task<void> SampleMeetingStore::generateWebSummary(std::string meetingID,
                                                         WebSummaryLayout layout, std::string,
                                                         std::stop_token stop) {
    assertMainThread();
    checkAIWork(meetingID);
    QPointer<SampleMeetingStore> self(this);
    if (webGenerationDelay_ > 0) {
        co_await executor_.sleep(webGenerationDelay_, stop);
    }
    // Unlike regenerateSummary, a store destroyed during the wait is an error here, because no
    // page was made.
    if (!self) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    // The old page goes first, with an announcement of its own, so observers see the layout
    // without a page before the new one arrives. A meeting's first generation also announces here,
    // for its new empty list; if the list exists but lacks this layout, only the final
    // announcement is made.
    const auto [slot, created] = webSummaries_.try_emplace(meetingID);
    const bool removed =
        std::erase_if(slot->second, [&](const WebSummary& p) { return p.layout == layout; }) > 0;
    if (created || removed) emit changed(Topic::meetingData);
    WebSummary page = SampleData::webSummary();
    // The demo page comes with a layout of its own, and lookups go by this field.
    page.layout = layout;
    // An observer of the first announcement may have changed the map.
    std::vector<WebSummary>& pages = webSummaries_[meetingID];
    // Repeated because that observer may have added a page of this layout, and the list holds at
    // most one for each.
    std::erase_if(pages, [&](const WebSummary& p) { return p.layout == layout; });
    pages.insert(pages.begin(), std::move(page));
    emit changed(Topic::meetingData);
}

QCoro::Task<WebSummary> SampleMeetingStore::editWebSummary(std::string meetingID,
                                                           WebSummaryLayout layout,
                                                           std::string selection,
                                                           std::string instruction) {
    auto edit = editWebSummary(std::move(meetingID), layout, std::move(selection),
                               std::move(instruction), std::stop_token());
    WebSummary page = co_await edit;
    co_return page;
}

QCoro::Task<WebSummary> SampleMeetingStore::editWebSummary(std::string meetingID,
                                                           WebSummaryLayout layout,
                                                           std::string selection,
                                                           std::string instruction,
                                                           std::stop_token stop) {
    assertMainThread();
    checkAIWork(meetingID);
    // Checked before the wait as well, so a selection that is already stale fails at once.
    if (!sampleHolds(findWebSummary(meetingID, layout), selection))
        throw AIServiceError::failed(pageChanged, AIFailureKind::unknown);
    QPointer<SampleMeetingStore> self(this);
    if (webGenerationDelay_ > 0) {
        co_await executor_.sleep(webGenerationDelay_, stop);
    }
    if (!self) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    // A generation during the wait may have replaced or moved the page, so it
    // is found again by its layout, never by where it was.
    if (!sampleHolds(findWebSummary(meetingID, layout), selection))
        throw AIServiceError::failed(pageChanged, AIFailureKind::unknown);
    // Stored before the page is touched, so the instruction is kept even when the edit is refused
    // below.
    setLastWebEditInstruction(std::move(instruction));
    // An observer of that announcement may have changed the pages.
    WebSummary* page = findWebSummary(meetingID, layout);
    if (!sampleHolds(page, selection))
        throw AIServiceError::failed(pageChanged, AIFailureKind::unknown);
    // Built as a separate string, so the page's HTML has been read to its end before storeWebHTML
    // replaces it. If the selection "Total" occurs twice, both places become "Total (edited)".
    const std::string edited =
        replacedEverywhere(page->html, selection, markedSelection(selection));
    // A refusal comes before anything is stored, so the page still has its earlier HTML and
    // citations.
    if (!storeWebHTML(meetingID, *page, edited))
        throw AIServiceError::failed(editRefused, AIFailureKind::unknown);
    // Storing announces, and an observer may have moved or removed the page, so the old pointer
    // can't be used any more.
    page = findWebSummary(meetingID, layout);
    if (page == nullptr) throw AIServiceError::failed(pageChanged, AIFailureKind::unknown);
    // A copy: the task moves from what it is handed, and the page stays.
    WebSummary result = *page;
    co_return result;
}

bool SampleMeetingStore::storeWebHTML(const std::string& meetingID, WebSummary& page,
                                      std::string_view html) {
    std::unordered_set<std::string> lines;
    for (const TranscriptLine& line : transcript(meetingID)) lines.insert(line.id);
    auto sanitized = WebSummarySanitizer::sanitize(html, lines, page.version, true);
    // Leaves before the first write, which keeps HTML and citations from going out of step when
    // the input is refused.
    if (!sanitized) return false;
    // Copied now because `page` may refer to a removed element once the HTML has been announced.
    const WebSummaryLayout layout = page.layout;
    setIfChanged(page.html, std::move(sanitized->html),
                 [this] { emit changed(Topic::meetingData); });
    // An observer of the html announcement may have replaced the page.
    if (WebSummary* current = findWebSummary(meetingID, layout)) {
        setIfChanged(current->citations, std::move(sanitized->citations),
                     [this] { emit changed(Topic::meetingData); });
    }
    // Means that the sanitizer accepted the HTML. It is also true when nothing differed, or when
    // the page was gone by the second lookup.
    return true;
}

void SampleMeetingStore::saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                                            WebSummaryLayout layout) {
    assertMainThread();
    // The result is dropped here, whereas editWebSummary turns a false one into an error.
    if (WebSummary* page = findWebSummary(meetingID, layout)) storeWebHTML(meetingID, *page, html);
}

}  // namespace OrvoUI::Model
