#include "OrvoUI/App/BridgeValues.h"

#include "OrvoUI/Model/QtText.h"

#include <string>

namespace OrvoUI::App {

AppEnums::NavSection Screen::section() const {
    return convertEnum<AppEnums::NavSection>(value_.section().value_or(Model::NavSection::home));
}

QString TranslationChoice::code() const {
    return qtText(std::string(Model::rawValue(value_)));
}

QString TranslationChoice::label() const {
    return qtText(std::string(Model::label(value_)));
}

}  // namespace OrvoUI::App
