/*
 * Converts the model values the wrappers hold into the enum and the strings QML reads.
 */
#include "OrvoUI/App/NavigationValues.h"

#include <string>

namespace OrvoUI::App {

// With no section this gives home, so only hasSection() tells the two apart.
AppEnums::NavSection Screen::section() const {
    return convertEnum<AppEnums::NavSection>(value_.section().value_or(Model::NavSection::home));
}

QString NavSectionRow::id() const {
    return QString::fromUtf8(std::string(Model::rawValue(value_)));
}

QString NavSectionRow::label() const {
    return QString::fromUtf8(std::string(Model::label(value_)));
}

QString NavSectionRow::icon() const {
    return QString::fromUtf8(std::string(Model::rawValue(Model::icon(value_))));
}

}  // namespace OrvoUI::App
