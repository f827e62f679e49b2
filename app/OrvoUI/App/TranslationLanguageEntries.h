#pragma once
// The translation language picker's chips as QML reads them, and the
// toggle a chip asks for: shared by the onboarding page, through the
// translation area, and by the settings row of the same chips.

#include <QString>
#include <QVariantList>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

// One entry per target language in declaration order: code, label,
// nativeName, on, last, help, value.
QVariantList translationLanguageEntries(const Model::AppModel& model);

// Offers or withdraws the language of the code; the last one offered stays
// and a toast says why. An unknown code changes nothing.
void toggleTranslationLanguage(Model::AppModel& model, const QString& code);

}  // namespace OrvoUI::App
