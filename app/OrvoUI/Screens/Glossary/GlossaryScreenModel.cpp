/*
 * Keeps a term count and a sample flag in step with the glossary store and turns them into what
 * QML reads. Setting a bridge sets its library, which subscribes to the store and runs refresh();
 * refresh() also runs on each glossary change. The count text, suggestions and packs are built on
 * read from those two stored values, while the actions go straight to the library or its
 * navigation.
 */
#include "OrvoUI/Screens/Glossary/GlossaryScreenModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Screens/Glossary/GlossaryScreenText.h"

namespace OrvoUI::Screens {

namespace {

using Model::MeetingStore;

}  // namespace

void GlossaryScreenModel::setBridge(App::AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

void GlossaryScreenModel::setLibrary(App::LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    // Drop the old store's connection first, or its changes would go on calling refresh() for a
    // library no longer shown. On the first call there is no connection yet and this does nothing.
    QObject::disconnect(following_);
    if (const auto held = library ? library->heldModel().lock() : nullptr) {
        following_ = connect(&storeOf(*held), &MeetingStore::changed, this,
                             [this](MeetingStore::Topic topic) {
                                 if (topic == MeetingStore::Topic::glossary) refresh();
                             });
    }
    // Refresh before emitting, so whoever handles libraryChanged reads the new library's count and
    // sample flag.
    refresh();
    emit libraryChanged();
}

void GlossaryScreenModel::refresh() {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    const int count = held ? static_cast<int>(storeOf(*held).glossary().size()) : 0;
    const bool sample = held && storeOf(*held).isSampleStore();
    // Silent unless the count or the flag moved: going from 3 terms to 4 emits, rewording one of
    // the 3 does not.
    if (count == count_ && sample == sampleStore_) return;
    count_ = count;
    sampleStore_ = sample;
    emit changed();
}

QString GlossaryScreenModel::countText() const {
    return QString::fromStdString(
        Model::glossaryCountText(static_cast<std::size_t>(count_), sampleStore_));
}

QString GlossarySuggestionFace::heard() const {
    return QString::fromStdString("heard " + std::to_string(value_.count) + "\u00D7 \u00B7 " +
                                  value_.meeting);
}

QString GlossaryPackFace::icon() const {
    return QString::fromUtf8(std::string(rawValue(value_.icon)));
}

QList<GlossarySuggestionFace> GlossaryScreenModel::suggestions() const {
    QList<GlossarySuggestionFace> list;
    if (!sampleStore_) return list;
    for (const auto& s : Model::SampleData::glossarySuggestions())
        list.push_back(GlossarySuggestionFace(s));
    return list;
}

QList<GlossaryPackFace> GlossaryScreenModel::packs() const {
    QList<GlossaryPackFace> list;
    if (!sampleStore_) return list;
    for (const auto& p : Model::SampleData::packs()) list.push_back(GlossaryPackFace(p));
    return list;
}

// Matches by the term's exact text and saves the first match with its note. Unknown text saves
// nothing, as does a call without the sample store.
void GlossaryScreenModel::addSuggestion(const QString& term) {
    if (!library_ || !sampleStore_) return;
    for (const auto& s : Model::SampleData::glossarySuggestions()) {
        if (QString::fromStdString(s.term) != term) continue;
        library_->saveGlossaryTerm(term, QString(), QString::fromStdString(s.note),
                                   QStringLiteral("EN"), QString());
        return;
    }
}

QString GlossaryScreenModel::secondLine(const QString& definition, const QString& aliases,
                                        const QColor& heardColor) {
    const QString lead = definition.isEmpty() ? QString() : definition.toHtmlEscaped() + u' ';
    // The color is filled in before the other text is joined on, so a "%1" typed in a definition
    // or alias stays as it is. HexArgb keeps the color's alpha.
    return lead + QStringLiteral("<font color=\"%1\">").arg(heardColor.name(QColor::HexArgb)) +
           (QStringLiteral("Heard as ") + aliases).toHtmlEscaped() + QStringLiteral("</font>");
}

void GlossaryScreenModel::openTerm(const QString& term) {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    if (!held) return;
    navigationOf(*held).openSheet(Model::SheetKind::glossaryTerm(
        term.isEmpty() ? std::nullopt : std::optional<std::string>(term.toStdString())));
}

void GlossaryScreenModel::deleteTerm(const QString& term) {
    if (library_) library_->deleteGlossaryTerm(term);
}

}  // namespace OrvoUI::Screens
