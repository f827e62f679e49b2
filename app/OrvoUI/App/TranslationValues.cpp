/*
 * Converts the language a menu choice holds into the code and label QML shows, afresh on each
 * read.
 */
#include "OrvoUI/App/TranslationValues.h"

#include "OrvoUI/Model/QtText.h"

#include <string>

namespace OrvoUI::App {

QString TranslationChoice::code() const {
    return qtText(std::string(Model::rawValue(value_)));
}

QString TranslationChoice::label() const {
    return qtText(std::string(Model::label(value_)));
}

}  // namespace OrvoUI::App
