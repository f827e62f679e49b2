/*
 * Computes the automatic thread count: 1 core gives 1, 6 give 5, 16 give 8.
 */
#include "OrvoUI/Model/ModelThreads.h"

#include <algorithm>

namespace OrvoUI::Model {

int automaticModelThreads(int physicalCores) {
    return std::clamp(physicalCores - 1, 1, mostAutomaticModelThreads);
}

}  // namespace OrvoUI::Model
