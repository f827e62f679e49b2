#include "OrvoUI/DesignSystem/ExportLook.h"

#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace OrvoUI::DesignSystem {

Model::MeetingExportLook exportLook() {
    // Without a GUI application no PDF is drawn, and fonts cannot be installed.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) Fonts::install();
    Model::MeetingExportLook look;
    look.sans = Fonts::sans().toStdString();
    look.mono = Fonts::mono().toStdString();
    for (const OrvoColor& colour : Tok::speakers()) {
        const RGBA& light = colour.light();
        look.speakers.push_back({light.r, light.g, light.b});
    }
    return look;
}

}  // namespace OrvoUI::DesignSystem
