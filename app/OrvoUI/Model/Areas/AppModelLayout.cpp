// The main window's layout state: the sidebar, the inspectors and the
// panels' widths, the interface scale and the transcript requests.

#include "OrvoUI/Model/Areas/AppModelLayout.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvoUI::Model {

namespace {

// The classes too narrow to keep a sidebar beside the content.
bool floatsSidebar(SizeClass sizeClass) {
    return sizeClass <= SizeClass::s;
}

}  // namespace

AppModelLayout::AppModelLayout(AppModel& model, AppModelNavigation& navigation)
    : AppModelArea(model), navigation_(navigation) {}

void AppModelLayout::installHooks(const AppModelHooks& hooks) {
    uiScale.tellChanges(hooks.onUIScaleChange);
}

SidebarMode AppModelLayout::sidebarMode(SizeClass inClass) const {
    return Model::sidebarMode(inClass, sidebarOverlay.get(), sidebarOverride.get());
}

void AppModelLayout::toggleSidebar(SizeClass inClass) {
    assertMainThread();
    if (floatsSidebar(inClass)) {
        sidebarOverlay.set(!sidebarOverlay.get());
        return;
    }
    sidebarOverride.set(sidebarMode(inClass) == SidebarMode::full ? SidebarMode::rail
                                                                  : SidebarMode::full);
}

void AppModelLayout::collapsePanel(Panel panel, SizeClass inClass) {
    assertMainThread();
    switch (panel) {
        case Panel::sidebar:
            toggleSidebar(inClass);
            return;
        case Panel::transcriptInspector:
            summaryTranscriptVisible.set(false);
            break;
        case Panel::liveInspector:
        case Panel::askSources:
            break;
    }
    openInspectors.modify([panel](std::set<Panel>& open) { open.erase(panel); });
}

double AppModelLayout::panelWidth(Panel panel, SizeClass inClass) const {
    const auto& widths = panelWidths.get();
    const auto stored = widths.find(key(panel, inClass));
    // Restored settings can hold anything; a width out of range would break
    // the window's layout, so it is read within range and the next resize
    // stores what was shown.
    return shownWidth(panel, inClass,
                      stored == widths.end() ? std::nullopt : std::optional(stored->second));
}

void AppModelLayout::setPanelWidth(Panel panel, SizeClass inClass, double width, bool persist) {
    assertMainThread();
    // A divider that measured nothing sends no width worth keeping.
    if (!std::isfinite(width)) return;
    const ClosedRange bounds = range(panel);
    const double kept = std::round(std::clamp(width, bounds.lower, bounds.upper));
    panelWidths.modify(
        [&](std::map<std::string, double>& widths) { widths[key(panel, inClass)] = kept; });
    if (persist && hooks().onPanelWidthsChange) hooks().onPanelWidthsChange(panelWidths.get());
}

std::optional<Panel> AppModelLayout::inspectorPanel() const {
    const Screen& shown = navigation_.screen.get();
    switch (shown.kind) {
        case Screen::Kind::live:
            return Panel::liveInspector;
        case Screen::Kind::ask:
            return Panel::askSources;
        case Screen::Kind::detail:
            // The summary tab's inspector is the transcript beside it.
            if (shown.tab == DetailTab::summary) return std::nullopt;
            return Panel::transcriptInspector;
        default:
            return Panel::transcriptInspector;
    }
}

bool AppModelLayout::inspectorOpen() const {
    const auto panel = inspectorPanel();
    if (!panel) return summaryTranscriptVisible.get();
    return openInspectors.get().contains(*panel);
}

void AppModelLayout::setInspectorOpen(bool open) {
    assertMainThread();
    const auto panel = inspectorPanel();
    if (!panel) {
        summaryTranscriptVisible.set(open);
        return;
    }
    openInspectors.modify([&](std::set<Panel>& inspectors) {
        if (open) {
            inspectors.insert(*panel);
        } else {
            inspectors.erase(*panel);
        }
    });
}

void AppModelLayout::toggleInspector() {
    setInspectorOpen(!inspectorOpen());
}

void AppModelLayout::adjustUIScale(double step) {
    assertMainThread();
    if (!std::isfinite(step)) return;
    const double current = std::isfinite(uiScale.get()) ? uiScale.get() : 1.0;
    // In whole tenths, so that repeated steps land on 1.1, 1.2 ... exactly as
    // the percentages show them.
    const double tenths = std::round(current * 10) + std::round(step * 10);
    uiScale.set(
        std::clamp(tenths, std::round(uiScaleMinimum * 10), std::round(uiScaleMaximum * 10)) / 10);
}

int AppModelLayout::uiScalePercent() const {
    const double scale = uiScale.get();
    if (!std::isfinite(scale)) return 100;
    // A stored scale is not clamped, so a huge one must not overflow.
    const double percent = std::round(scale * 100);
    return static_cast<int>(std::clamp(percent, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

bool AppModelLayout::canScrollTranscript() const {
    const Screen& shown = navigation_.screen.get();
    return shown.kind == Screen::Kind::live ||
           (shown.kind == Screen::Kind::detail && shown.tab == DetailTab::transcript);
}

void AppModelLayout::scrollTranscript(ScrollRequest::Edge edge) {
    assertMainThread();
    if (!canScrollTranscript()) return;
    ++scrollRequestCount_;
    scrollRequest.set(ScrollRequest{edge, scrollRequestCount_});
}

bool AppModelLayout::canFindInTranscript() const {
    const Screen& shown = navigation_.screen.get();
    return shown.kind == Screen::Kind::detail && shown.tab == DetailTab::transcript;
}

void AppModelLayout::findInTranscript() {
    assertMainThread();
    if (!canFindInTranscript()) return;
    findRequest.set(findRequest.get() + 1);
}

void AppModelLayout::revealTranscriptLine(std::string lineID) {
    assertMainThread();
    ++transcriptRevealCount_;
    transcriptReveal.set(TranscriptReveal{std::move(lineID), transcriptRevealCount_});
}

}  // namespace OrvoUI::Model
