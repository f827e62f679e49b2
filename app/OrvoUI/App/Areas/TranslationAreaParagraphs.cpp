// The translation area's paragraph half: the display settings, each
// paragraph's translation state for the block, and its commands.

#include "OrvoUI/App/Areas/TranslationArea.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <QQmlEngine>

#include <set>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::TranslationDisplayMode;

QString modeText(TranslationDisplayMode mode) {
    return QString::fromUtf8(Model::rawValue(mode));
}

}  // namespace

ParagraphTranslationActions::ParagraphTranslationActions(
    Model::ParagraphActions::Translation actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)) {}

QString ParagraphTranslationActions::displayMode() const {
    return modeText(actions_.displayMode);
}

void ParagraphTranslationActions::translateParagraph() const {
    if (actions_.onTranslateParagraph) actions_.onTranslateParagraph();
}

void ParagraphTranslationActions::translateAll() const {
    if (actions_.onTranslateAll) actions_.onTranslateAll();
}

void ParagraphTranslationActions::translateSelection(const QString& selection) const {
    if (actions_.onTranslateSelection) actions_.onTranslateSelection(selection.toStdString());
}

void ParagraphTranslationActions::retry() const {
    if (actions_.onRetry) actions_.onRetry();
}

void ParagraphTranslationActions::retranslate() const {
    if (actions_.onRetranslate) actions_.onRetranslate();
}

void ParagraphTranslationActions::hide() const {
    if (actions_.onHide) actions_.onHide();
}

void ParagraphTranslationActions::clearSelection() const {
    if (actions_.onClearSelection) actions_.onClearSelection();
}

void ParagraphTranslationActions::setLiveTranslation(bool on) const {
    if (actions_.onLiveTranslationChanged) actions_.onLiveTranslationChanged(on);
}

void ParagraphTranslationActions::setDisplayMode(const QString& mode) const {
    const auto parsed = Model::fromRawValue<TranslationDisplayMode>(mode.toStdString());
    if (parsed && actions_.onDisplayModeChanged) actions_.onDisplayModeChanged(*parsed);
}

QString TranslationArea::displayMode() const {
    return read<QString>(
        [](const AppModel& m) { return modeText(translationOf(m).translationDisplayMode.get()); },
        modeText(Model::defaultTranslationDisplayMode));
}

void TranslationArea::setDisplayMode(const QString& mode) {
    const auto parsed = Model::fromRawValue<TranslationDisplayMode>(mode.toStdString());
    if (!parsed) return;
    act([parsed](AppModel& m) { translationOf(m).showTranslations(*parsed); });
}

bool TranslationArea::refineParagraphTranslations() const {
    return read<bool>(
        [](const AppModel& m) { return translationOf(m).refineParagraphTranslations.get(); });
}

void TranslationArea::setRefineParagraphTranslations(bool on) {
    act([on](AppModel& m) { translationOf(m).refineParagraphs(on); });
}

void TranslationArea::paragraphInputChanged() {
    ++paragraphRevision_;
    emit paragraphsChanged();
}

void TranslationArea::followLineTranslations() {
    act([this](AppModel& m) {
        connect(&translationsOf(m), &Model::TranslationCoordinator::changed, this,
                [this](Model::TranslationCoordinator::Topic topic) {
                    if (topic == Model::TranslationCoordinator::Topic::entries) {
                        paragraphInputChanged();
                    }
                });
    });
}

std::optional<Model::TranscriptParagraph> TranslationArea::paragraph(
    const SpeakerScope& scope, const QStringList& lineIDs) const {
    return call<std::optional<Model::TranscriptParagraph>>(
        [&](const AppModel& m) -> std::optional<Model::TranscriptParagraph> {
            std::set<std::string> wanted;
            for (const QString& id : lineIDs) wanted.insert(id.toStdString());
            std::vector<Model::TranscriptLine> lines;
            for (Model::TranscriptLine& line : speakersOf(m).speakerLines(scope.value())) {
                if (wanted.count(line.id)) lines.push_back(std::move(line));
            }
            if (lines.empty()) return std::nullopt;
            return Model::TranscriptParagraph(std::move(lines));
        },
        std::nullopt);
}

std::optional<Model::TranscriptParagraph> TranslationArea::paragraphOfIDs(
    const QStringList& lineIDs) {
    if (lineIDs.isEmpty()) return std::nullopt;
    std::vector<Model::TranscriptLine> lines;
    lines.reserve(static_cast<std::size_t>(lineIDs.size()));
    for (const QString& id : lineIDs) {
        Model::TranscriptLine line;
        line.id = id.toStdString();
        lines.push_back(std::move(line));
    }
    return Model::TranscriptParagraph(std::move(lines));
}

DesignSystem::ParagraphTranslation TranslationArea::paragraphState(const QStringList& lineIDs,
                                                                   int) const {
    const auto found = paragraphOfIDs(lineIDs);
    if (!found) return {};
    return read<DesignSystem::ParagraphTranslation>([&](const AppModel& m) {
        auto state = translationOf(m).translationState(*found);
        if (!state) return DesignSystem::ParagraphTranslation();
        return DesignSystem::ParagraphTranslation(std::move(*state));
    });
}

ParagraphTranslationActions* TranslationArea::paragraphActions(const SpeakerScope& scope,
                                                               const QStringList& lineIDs) {
    const auto found = paragraph(scope, lineIDs);
    if (!found) return nullptr;
    const auto held = model();
    if (!held) return nullptr;
    const std::weak_ptr<AppModel> weak = held;
    const Model::SpeakerScope where = scope.value();
    auto actions = translationOf(*held).translationActions(
        *found,
        [weak, where] {
            const auto m = weak.lock();
            return m ? speakersOf(*m).speakerLines(where) : std::vector<Model::TranscriptLine>{};
        },
        where.meetingID);
    auto* object = new ParagraphTranslationActions(std::move(actions), nullptr);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

}  // namespace OrvoUI::App
