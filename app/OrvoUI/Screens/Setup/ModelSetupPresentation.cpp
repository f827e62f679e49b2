/*
 * Turns one setup value into the texts, bar and button choice of the setup screen, and keeps the
 * latest result for QML to read. When the gate reports a changed setup, or another gate is set,
 * `refresh` runs `present` again and signals a change if the result differs. The button actions go
 * the other way, straight to the gate; they leave the shown values alone, so the screen moves on
 * when the gate next reports.
 */
#include "OrvoUI/Screens/Setup/ModelSetupPresentation.h"

#include "OrvoUI/Model/CountFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OrvoUI::Screens {

namespace {

using Model::ModelSetup;
using Presentation = ModelSetupPresentation;

// The fraction as the bar and the percent take it: none unless finite.
std::optional<double> usableFraction(const Model::DownloadProgress& progress) {
    // Infinity and NaN have to be dropped before the clamp: NaN would pass through it unchanged
    // and then reach `lround`. A finite 1.2 comes out as 1.0.
    if (!progress.fraction || !std::isfinite(*progress.fraction)) return std::nullopt;
    return std::clamp(*progress.fraction, 0.0, 1.0);
}

// Byte counts win over the percent, and with neither the result is empty. The separator is part of
// the result, so the caller's sentence still reads well when there is nothing to add. A fraction
// of 0.426 without byte counts gives 43%.
std::string downloadDetail(const Model::DownloadProgress& progress) {
    static constexpr const char* separator = " \u00B7 ";
    if (auto bytes = Model::CountFormat::byteProgress(progress.bytesWritten, progress.totalBytes))
        return separator + *bytes;
    if (auto fraction = usableFraction(progress))
        return separator + std::to_string(std::lround(*fraction * 100)) + "%";
    return {};
}

}  // namespace

ModelSetupPresentation present(const ModelSetup& setup) {
    Presentation shown;
    shown.title = setup.isFailed() ? "Couldn\u2019t finish the setup" : "Setting up Orvo";
    switch (setup.kind) {
        case ModelSetup::Kind::idle:
            shown.message =
                "Getting ready to download what Orvo needs to transcribe on this computer.";
            break;
        case ModelSetup::Kind::starting:
            shown.message = "Connecting to Orvo to start the download.";
            break;
        case ModelSetup::Kind::downloading:
            shown.message = "Downloading what Orvo needs to transcribe on this computer" +
                            downloadDetail(setup.progress) +
                            ". This happens once and takes a few minutes. Keep this window open.";
            // Without a usable fraction the bar keeps its indeterminate default.
            if (auto fraction = usableFraction(setup.progress)) {
                shown.bar = Presentation::Bar::determinate;
                shown.fraction = *fraction;
            }
            break;
        case ModelSetup::Kind::finishing:
            shown.message = "Almost done. Checking everything is in place.";
            break;
        case ModelSetup::Kind::failed:
            shown.message = setup.message;
            shown.bar = Presentation::Bar::none;
            break;
    }
    // Failure is tested first; a setup that neither failed nor runs offers the download.
    shown.buttons = setup.isFailed()    ? Presentation::Buttons::retry
                    : setup.isRunning() ? Presentation::Buttons::cancel
                                        : Presentation::Buttons::download;
    return shown;
}

ModelSetupPresenter::ModelSetupPresenter(QObject* parent) : QObject(parent) {}

void ModelSetupPresenter::setGate(App::GateArea* gate) {
    if (gate == gate_) return;
    // The old gate has to be let go first, or its later changes would still refresh this
    // presenter. On the first call `follow_` is empty and this does nothing.
    disconnect(follow_);
    gate_ = gate;
    if (gate_)
        follow_ =
            connect(gate_, &App::GateArea::modelSetupChanged, this, &ModelSetupPresenter::refresh);
    emit gateChanged();
    refresh();
}

void ModelSetupPresenter::refresh() {
    const auto next = present(gate_ ? gate_->modelSetup() : ModelSetup::idle());
    // One signal serves all the shown values, so an equal result is dropped here to spare the
    // bindings. `shown_` is set before the signal because the getters read it.
    if (next == shown_) return;
    shown_ = next;
    emit changed();
}

QString ModelSetupPresenter::title() const {
    return QString::fromStdString(shown_.title);
}

QString ModelSetupPresenter::message() const {
    return QString::fromStdString(shown_.message);
}

QString ModelSetupPresenter::bar() const {
    switch (shown_.bar) {
        case Presentation::Bar::none:
            return QStringLiteral("none");
        case Presentation::Bar::determinate:
            return QStringLiteral("determinate");
        case Presentation::Bar::indeterminate:
            break;
    }
    return QStringLiteral("indeterminate");
}

QString ModelSetupPresenter::buttons() const {
    switch (shown_.buttons) {
        case Presentation::Buttons::download:
            return QStringLiteral("download");
        case Presentation::Buttons::cancel:
            return QStringLiteral("cancel");
        case Presentation::Buttons::retry:
            break;
    }
    return QStringLiteral("retry");
}

void ModelSetupPresenter::download() {
    if (gate_) gate_->downloadSpeechFiles();
}

void ModelSetupPresenter::cancel() {
    if (gate_) gate_->cancelSpeechDownload();
}

void ModelSetupPresenter::retry() {
    if (gate_) gate_->retryModelDownload();
}

void ModelSetupPresenter::signOut() {
    if (gate_) gate_->signOut();
}

}  // namespace OrvoUI::Screens
