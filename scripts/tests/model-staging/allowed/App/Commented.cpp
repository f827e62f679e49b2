// Staging is for tests; this file asks the area, as "Staging" in a string
// or a comment does not write anything.
/* Nor does Staging::set in a block comment. */
#include "OrvoUI/Model/Areas/AppModelLayout.h"

namespace OrvoUI::App {

struct StagingArea {};  // another name that starts alike

const char* note() {
    return "Staging::set(field, value)";
}

void closeOverlay(Model::AppModelLayout& layout) {
    layout.showSidebarOverlay(false);
}

}  // namespace OrvoUI::App
