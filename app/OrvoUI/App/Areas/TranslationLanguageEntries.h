#pragma once
// The translation language picker's chips as QML reads them, and the
// toggle a chip asks for: shared by the onboarding page, through the
// translation area, and by the settings row of the same chips.

#include "OrvoUI/DesignSystem/Components/TranslationLanguageChipFace.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <QList>
#include <QString>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

// Whether the app's fonts draw a text, as the screens draw it.
bool installedFontsDraw(std::string_view text);

// One entry per target language in declaration order. nativeName is the
// name in the language itself where `drawable` says the fonts draw it, else
// the English name with nativeOwn false.
QList<DesignSystem::TranslationLanguageChipFace> translationLanguageEntries(
    const Model::AppModel& model, const Model::TextDrawable& drawable = installedFontsDraw);

// Offers or withdraws the language of the code; the last one offered stays
// and a toast says why. An unknown code changes nothing.
void toggleTranslationLanguage(Model::AppModel& model, const QString& code);

}  // namespace OrvoUI::App
