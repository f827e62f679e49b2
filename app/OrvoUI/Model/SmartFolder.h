#pragma once
// A smart workspace of the meetings library: a view whose members follow
// from the meetings' own fields (today, this week, starred, one summary
// template, one tag), with the label and count it was made with. Its
// identity is its kind alone, so a fresh count keeps the same folder.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Meeting.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Model {

struct SmartFolder {
    struct Kind {
        enum class Case { today, thisWeek, starred, template_, tag };
        Case case_ = Case::today;
        std::string name{};  // the template or the tag; empty for the others

        static Kind today() { return {Case::today, {}}; }
        static Kind thisWeek() { return {Case::thisWeek, {}}; }
        static Kind starred() { return {Case::starred, {}}; }
        static Kind template_(std::string name) { return {Case::template_, std::move(name)}; }
        static Kind tag(std::string name) { return {Case::tag, std::move(name)}; }

        bool operator==(const Kind&) const = default;
    };

    Kind kind{};
    std::string label{};
    std::int64_t count = 0;

    // Without a label, the kind's default: "Today", "This Week", "Starred",
    // the template's name, or "#" and the tag.
    static SmartFolder make(Kind kind, std::optional<std::string> label = std::nullopt,
                            std::int64_t count = 0);

    // "today", "week", "starred", "template:<name>" or "tag:<name>".
    std::string id() const;
    Icon icon() const;
    // Names compare exactly. A meeting without a start time goes by its
    // display date: "Today…" for today, "Today…" or "Yesterday…" for this week.
    bool matches(const Meeting& meeting, double now, const Calendar& calendar) const;

    bool operator==(const SmartFolder&) const = default;
};

}  // namespace OrvoUI::Model
