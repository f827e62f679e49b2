// Writes to the model's fields from outside their areas, one per
// ORVO_FIELD_WRITE case, each of which must not compile; without a case, the
// same changes asked of the areas' operations, which must.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"

#ifndef ORVO_FIELD_WRITE
#define ORVO_FIELD_WRITE 0
#endif

namespace OrvoUI::Model::FieldWriteFixture {

void closeFloatingSidebar(AppModelLayout& layout) {
#if ORVO_FIELD_WRITE == 1
    layout.sidebarOverlay.set(false);
#else
    layout.showSidebarOverlay(false);
#endif
}

void showSummarySegment(AppModelNavigation& navigation) {
#if ORVO_FIELD_WRITE == 2
    navigation.liveSegment.modify([](std::int64_t& segment) { segment = 1; });
#elif ORVO_FIELD_WRITE == 3
    navigation.liveSegment.update([](std::int64_t& segment) { segment = 1; });
#else
    navigation.showLiveSegment(1);
#endif
}

void clearSearchFilters(AppModel& model) {
#if ORVO_FIELD_WRITE == 4
    model.searchFilters.set(SearchFilters::none());
#else
    model.filterSearch(SearchFilters::none());
#endif
}

// An area of its own may not write another area's fields either.
class VisitingArea final : public AppModelArea {
  public:
    explicit VisitingArea(AppModel& model) : AppModelArea(model) {}

    void scaleUp(AppModelLayout& layout) {
#if ORVO_FIELD_WRITE == 5
        layout.uiScale.set(1.2);
#else
        layout.scaleUI(1.2);
#endif
    }
};

}  // namespace OrvoUI::Model::FieldWriteFixture
