#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"

#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/TranslationLanguageChips.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <string>

namespace OrvoUI::App {

bool installedFontsDraw(std::string_view text) {
    return DesignSystem::Fonts::draws(QString::fromUtf8(text));
}

QList<DesignSystem::TranslationLanguageChipFace> translationLanguageEntries(
    const Model::AppModel& model, const Model::TextDrawable& drawable) {
    QList<DesignSystem::TranslationLanguageChipFace> list;
    for (const Model::TranslationLanguageChip& chip :
         Model::translationLanguageChips(translationOf(model).enabledTranslationLanguages.get())) {
        const Model::ShownNativeName native = Model::shownNativeName(chip.destination, drawable);
        list.push_back({
            QString::fromUtf8(Model::rawValue(chip.destination)),
            QString::fromUtf8(Model::label(chip.destination)),
            QString::fromUtf8(native.text),
            native.own,
            chip.on,
            chip.last,
            QString::fromStdString(chip.help),
            QString::fromStdString(chip.value),
        });
    }
    return list;
}

void toggleTranslationLanguage(Model::AppModel& model, const QString& code) {
    const auto language = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (!language) return;
    const bool on = translationOf(model).enabledTranslationLanguages.get().count(*language) > 0;
    if (!translationOf(model).setTranslationLanguage(*language, !on))
        toastsOf(model).showGuidanceToast(std::string(Model::lastTranslationLanguageText));
}

}  // namespace OrvoUI::App
