/*
 * Checks a page's address, finds xdg-open and hands the address over; `done` is called before
 * `open` returns on a refusal, and otherwise goes to the launcher.
 */
#include "OrvoUI/App/WebPage.h"

#include <QUrl>

#include <utility>

namespace OrvoUI::App::WebPage {

QString unopenedMessage(const QString& page) {
    return QStringLiteral("No browser opened the page. Open %1 in your browser.").arg(page);
}

void open(ProgramLauncher& launcher, const QString& page, std::function<void(bool opened)> done) {
    const QUrl url(page, QUrl::StrictMode);
    // `example.com/a` parses as a bare path, with no scheme or host, and is refused.
    const bool web =
        url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    const QString opener = web ? launcher.find(QStringLiteral("xdg-open")) : QString();
    if (opener.isEmpty()) {
        done(false);
        return;
    }
    launcher.run(opener, {url.toString(QUrl::FullyEncoded)}, std::move(done));
}

}  // namespace OrvoUI::App::WebPage
