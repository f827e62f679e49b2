#pragma once
// A closed interval of numbers, both ends included.

namespace OrvoUI::Model {

struct ClosedRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const ClosedRange&) const = default;
};

}  // namespace OrvoUI::Model
