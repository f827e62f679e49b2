#pragma once
// Opens a web page in the desktop's browser: xdg-open with the page as its
// one argument, started without a shell. xdg-open ends with a failure when
// no browser takes the page, and the caller is told so that it can say
// where to go instead. Main thread only.

#include "OrvoUI/App/SoundSettings.h"

#include <QString>

#include <functional>

namespace OrvoUI::App::WebPage {

// The toast shown when no browser opened `page`.
QString unopenedMessage(const QString& page);

// Only http and https pages are opened; anything else is told at once as
// not opened.
void open(ProgramLauncher& launcher, const QString& page, std::function<void(bool opened)> done);

}  // namespace OrvoUI::App::WebPage
