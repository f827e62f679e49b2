/*
 * Keeps the palette's query, mode and highlight for QML and turns changes in them, or in the model
 * behind the bridge, into a new row list. Setting the bridge picks its library, follow()
 * subscribes to the model, and rebuild() asks PaletteCommands for the rows and filters them. Input
 * comes back through activate(), which runs a row and enters workspace mode if that returns a
 * meeting. The model is held weakly and locked for the length of a call.
 */
#include "OrvoUI/Sheets/Palette/PaletteState.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <algorithm>

namespace OrvoUI::Sheets {

namespace {

using Model::AppModel;

}  // namespace

PaletteCommandListModel::PaletteCommandListModel(QObject* parent)
    : RecordListModel([](const PaletteCommand& c) { return c.id; },
                      {
                          field("commandID", &PaletteCommand::id),
                          computed("iconName",
                                   [](const PaletteCommand& c) {
                                       return std::string(Model::rawValue(c.icon));
                                   }),
                          field("label", &PaletteCommand::label),
                          field("sub", &PaletteCommand::sub),
                          field("keys", &PaletteCommand::keys),
                      },
                      parent) {}

PaletteState::PaletteState(QObject* parent) : QObject(parent) {}

// Null once the library or the model has gone. The shared pointer keeps the model alive while a
// method works with it, so callers hold it in a local and do not store it.
std::shared_ptr<AppModel> PaletteState::model() const {
    return library_ ? library_->heldModel().lock() : nullptr;
}

void PaletteState::setBridge(App::AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

void PaletteState::setLibrary(App::LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    follow();
    emit libraryChanged();
    rebuild();
}

void PaletteState::follow() {
    // Old connections go first; otherwise changes in the former model would still rebuild the
    // list, and following one model twice would rebuild it twice per change.
    for (const auto& connection : following_) disconnect(connection);
    following_.clear();
    const auto held = model();
    if (!held) return;
    // The entries read the model, the session and the library.
    following_.push_back(connectChanged(*held, this, &PaletteState::rebuild));
    following_.push_back(connect(&liveOf(*held), &Model::LiveSession::changed, this,
                                 [this](Model::LiveSession::Topic topic) {
                                     using T = Model::LiveSession::Topic;
                                     if (topic == T::state || topic == T::aiEnabled) rebuild();
                                 }));
    following_.push_back(
        connect(&storeOf(*held), &Model::MeetingStore::changed, this, &PaletteState::rebuild));
}

// Leaves the highlight index as it is; setQuery() and setMoving() reset it after calling this.
void PaletteState::rebuild() {
    const auto held = model();
    const bool shown = held && navigationOf(*held).sheet.get() &&
                       navigationOf(*held).sheet.get()->kind == Model::SheetKind::Kind::palette;
    std::vector<PaletteCommand> list;
    if (held) {
        list = moving_ ? PaletteCommands::folderCommands(*held, *moving_)
                       : PaletteCommands::normal(*held);
        list = PaletteCommands::filtered(list, query_.toStdString());
    }
    commands_.show(moving_ ? "moving:" + *moving_ : std::string(), std::move(list));
    // Sent even when the rows are equal, because placeholder is announced through this signal too
    // and may have changed with the mode or the meeting's title.
    emit commandsChanged();
    if (shown != shown_) {
        shown_ = shown;
        emit shownChanged();
    }
}

void PaletteState::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    emit queryChanged();
    rebuild();
    setIndex(0);
}

void PaletteState::setIndex(int index) {
    if (index == index_) return;
    index_ = index;
    emit indexChanged();
}

QString PaletteState::moving() const {
    return moving_ ? QString::fromStdString(*moving_) : QString();
}

QString PaletteState::placeholder() const {
    const auto held = model();
    return QString::fromStdString(held ? PaletteCommands::placeholder(*held, moving_)
                                       : std::string(PaletteCommands::normalPlaceholder));
}

void PaletteState::setMoving(std::optional<std::string> moving) {
    if (moving != moving_) {
        moving_ = std::move(moving);
        emit movingChanged();
    }
    // Either mode starts empty, on its first row.
    if (!query_.isEmpty()) {
        // Cleared directly and not through setQuery(), which would rebuild by itself; the one
        // rebuild below sees the new mode and the empty query together.
        query_.clear();
        emit queryChanged();
    }
    rebuild();
    setIndex(0);
}

void PaletteState::down() {
    // With 3 rows, index 2 gives min(3, 2) = 2. With none, index 0 gives min(1, -1) = -1, which
    // activate() refuses; up() brings -1 back to 0.
    setIndex(std::min(index_ + 1, commands_.count() - 1));
}

void PaletteState::up() {
    setIndex(std::max(index_ - 1, 0));
}

void PaletteState::submit() {
    activate(index_);
}

void PaletteState::activate(int row) {
    const auto held = model();
    if (!held || row < 0 || row >= commands_.count()) return;
    // A copy: running it rebuilds the list.
    const PaletteCommand command = rows()[static_cast<std::size_t>(row)];
    if (auto meeting = PaletteCommands::run(*held, command)) setMoving(std::move(meeting));
}

void PaletteState::escape() {
    if (moving_) {
        // Escape goes back one level at a time: from the workspace list to the normal one, and
        // from there out of the palette.
        setMoving(std::nullopt);
        return;
    }
    if (const auto held = model()) navigationOf(*held).closeSheet();
}

double PaletteState::cardWidth(double contentWidth) {
    return PaletteCommands::cardWidth(contentWidth);
}

}  // namespace OrvoUI::Sheets
