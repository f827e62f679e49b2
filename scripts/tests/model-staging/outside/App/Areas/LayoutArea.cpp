// A bridge area that stages instead of asking the layout.
#include "OrvoUI/Model/Areas/AppModelLayout.h"

namespace OrvoUI::App {

void setOverlay(Model::AppModelLayout& layout, bool overlay) {
    Model::Staging::set(layout.sidebarOverlay, overlay);
}

}  // namespace OrvoUI::App
