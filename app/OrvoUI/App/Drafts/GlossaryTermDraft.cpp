/*
 * Holds the form for adding or editing one glossary term and hands it to the library area to be
 * saved. The bridge, term and mode setters store their value at once but refill the fields only
 * after componentComplete, so QML can assign them in any order. fill() copies the stored entry out
 * of the library's model, the field setters change those copies, and save() passes them on. The
 * model is locked for one call at a time, so the draft does not keep it alive.
 */
#include "OrvoUI/App/Drafts/GlossaryTermDraft.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"

#include "Text/Text.h"

namespace OrvoUI::App {

void GlossaryTermDraft::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

void GlossaryTermDraft::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    emit formChanged();
    // Before completion the other inputs may still be unset, so filling waits; afterwards a new
    // library replaces whatever was typed.
    if (complete_) fill();
}

void GlossaryTermDraft::setEditingTerm(const QString& term) {
    if (term == editingTerm_) return;
    editingTerm_ = term;
    emit formChanged();
    if (complete_) fill();
}

void GlossaryTermDraft::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    emit formChanged();
    if (complete_) fill();
}

QString GlossaryTermDraft::title() const {
    return editing_ ? QStringLiteral("Edit term") : QStringLiteral("Add a term");
}

QString GlossaryTermDraft::saveLabel() const {
    return editing_ ? QStringLiteral("Save") : QStringLiteral("Add");
}

// Leaves `problem` standing, unlike the text setters that go through setField.
void GlossaryTermDraft::setLanguage(const QString& code) {
    if (code == language_) return;
    language_ = code;
    emit fieldsChanged();
}

bool GlossaryTermDraft::canSave() const {
    return !platform::text::trimmedHorizontalSpace(term_.toStdString()).empty();
}

void GlossaryTermDraft::setField(QString& field, const QString& text) {
    if (text == field) return;
    field = text;
    emit fieldsChanged();
    if (!problem_.isEmpty()) {
        problem_.clear();
        emit problemChanged();
    }
}

void GlossaryTermDraft::componentComplete() {
    complete_ = true;
    fill();
}

void GlossaryTermDraft::fill() {
    term_.clear();
    aliases_.clear();
    definition_.clear();
    // EN stays when adding, when no model is held and when no entry matches. The match is exact:
    // `api` does not find `API`.
    language_ = QStringLiteral("EN");
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    if (editing_ && held) {
        const std::string wanted = editingTerm_.toStdString();
        for (const Model::GlossaryTerm& entry : storeOf(*held).glossary()) {
            if (entry.term != wanted) continue;
            term_ = QString::fromStdString(entry.term);
            aliases_ = QString::fromStdString(entry.aliases);
            definition_ = QString::fromStdString(entry.definition);
            language_ = QString::fromStdString(entry.language);
            break;
        }
    }
    emit fieldsChanged();
}

void GlossaryTermDraft::save() {
    if (!library_) return;
    // The strong reference keeps the model alive past the save, as closeSheet still needs it.
    const auto held = library_->heldModel().lock();
    if (!held) return;
    const QString answer = library_->saveGlossaryTerm(term_, aliases_, definition_, language_,
                                                      editing_ ? editingTerm_ : QString());
    if (answer != problem_) {
        problem_ = answer;
        emit problemChanged();
    }
    // Any other answer leaves the sheet open with the fields as typed.
    if (answer.isEmpty()) {
        navigationOf(*held).closeSheet();
        saved_ = true;
        emit savedChanged();
    }
}

}  // namespace OrvoUI::App
