// The one conversion of the models' UTF-8 text to the strings Qt shows, for
// every presenter that hands text to QML.
#pragma once

#include <QString>

#include <string_view>

namespace OrvoUI {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace OrvoUI
