#pragma once
// Whether the start/stop key reaches Orvo from any app on this desktop, and
// the command the user can bind in the desktop's keyboard settings where it
// does not. The composition root learns both from the desktop; until the
// desktop has answered, nothing is claimed either way.

#include <string>

namespace OrvoUI::Model {

struct GlobalStartKey {
    enum class Reach {
        // The desktop has not answered yet (or there is no desktop to ask).
        unknown,
        // The desktop bound the key for Orvo: it works in every app.
        anyApp,
        // The desktop binds no keys for apps, or the user declined: the key
        // works only in Orvo's own windows.
        insideOrvo,
    };
    Reach reach = Reach::unknown;
    // What starts or stops a recording from outside Orvo, as a keyboard
    // setting runs it: the program as the installed desktop entry names it
    // and "--toggle-recording".
    std::string command = "orvo --toggle-recording";
    // The key the desktop bound, as the desktop words it ("Ctrl+Shift+R",
    // or whatever the user chose there); empty where it has not said.
    std::string trigger{};

    bool operator==(const GlobalStartKey&) const = default;
};

}  // namespace OrvoUI::Model
