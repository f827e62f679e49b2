/*
 * Sets the navigation's liveSegment to 1 by a staged in-place update from a lambda.
 */
#pragma once
#include "OrvoUI/Model/Areas/AppModelNavigation.h"

namespace OrvoUI::Screens {

using OrvoUI::Model::Staging;

inline void showSummary(Model::AppModelNavigation& navigation) {
    Staging::update(navigation.liveSegment, [](auto& segment) { segment = 1; });
}

}  // namespace OrvoUI::Screens
