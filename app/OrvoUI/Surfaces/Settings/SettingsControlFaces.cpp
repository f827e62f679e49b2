/*
 * Turns the menu texts and icon values held by the faces into Qt strings, afresh on each read.
 */
#include "OrvoUI/Surfaces/Settings/SettingsControlFaces.h"

#include "RawValue/RawValue.h"

namespace OrvoUI::Surfaces {

// Keeps the order of the menu's items, so `checked` is an index into this list too.
QStringList SettingsMenuFace::items() const {
    QStringList texts;
    for (const auto& item : value_.items) texts.push_back(QString::fromStdString(item.text));
    return texts;
}

QString SettingsUpdateFace::icon() const {
    return QString::fromStdString(std::string(platform::rawValue(value_.icon)));
}

QString SettingsToneFace::icon() const {
    return QString::fromStdString(std::string(platform::rawValue(value_.icon)));
}

}  // namespace OrvoUI::Surfaces
