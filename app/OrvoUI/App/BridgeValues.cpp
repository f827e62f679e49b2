/*
 * Looks up the sidebar section and the display texts from the stored record on each read, so
 * nothing here is cached.
 */
#include "OrvoUI/App/BridgeValues.h"

#include "OrvoUI/Model/QtText.h"

#include <string>

namespace OrvoUI::App {

// A screen without a section reads as home, so check hasSection first.
AppEnums::NavSection Screen::section() const {
    return convertEnum<AppEnums::NavSection>(value_.section().value_or(Model::NavSection::home));
}

QString NavSectionRow::id() const {
    return QString::fromUtf8(std::string(Model::rawValue(value_)));
}

QString NavSectionRow::label() const {
    return QString::fromUtf8(std::string(Model::label(value_)));
}

// Two lookups: the section gives its icon, then the icon its raw name.
QString NavSectionRow::icon() const {
    return QString::fromUtf8(std::string(Model::rawValue(Model::icon(value_))));
}

QString TranslationChoice::code() const {
    return qtText(std::string(Model::rawValue(value_)));
}

QString TranslationChoice::label() const {
    return qtText(std::string(Model::label(value_)));
}

}  // namespace OrvoUI::App
