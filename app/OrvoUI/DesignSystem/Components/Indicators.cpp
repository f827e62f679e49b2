/*
 * Passes QML's calls on to the free functions that do the computing; the `DesignSystem::` prefix
 * is needed where a method shares the function's name, or it would call itself without end.
 */
#include "OrvoUI/DesignSystem/Components/Indicators.h"

#include "OrvoUI/DesignSystem/Components/SpeakerColor.h"
#include "OrvoUI/DesignSystem/Components/SpokenValue.h"

namespace OrvoUI::DesignSystem {

qint64 Indicators::truncatedPercent(double fraction) {
    return DesignSystem::truncatedPercent(fraction);
}

qint64 Indicators::roundedPercent(double fraction) {
    return DesignSystem::roundedPercent(fraction);
}

double Indicators::fillFraction(double fraction) {
    return DesignSystem::fillFraction(fraction);
}

int Indicators::speakerSlot(const QString& speakerID) {
    return speakerColorSlot(speakerID.toStdString());
}

}  // namespace OrvoUI::DesignSystem
