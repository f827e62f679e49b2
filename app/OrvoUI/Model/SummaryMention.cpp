/*
 * Gives a mention its key, its display text and its icon, each chosen by `kind`.
 */
#include "OrvoUI/Model/SummaryMention.h"

namespace OrvoUI::Model {

std::string SummaryMention::id() const {
    switch (kind) {
        case Kind::meeting:
            return "meeting:" + target;
        case Kind::folder:
            return "folder:" + target;
        case Kind::file:
            return "file:" + target;
    }
    return {};
}

std::string SummaryMention::label() const {
    if (kind != Kind::file) return name;
    // The last component, also for a path written with a trailing slash.
    std::filesystem::path path(target);
    // "/a/notes/" has an empty filename, so one step up gives "/a/notes" and the label "notes".
    // The root is its own parent, and comparing the two ends the loop there.
    while (!path.has_filename() && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    return path.filename().string();
}

Icon SummaryMention::icon() const {
    switch (kind) {
        case Kind::meeting:
            return Icon::groups;
        case Kind::folder:
            return Icon::folder;
        case Kind::file:
            return Icon::description;
    }
    return Icon::description;
}

}  // namespace OrvoUI::Model
