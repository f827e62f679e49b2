/*
 * Turns the enum values inside the files and engine faces into the words QML reads. A face is a
 * snapshot of a SettingsDetails value, so these calls only read value_ and change nothing.
 * SettingsRowControls::pressTranslationEngine matches the same action words by text, so a word
 * changed here must change there too.
 */
#include "OrvoUI/Surfaces/Settings/SettingsModelFaces.h"

namespace OrvoUI::Surfaces {

namespace Details = SettingsDetails;

QString SettingsFilesFace::button() const {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new button. `none` leaves the switch and takes the last return.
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
    // Load, unload and none get an empty name.
    return downloading ? QStringLiteral("settings.translation.download") : QString();
}

}  // namespace OrvoUI::Surfaces
