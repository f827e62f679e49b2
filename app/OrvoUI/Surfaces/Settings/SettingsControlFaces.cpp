#include "OrvoUI/Surfaces/Settings/SettingsControlFaces.h"

#include "RawValue/RawValue.h"

namespace OrvoUI::Surfaces {

namespace Details = SettingsDetails;

QString inkName(Details::Ink ink) {
    using I = Details::Ink;
    switch (ink) {
        case I::t1:
            return "t1";
        case I::t2:
            return "t2";
        case I::t3:
            return "t3";
        case I::fill:
            return "fill";
        case I::accent:
            return "accent";
        case I::accentText:
            return "accentText";
        case I::localText:
            return "localText";
        case I::danger:
            return "danger";
        case I::warn:
            return "warn";
        case I::warnText:
            return "warnText";
    }
    return "t2";
}

QStringList SettingsMenuFace::items() const {
    QStringList texts;
    for (const auto& item : value_.items) texts.push_back(QString::fromStdString(item.text));
    return texts;
}

QString SettingsUpdateFace::icon() const {
    return QString::fromStdString(std::string(platform::rawValue(value_.icon)));
}

QString SettingsFilesFace::button() const {
    switch (value_.button) {
        case Details::FilesButton::cancel:
            return "cancel";
        case Details::FilesButton::download:
            return "download";
        case Details::FilesButton::remove:
            return "remove";
        case Details::FilesButton::none:
            break;
    }
    return "none";
}

QString SettingsEngineFace::tone() const {
    using T = Model::ReadinessBadge::Tone;
    switch (value_.tone) {
        case T::ready:
            return "ready";
        case T::working:
            return "working";
        case T::problem:
            return "problem";
        case T::idle:
            break;
    }
    return "idle";
}

QString SettingsEngineFace::action() const {
    switch (value_.action) {
        case Details::EngineAction::load:
            return "load";
        case Details::EngineAction::unload:
            return "unload";
        case Details::EngineAction::download:
            return "download";
        case Details::EngineAction::cancel:
            return "cancel";
        case Details::EngineAction::none:
            break;
    }
    return "none";
}

QString SettingsEngineFace::buttonID() const {
    // Download and the Cancel that replaces it answer to one name.
    const bool downloading = value_.action == Details::EngineAction::download ||
                             value_.action == Details::EngineAction::cancel;
    return downloading ? QStringLiteral("settings.translation.download") : QString();
}

QString SettingsToneFace::icon() const {
    return QString::fromStdString(std::string(platform::rawValue(value_.icon)));
}

}  // namespace OrvoUI::Surfaces
