/*
 * Builds a usage record from weekly figures and derives the tokens left and the share used, both
 * kept in bounds: never below zero, and the share never above 1.
 */
#include "OrvoUI/Model/Services/AccountRecords.h"

#include "Text/Text.h"

#include <algorithm>
#include <limits>

namespace OrvoUI::Model {

AccountUsage AccountUsage::make(std::string planName, std::optional<std::string> planID,
                                std::int64_t weeklyLimit, std::int64_t weeklyUsed,
                                double weeklyResetsAt, std::optional<std::int64_t> availableTokens,
                                std::int64_t requests) {
    AccountUsage usage;
    // Must come before planName is moved from on the next line, as the fallback ID is its
    // lowercase form.
    usage.planID = planID ? std::move(*planID) : platform::text::lowercased(planName);
    usage.planName = std::move(planName);
    usage.weeklyLimit = weeklyLimit;
    usage.weeklyUsed = weeklyUsed;
    usage.weeklyResetsAt = weeklyResetsAt;
    usage.requests = requests;
    // The fallback reads weeklyLimit and weeklyUsed, so both have to be set by now.
    usage.availableTokens = availableTokens ? *availableTokens : usage.weeklyRemaining();
    return usage;
}

std::int64_t AccountUsage::weeklyRemaining() const {
    std::int64_t remaining = 0;
    // Figures come from the service; an overflowing difference saturates.
    if (__builtin_sub_overflow(weeklyLimit, weeklyUsed, &remaining)) {
        // A negative weeklyUsed can only overflow upwards, a positive one only downwards, which
        // counts as nothing left.
        return weeklyUsed < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    return std::max<std::int64_t>(remaining, 0);
}

double AccountUsage::fractionUsed() const {
    // Without a positive limit the plan counts as used up, which also avoids dividing by zero.
    if (weeklyLimit <= 0) return 1;
    return std::clamp(double(weeklyUsed) / double(weeklyLimit), 0.0, 1.0);
}

}  // namespace OrvoUI::Model
