// Tests lay out the state they start from.
#include "OrvoUI/Model/Areas/AppModelLayout.h"

using OrvoUI::Model::Staging;

void stageOverlay(OrvoUI::Model::AppModelLayout& layout) {
    Staging::set(layout.sidebarOverlay, true);
}
