#pragma once
// The window layout of the application model: how the sidebar shows per
// width class, the open inspectors and the panels' widths, the interface
// scale and the one-shot transcript requests. Nothing here fails: a width is
// clamped into its panel's range and adjustUIScale keeps the scale within its
// bounds. Reached as `model.layout()`; main thread only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayoutTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/ScrollRequest.h"
#include "OrvoUI/Model/TranscriptReveal.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;
struct AppModelHooks;

namespace ContractKit {
class AppModelTesting;
}

class AppModelLayout final : public AppModelArea {
  public:
    using Topic = AppModelLayoutTopic;

    using ScrollRequest = OrvoUI::Model::ScrollRequest;

    AppModelLayout(AppModel& model, AppModelNavigation& navigation);

    static constexpr std::string_view uiScaleKey = "OrvoUIScale";
    static constexpr std::string_view panelWidthsKey = "OrvoPanelWidths";
    static constexpr double uiScaleMinimum = 0.8;
    static constexpr double uiScaleMaximum = 1.3;
    static constexpr double uiScaleStep = 0.1;
    // Written by the root view from the window's width.
    Observed<AppModelLayout, SizeClass> sizeClass{*this, Topic::sizeClass, SizeClass::m};
    // The user's choice for m, l and xl alike; none keeps each class's default.
    Observed<AppModelLayout, std::optional<SidebarMode>> sidebarOverride{*this,
                                                                         Topic::sidebarOverride};
    // In xs and s, the sidebar floats over the content.
    Observed<AppModelLayout, bool> sidebarOverlay{*this, Topic::sidebarOverlay, false};
    // The inspector of a detail screen's summary tab: the transcript beside it.
    Observed<AppModelLayout, bool> summaryTranscriptVisible{*this, Topic::summaryTranscriptVisible,
                                                            false};
    // Never holds the sidebar.
    Observed<AppModelLayout, std::set<Panel>> openInspectors{
        *this,
        Topic::openInspectors,
        {Panel::liveInspector, Panel::transcriptInspector, Panel::askSources}};
    // The user's widths by key(panel, class); only setPanelWidth with
    // `persist` tells onPanelWidthsChange.
    Observed<AppModelLayout, std::map<std::string, double>> panelWidths{*this, Topic::panelWidths};
    // Not clamped on assignment; each change is told to onUIScaleChange.
    Observed<AppModelLayout, double> uiScale{*this, Topic::uiScale, 1.0};
    // The part of the playback the detail transcript shows, in fractions 0...1.
    Observed<AppModelLayout, std::optional<ClosedRange>> transcriptViewport{
        *this, Topic::transcriptViewport};
    Observed<AppModelLayout, std::optional<ScrollRequest>> scrollRequest{*this,
                                                                         Topic::scrollRequest};
    // The line the transcript views on screen scroll to; a new token each time.
    Observed<AppModelLayout, std::optional<TranscriptReveal>, Announce::always> transcriptReveal{
        *this, Topic::transcriptReveal};
    // Moves on each request to find in the transcript on screen; its find
    // field takes the keys.
    Observed<AppModelLayout, std::int64_t> findRequest{*this, Topic::findRequest, 0};

    // In xs and s: full while the sidebar floats, else hidden. Wider: the
    // override, else rail in m and full in l and xl.
    SidebarMode sidebarMode(SizeClass inClass) const;
    // In xs and s the floating sidebar opens or closes; wider, the override
    // moves between full and rail.
    void toggleSidebar(SizeClass inClass);
    // The sidebar toggles; an inspector closes (the transcript one also
    // beside the summary).
    void collapsePanel(Panel panel, SizeClass inClass);
    // The stored width as stored, else the panel's default.
    double panelWidth(Panel panel, SizeClass inClass) const;
    // Clamped into the panel's range and rounded to a whole point, halves
    // away from zero; a width that is not a finite number is ignored.
    void setPanelWidth(Panel panel, SizeClass inClass, double width, bool persist);
    // The inspector of the screen on show: liveInspector on live, askSources
    // on ask, the transcript beside the summary on a detail screen's summary
    // tab, transcriptInspector everywhere else.
    bool inspectorOpen() const;
    void setInspectorOpen(bool open);
    void toggleInspector();
    // In whole tenths, within the bounds. A step that is not a finite number
    // changes nothing; a scale that is not one counts as 1.
    void adjustUIScale(double step);
    int uiScalePercent() const;
    // On live, and on a detail screen's transcript tab.
    bool canScrollTranscript() const;
    // Dropped without a token where no transcript can scroll.
    void scrollTranscript(ScrollRequest::Edge edge);
    // On any screen; the transcript views on screen act on it.
    void revealTranscriptLine(std::string lineID);
    // On a detail screen's transcript tab, which has a find field.
    bool canFindInTranscript() const;
    // Dropped where no transcript can be searched.
    void findInTranscript();

    // Each stores what it is given, as the views report it.
    void adoptSizeClass(SizeClass size) { sizeClass.set(size); }
    void showSidebarOverlay(bool shown) { sidebarOverlay.set(shown); }
    void showSummaryTranscript(bool shown) { summaryTranscriptVisible.set(shown); }
    // Unclamped, as the field keeps it.
    void scaleUI(double scale) { uiScale.set(scale); }
    void showTranscriptViewport(std::optional<ClosedRange> range) {
        transcriptViewport.set(std::move(range));
    }

    // The widths as the user left them, read back at start-up; unlike
    // setPanelWidth, neither clamped nor told to onPanelWidthsChange.
    void restorePanelWidths(std::map<std::string, double> widths) {
        panelWidths.set(std::move(widths));
    }

  private:
    friend class AppModel;
    friend class ContractKit::AppModelTesting;

    // Tells the scale's changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);
    std::optional<Panel> inspectorPanel() const;

    // The last tokens handed out.
    std::int64_t transcriptRevealCount_ = 0;
    std::int64_t scrollRequestCount_ = 0;

    // The areas it works with, given by the model that makes them all.
    AppModelNavigation& navigation_;
};

// The model's layout area, reached with the model only declared.
AppModelLayout& layoutOf(const AppModel& model);

}  // namespace OrvoUI::Model
