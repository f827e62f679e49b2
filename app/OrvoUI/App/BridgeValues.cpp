#include "OrvoUI/App/BridgeValues.h"

namespace OrvoUI::App {

AppEnums::NavSection Screen::section() const {
    return convertEnum<AppEnums::NavSection>(value_.section().value_or(Model::NavSection::home));
}

}  // namespace OrvoUI::App
