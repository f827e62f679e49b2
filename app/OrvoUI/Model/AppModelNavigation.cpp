// Which screen the main window shows, and its history.

#include "OrvoUI/Model/AppModel.h"

namespace OrvoUI::Model {

void AppModel::go(Screen target) {
    assertMainThread();
    if (target == screen.get()) return;
    backStack_.modify([&](std::vector<Screen>& stack) { stack.push_back(screen.get()); });
    forwardStack_.set(std::vector<Screen>{});
    screen.set(std::move(target));
}

}  // namespace OrvoUI::Model
